#include "platform/physics/RayQuery.h"

#include "platform/physics/StillTree.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace cb::physics_world {

namespace {

/// Stands in for 1/0 along an axis the ray does not move on (as Bullet's
/// own ray walk does): big enough to push every crossing out of reach, small
/// enough that a product with a world coordinate stays finite.
constexpr btScalar kNoCrossing = btScalar(1e30);

btScalar inverse(btScalar d) { return d == 0 ? kNoCrossing : 1 / d; }

/// A ray in one frame: from + t * delta for t in [0, 1].
struct Segment {
  btVector3 from, delta, inv;
  Segment(const btVector3& f, const btVector3& d) : from(f), delta(d) {
    inv = btVector3(inverse(d.x()), inverse(d.y()), inverse(d.z()));
  }
};

/// Whether the segment meets the box [lo, hi] at a fraction <= `reach`
/// (edges count): the walk's test of tree nodes.
bool meetsBounds(const Segment& s, const btVector3& lo, const btVector3& hi, btScalar reach) {
  // Where the segment crosses each pair of planes, nearer and farther
  // (worked out for the three axes at once, without a branch).
  const btVector3 a = (lo - s.from) * s.inv, b = (hi - s.from) * s.inv;
  btVector3 in = a, out = a;
  in.setMin(b);
  out.setMax(b);
  const btScalar enter = std::max(std::max(btScalar(0), in.x()), std::max(in.y(), in.z()));
  const btScalar leave = std::min(std::min(reach, out.x()), std::min(out.y(), out.z()));
  return enter <= leave;
}

/// The walk's state: the query, the nearest hit so far, a reused stack.
class Walk {
 public:
  Walk(const btVector3& from, const btVector3& to, const RayFilter& filter, RayHit& hit)
      : from_(from), to_(to), world_(from, to - from), filter_(filter), hit_(hit) {
    hit_ = RayHit{};
  }

  void tree(const btDbvt& t) {
    if (!t.m_root) return;
    std::vector<const btDbvtNode*>& stack = stack_();
    const size_t base = stack.size();
    stack.push_back(t.m_root);
    while (stack.size() > base) {
      const btDbvtNode* node = stack.back();
      stack.pop_back();
      if (!meetsBounds(world_, node->volume.Mins(), node->volume.Maxs(), hit_.fraction)) continue;
      if (node->isinternal()) {
        stack.push_back(node->childs[0]);
        stack.push_back(node->childs[1]);
        continue;
      }
      candidate(*static_cast<const btBroadphaseProxy*>(node->data));
    }
  }

  /// The still tree in place of the fixed set's tree; false when the
  /// nearest hit it gave ties with another of its candidates (the order of
  /// a walk of Bullet's tree would then decide between them).
  bool still(const StillTree& t) {
    if (t.nodes().empty()) return true;
    inStill_ = true;
    if (stillCells(t)) {
      inStill_ = false;
      return !(bestInStill_ && tieAt_ == hit_.fraction);
    }
    const std::vector<StillTree::Node>& nodes = t.nodes();
    const std::vector<StillTree::Item>& items = t.items();
    uint32_t stack[StillTree::kMaxDepth + 1];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
      const uint32_t at = stack[--top];
      const StillTree::Node& node = nodes[at];
      if (!meetsBounds(world_, node.lo, node.hi, hit_.fraction)) continue;
      if (node.count == 0) {
        stack[top++] = node.first;
        stack[top++] = at + 1;
        continue;
      }
      for (uint32_t i = node.first; i < node.first + node.count; ++i) {
        const StillTree::Item& item = items[i];
        if (meetsBounds(world_, item.lo, item.hi, hit_.fraction)) candidate(*item.proxy);
      }
    }
    inStill_ = false;
    return !(bestInStill_ && tieAt_ == hit_.fraction);
  }

 private:
  static std::vector<const btDbvtNode*>& stack_() {
    thread_local std::vector<const btDbvtNode*> s;
    return s;
  }

  /// The grid cells the ray's box covers, when they are few: every item
  /// filed in them (some more than once: the same hit again is no nearer).
  bool stillCells(const StillTree& t) {
    const StillTree::Grid& g = t.grid();
    const btScalar lx = std::min(from_.x(), to_.x()), hx = std::max(from_.x(), to_.x());
    const btScalar lz = std::min(from_.z(), to_.z()), hz = std::max(from_.z(), to_.z());
    const btScalar fx = (lx - g.x0) / g.cell, tx = (hx - g.x0) / g.cell;
    const btScalar fz = (lz - g.z0) / g.cell, tz = (hz - g.z0) / g.cell;
    if (!(tx - fx < StillTree::kGridReach && tz - fz < StillTree::kGridReach)) return false;  // long: the tree
    if (tx < 0 || tz < 0 || fx >= g.nx || fz >= g.nz) return true;  // beside every item
    const int ax = std::max(0, static_cast<int>(fx)), bx = std::min(g.nx - 1, static_cast<int>(tx));
    const int az = std::max(0, static_cast<int>(fz)), bz = std::min(g.nz - 1, static_cast<int>(tz));
    const std::vector<StillTree::Item>& items = t.items();
    for (int z = az; z <= bz; ++z)
      for (int x = ax; x <= bx; ++x) {
        const size_t c = static_cast<size_t>(z) * g.nx + x;
        for (uint32_t k = g.start[c]; k < g.start[c + 1]; ++k) {
          const StillTree::Item& item = items[g.files[k]];
          if (meetsBounds(world_, item.lo, item.hi, hit_.fraction)) candidate(*item.proxy);
        }
      }
    return true;
  }

