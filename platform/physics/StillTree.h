#pragma once
// The still solids of the physics world in a compact tree, for ray casts.
//
// Bullet's broadphase keeps what has not moved for a couple of steps (the
// city's scenery, its zones) in a second tree, its fixed set, grown one
// insertion at a time: a short ray at street level meets some fifty of its
// nodes, most of them boxes around the tall zone volumes at the crossings,
// which no cast may hit. The still tree holds only the fixed set's leaves a
// cast can hit (anything but a trigger alone), built top-down in one block
// of memory; a cast that cannot hit triggers walks it instead of Bullet's
// fixed-set tree (RayQuery.h says how the answer stays the same).
//
// It is made again, at the next cast, only after the solids the fixed set
// holds changed: the broadphase below notes each solid that enters the fixed
// set (after resting two steps), leaves it (it moved) or leaves the world.
// Zones switched on and off by the signals come and go without a rebuild.
// Included by the physics .cpp files only.
#include <cstdint>
#include <vector>

#include "platform/physics/BulletTypes.h"

namespace cb::physics_world {

/// Bullet's broadphase, counting the changes to which still solids its fixed set holds.
class Broadphase final : public btDbvtBroadphase {
 public:
  /// Whether the still tree holds a leaf of this proxy: anything but a trigger alone.
  static bool solid(const btBroadphaseProxy& p) { return (p.m_collisionFilterGroup & ~group::kTriggers) != 0; }
  /// Whether the proxy's leaf is in the fixed set.
  static bool fixed(const btBroadphaseProxy& p) { return static_cast<const btDbvtProxy&>(p).stage == STAGECOUNT; }

  /// Rises whenever a solid may have entered or left the fixed set.
  uint64_t fixedSolidsVersion() const { return version_; }

  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
               btDispatcher* dispatcher) override;
  void calculateOverlappingPairs(btDispatcher* dispatcher) override;
  void resetPool(btDispatcher* dispatcher) override;

 private:
  uint64_t version_ = 0;
};

/// The solid leaves of a broadphase's fixed set, in a tree built top-down.
class StillTree {
 public:
  struct Item {
    btVector3 lo, hi;  ///< the leaf's box in the fixed set
    const btBroadphaseProxy* proxy;
    const btCollisionObject* object;
  };
  /// A node's box holds its items (a leaf: `count` items from `first`) or
  /// its two children (an inner node, `count` 0: the first child right
  /// after it, the second at `first`).
  struct Node {
    btVector3 lo, hi;
    uint32_t first = 0, count = 0;
  };

  /// No leaf lies deeper than this below the root.
  static constexpr int kMaxDepth = 100;

  /// The tree of `broadphase`'s fixed set as it stands, made again if the
  /// solids the set holds may have changed since it was last made.
  const StillTree& of(const Broadphase& broadphase);

  /// Whether a cast may walk this tree for the fixed set: every shape in it
  /// is one the walk meets in closed form (a box, ball or capsule, or a
  /// compound of them), so it sees every tie between two of them.
  bool exact() const { return exact_; }
  const std::vector<Node>& nodes() const { return nodes_; }
  const std::vector<Item>& items() const { return items_; }
  /// Times the tree was made (tests and diagnostics).
  uint64_t builds() const { return builds_; }

  /// The same items filed by the ground cells (x, z) their boxes cover, for
  /// short rays (a look-ahead, a wheel): the few cells such a ray's box
  /// covers hold far fewer items than the tree nodes it crosses, in a city
  /// whose long road slabs and tall blocks make every node near a street
  /// span it. An item may be filed in several cells.
  struct Grid {
    btScalar x0 = 0, z0 = 0;   ///< the corner of cell (0, 0)
    btScalar cell = 1;         ///< units a side
    int nx = 0, nz = 0;
    std::vector<uint32_t> start;  ///< cell i's items: files[start[i] .. start[i + 1])
    std::vector<uint32_t> files;  ///< item indices
  };
  const Grid& grid() const { return grid_; }
  /// Cells a side of the area a ray may cover to be answered from the grid.
  static constexpr int kGridReach = 2;

 private:
  void build(const btDbvt& fixedSet);
  void file();
  uint32_t split(uint32_t first, uint32_t count, int depth);

  std::vector<Node> nodes_;
  std::vector<Item> items_;
  Grid grid_;
  bool exact_ = true;
  bool built_ = false;
  uint64_t version_ = 0;
  uint64_t builds_ = 0;
};

}  // namespace cb::physics_world
