// Bodies entering Bullet's world together.
//
// Bullet's broadphase files each new object in a bounding-volume tree,
// walking down from the root to the nearest leaf, and then searches the
// tree for the object's pairs. Objects filed one by one in the order a
// spawner makes them (a row of cars, then the next row) grow a deep chain:
// 5,000 cars made in one frame gave a tree 450 levels deep, and every
// insertion, pair search, move and ray cast walked it. A batch files its
// objects without searching, rebuilds the tree top-down when the batch is a
// good part of it, and then searches each new object's pairs once in the
// balanced tree.
#include "platform/physics/PhysicsWorldImpl.h"

namespace cb {

using namespace physics_world;

namespace physics_world {

namespace {
/// A batch smaller than this, or than an eighth of the tree, is filed into
/// the tree as it stands.
constexpr int kRebuildAtLeast = 16;
constexpr int kRebuildShare = 8;
/// Leaves at which the top-down rebuild stops splitting (Bullet pairs the
/// last few by an exhaustive search, cubic in their number).
constexpr int kBottomUpBelow = 4;
/// Bullet's own bound on a sane box (btCollisionWorld::updateSingleAabb).
constexpr btScalar kOverflow = btScalar(1e12);
}  // namespace

EntryBatch::EntryBatch(btDbvtBroadphase& broadphase, btCollisionWorld& world)
    : broadphase_(broadphase), world_(world), wasDeferred_(broadphase.m_deferedcollide) {
  broadphase_.m_deferedcollide = true;
}

namespace {

/// Bullet's per-step box of an object: its shape's bounds grown by the
/// contact margin (btCollisionWorld::updateSingleAabb). False for a box too
/// large to file, which the step takes out of the simulation and reports.
bool stepBox(const btCollisionObject& o, btVector3& lo, btVector3& hi) {
  const btVector3 margin(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
  o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
  lo -= margin;
  hi += margin;
  return (hi - lo).length2() < kOverflow;
}

/// Files the pairs of one new leaf with the leaves it overlaps, as Bullet
/// does for an object it files on its own.
struct PairSearch : btDbvt::ICollide {
  btDbvtBroadphase& broadphase;
  btDbvtProxy* proxy = nullptr;
  explicit PairSearch(btDbvtBroadphase& b) : broadphase(b) {}
  void Process(const btDbvtNode* leaf) override {
    auto* other = static_cast<btDbvtProxy*>(leaf->data);
    if (other == proxy) return;
    broadphase.m_paircache->addOverlappingPair(proxy, other);
    ++broadphase.m_newpairs;
  }
};

}  // namespace

EntryBatch::~EntryBatch() {
  broadphase_.m_deferedcollide = wasDeferred_;
  if (entered_.empty()) return;
  btDbvt& dynamicTree = broadphase_.m_sets[0];
  const int added = static_cast<int>(entered_.size());
  btVector3 lo, hi;
  if (added < kRebuildAtLeast || added * kRebuildShare < dynamicTree.m_leaves) {
    // A few among many: each one's step box, set with a forced update, which
    // re-files it and searches its pairs (the step's own update then finds
    // nothing to do).
    for (btCollisionObject* o : entered_)
      if (btBroadphaseProxy* proxy = o->getBroadphaseHandle(); proxy && stepBox(*o, lo, hi))
        broadphase_.setAabbForceUpdate(proxy, lo, hi, world_.getDispatcher());
    return;
  }
  // Many: their leaves take their step boxes, the tree is rebuilt around
  // them top-down (every inner box is recomputed from the leaves), and each
  // new leaf's pairs are searched in the balanced tree.
  std::vector<btDbvtProxy*> proxies;
  proxies.reserve(entered_.size());
  for (btCollisionObject* o : entered_) {
    auto* proxy = static_cast<btDbvtProxy*>(o->getBroadphaseHandle());
    if (!proxy) continue;  // left again within the batch
    if (stepBox(*o, lo, hi)) {
      proxy->m_aabbMin = lo;
      proxy->m_aabbMax = hi;
      proxy->leaf->volume = btDbvtVolume::FromMM(lo, hi);
    }
    proxies.push_back(proxy);
  }
  dynamicTree.optimizeTopDown(kBottomUpBelow);
  PairSearch search(broadphase_);
  for (btDbvtProxy* proxy : proxies) {
    search.proxy = proxy;
    for (btDbvt& tree : broadphase_.m_sets) tree.collideTV(tree.m_root, proxy->leaf->volume, search);
  }
}

/// Visits 0..n-1 coarse to fine: index i in the order of its bits reversed
/// (0, n/2, n/4, 3n/4, ...). Objects made in rows enter spread over their
/// area, so each one descends a tree that already spans it.
template <class F>
void forEachSpread(size_t n, F&& visit) {
  unsigned bits = 0;
  while ((size_t{1} << bits) < n) ++bits;
  for (size_t i = 0; i < (size_t{1} << bits); ++i) {
    size_t r = 0;
    for (unsigned k = 0; k < bits; ++k) r |= ((i >> k) & 1) << (bits - 1 - k);
    if (r < n) visit(r);
  }
}

}  // namespace physics_world

void PhysicsWorld::buildBodies() {
  Impl& m = *impl_;
  std::vector<Rigidbody*> dirty;
  m.shapeBodies.forEach([&](size_t i) {
    if (Rigidbody* b = i < m.bodies.size() ? m.bodies[i].get() : nullptr; b && b->st_->shapeDirty) dirty.push_back(b);
  });
  if (dirty.empty()) return;
  for (Rigidbody* b : dirty) rebuildShape(*b);
  EntryBatch batch(m.broadphase, *m.world);
  forEachSpread(dirty.size(), [&](size_t i) {
    Rigidbody& b = *dirty[i];
    bodyChanged(b);
    if (b.st_->body->getBroadphaseHandle()) batch.entered(*b.st_->body);
  });
}

}  // namespace cb