  /// A leaf the ray meets: its shape is tested when the query's filter
  /// groups allow the pair.
  void candidate(const btBroadphaseProxy& proxy) {
    if (!(proxy.m_collisionFilterGroup & filter_.mask) || !(filter_.group & proxy.m_collisionFilterMask)) return;
    const auto* object = static_cast<const btCollisionObject*>(proxy.m_clientObject);
    shape(*object, *object->getCollisionShape(), object->getWorldTransform(), -1);
  }

  /// A candidate hit: kept when strictly nearer and let through.
  void offer(const btCollisionObject& object, int child, btScalar fraction, const btVector3& normal) {
    // Two of the still tree's candidates at the nearest distance: which one
    // Bullet's order meets first is not known here.
    if (inStill_ && bestInStill_ && fraction == hit_.fraction && (&object != hit_.object || child != hit_.child))
      tieAt_ = fraction;
    if (!(fraction < hit_.fraction) || !filter_.accepts(object, child)) return;
    hit_.object = &object;
    hit_.child = child;
    hit_.fraction = fraction;
    hit_.normal = normal;
    bestInStill_ = inStill_;
  }

  void shape(const btCollisionObject& object, const btCollisionShape& s, const btTransform& frame, int child) {
    switch (s.getShapeType()) {
      case BOX_SHAPE_PROXYTYPE:
        box(object, static_cast<const btBoxShape&>(s), frame, child);
        return;
      case SPHERE_SHAPE_PROXYTYPE:
        sphere(object, static_cast<const btSphereShape&>(s).getRadius(), frame, child);
        return;
      case CAPSULE_SHAPE_PROXYTYPE:
        capsule(object, static_cast<const btCapsuleShape&>(s), frame, child);
        return;
      case COMPOUND_SHAPE_PROXYTYPE:
        compound(object, static_cast<const btCompoundShape&>(s), frame);
        return;
      default:
        bullet(object, s, frame, child);
        return;
    }
  }

  /// The ray in a shape's own frame (rotation and origin, no scale).
  Segment local(const btTransform& frame) const {
    const btVector3 f = frame.invXform(from_);
    return Segment(f, frame.invXform(to_) - f);
  }

  void box(const btCollisionObject& object, const btBoxShape& b, const btTransform& frame, int child) {
    const Segment s = local(frame);
    const btVector3 half = b.getHalfExtentsWithMargin();
    btScalar enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
      if (s.delta[i] == 0) {
        if (std::fabs(s.from[i]) > half[i]) return;  // runs beside the box
        continue;
      }
      btScalar a = (-half[i] - s.from[i]) * s.inv[i];
      btScalar c = (half[i] - s.from[i]) * s.inv[i];
      if (a > c) std::swap(a, c);
      if (a > enter) {
        enter = a;
        axis = i;
      }
      leave = std::min(leave, c);
    }
    // Starting inside or on the box, or passing it by: no hit.
    if (axis < 0 || !(enter > 0) || enter > leave) return;
    btVector3 n(0, 0, 0);
    n[axis] = s.delta[axis] > 0 ? -1 : 1;
    offer(object, child, enter, frame.getBasis() * n);
  }

  /// Where the local segment `s` enters a ball of `radius` round `centre`
  /// (0 when it starts inside or on it, or misses).
  static btScalar ballEntry(const Segment& s, const btVector3& centre, btScalar radius) {
    const btVector3 o = s.from - centre;
    const btScalar c = o.length2() - radius * radius;
    const btScalar b = o.dot(s.delta);
    if (!(c > 0) || !(b < 0)) return 0;
    const btScalar disc = b * b - s.delta.length2() * c;
    if (disc < 0) return 0;
    return c / (-b + std::sqrt(disc));
  }

  void sphere(const btCollisionObject& object, btScalar radius, const btTransform& frame, int child) {
    const Segment s = local(frame);
    const btScalar t = ballEntry(s, btVector3(0, 0, 0), radius);
    if (!(t > 0) || !(t < 1)) return;
    offer(object, child, t, frame.getBasis() * (s.from + s.delta * t).normalized());
  }

  void capsule(const btCollisionObject& object, const btCapsuleShape& cap, const btTransform& frame, int child) {
    const Segment s = local(frame);
    const int up = cap.getUpAxis();
    const btScalar r = cap.getRadius(), h = cap.getHalfHeight();
    // Starting inside or on it: no hit.
    btVector3 core(0, 0, 0);
    core[up] = std::clamp(s.from[up], -h, h);
    if ((s.from - core).length2() <= r * r) return;
    btScalar best = 1;
    btVector3 normal(0, 0, 0);
    // The side: a cylinder round the up axis, between the two ends.
    btVector3 p = s.from, q = s.delta;
    p[up] = 0;
    q[up] = 0;
    const btScalar a = q.length2(), b = p.dot(q), c = p.length2() - r * r;
    if (a > 0 && c > 0 && b < 0) {
      const btScalar disc = b * b - a * c;
      if (disc >= 0) {
        const btScalar t = c / (-b + std::sqrt(disc));
        const btScalar y = s.from[up] + t * s.delta[up];
        if (t > 0 && t < best && std::fabs(y) <= h) {
          best = t;
          normal = (p + q * t).normalized();
        }
      }
    }
    // The two round ends; whichever of the three the ray enters first.
    for (const btScalar end : {h, -h}) {
      btVector3 centre(0, 0, 0);
      centre[up] = end;
      const btScalar t = ballEntry(s, centre, r);
      if (t > 0 && t < best) {
        best = t;
        normal = (s.from + s.delta * t - centre).normalized();
      }
    }
    if (best < 1) offer(object, child, best, frame.getBasis() * normal);
  }

  void compound(const btCollisionObject& object, const btCompoundShape& c, const btTransform& frame) {
    const btDbvt* tree = c.getDynamicAabbTree();
    if (!tree) {
      for (int i = 0; i < c.getNumChildShapes(); ++i) part(object, c, frame, i);
      return;
    }
    if (!tree->m_root) return;
    const Segment s = local(frame);
    std::vector<const btDbvtNode*>& stack = stack_();
    const size_t base = stack.size();
    stack.push_back(tree->m_root);
    while (stack.size() > base) {
      const btDbvtNode* node = stack.back();
      stack.pop_back();
      if (!meetsBounds(s, node->volume.Mins(), node->volume.Maxs(), hit_.fraction)) continue;
      if (node->isinternal()) {
        stack.push_back(node->childs[0]);
        stack.push_back(node->childs[1]);
      } else {
        part(object, c, frame, node->dataAsInt);
      }
    }
  }

  void part(const btCollisionObject& object, const btCompoundShape& c, const btTransform& frame, int i) {
    shape(object, *c.getChildShape(i), frame * c.getChildTransform(i), i);
  }

  /// Any other shape: Bullet's own test of one object.
  void bullet(const btCollisionObject& object, const btCollisionShape& s, const btTransform& frame, int child) {
    struct Relay : btCollisionWorld::RayResultCallback {
      Walk& walk;
      const btCollisionObject& object;
      const btTransform& frame;
      int child;
      Relay(Walk& w, const btCollisionObject& o, const btTransform& f, int c)
          : walk(w), object(o), frame(f), child(c) {
        m_closestHitFraction = w.hit_.fraction;
      }
      btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        const int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : child;
        const btVector3 n = normalInWorld ? r.m_hitNormalLocal : frame.getBasis() * r.m_hitNormalLocal;
        walk.offer(object, part, r.m_hitFraction, n.normalized());
        m_closestHitFraction = walk.hit_.fraction;
        return m_closestHitFraction;
      }
    };
    Relay relay(*this, object, frame, child);
    const btCollisionObjectWrapper wrap(nullptr, &s, &object, frame, -1, child);
    btCollisionWorld::rayTestSingleInternal(btTransform(btQuaternion::getIdentity(), from_),
                                            btTransform(btQuaternion::getIdentity(), to_), &wrap, relay);
  }

  btVector3 from_, to_;
  Segment world_;
  const RayFilter& filter_;
  RayHit& hit_;
  bool inStill_ = false;      // walking the still tree
  bool bestInStill_ = false;  // the nearest hit so far came from it
  btScalar tieAt_ = -1;       // the distance of the last tie with such a hit
};

}  // namespace

bool closestRayHit(const btDbvtBroadphase& broadphase, const btVector3& from, const btVector3& to,
                   const RayFilter& filter, RayHit& hit) {
  Walk walk(from, to, filter, hit);
  walk.tree(broadphase.m_sets[0]);
  walk.tree(broadphase.m_sets[1]);
  return hit.object != nullptr;
}

bool closestRayHit(const btDbvtBroadphase& broadphase, const StillTree& still, const btVector3& from,
                   const btVector3& to, const RayFilter& filter, RayHit& hit) {
  // The tree leaves out triggers alone and meets only closed-form shapes.
  if (!still.exact() || (filter.mask & group::kTriggers)) return closestRayHit(broadphase, from, to, filter, hit);
  {
    Walk walk(from, to, filter, hit);
    walk.tree(broadphase.m_sets[0]);
    if (walk.still(still)) return hit.object != nullptr;
  }
  return closestRayHit(broadphase, from, to, filter, hit);  // a tie: Bullet's order decides
}

}  // namespace cb::physics_world
