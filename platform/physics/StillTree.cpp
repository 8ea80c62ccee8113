#include "platform/physics/StillTree.h"

#include <algorithm>

namespace cb::physics_world {

// --- the broadphase --------------------------------------------------------------

void Broadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  if (fixed(*proxy) && solid(*proxy)) ++version_;  // the tree must not keep it
  btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

void Broadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                         btDispatcher* dispatcher) {
  const bool wasFixed = fixed(*proxy);
  btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
  // A fixed leaf whose box is set again moves to the dynamic set (Bullet
  // leaves it where it is only when the box is the same).
  if (wasFixed && !fixed(*proxy) && solid(*proxy)) ++version_;
}

void Broadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
  // This step moves the leaves that rested through the last stages into the
  // fixed set: the list of the stage that comes round next.
  int resting = 0;
  bool solidResting = false;
  for (const btDbvtProxy* p = m_stageRoots[(m_stageCurrent + 1) % STAGECOUNT]; p; p = p->links[1]) {
    ++resting;
    solidResting = solidResting || solid(*p);
  }
  const int before = m_sets[1].m_leaves;
  btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
  // Anything else than those joining the fixed set: assume the worst.
  if (solidResting || m_sets[1].m_leaves != before + resting) ++version_;
}

void Broadphase::resetPool(btDispatcher* dispatcher) {
  ++version_;
  btDbvtBroadphase::resetPool(dispatcher);
}

// --- the tree ----------------------------------------------------------------------

namespace {

/// Items at which the build stops splitting.
constexpr uint32_t kLeafItems = 2;
/// Depth below which splits are plain halves: with at most 2^32 items these
/// add at most 32 levels.
constexpr int kSahDepth = StillTree::kMaxDepth - 34;

/// Whether the ray walk meets `s` in closed form, so that it sees every hit
/// at the same distance as the nearest (Bullet's own test of other shapes
/// reports only hits strictly nearer than the nearest so far).
bool closedForm(const btCollisionShape& s) {
  switch (s.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
    case SPHERE_SHAPE_PROXYTYPE:
    case CAPSULE_SHAPE_PROXYTYPE:
      return true;
    case COMPOUND_SHAPE_PROXYTYPE: {
      const auto& c = static_cast<const btCompoundShape&>(s);
      for (int i = 0; i < c.getNumChildShapes(); ++i)
        if (!closedForm(*c.getChildShape(i))) return false;
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

const StillTree& StillTree::of(const Broadphase& broadphase) {
  if (!built_ || version_ != broadphase.fixedSolidsVersion()) {
    build(broadphase.m_sets[1]);
    built_ = true;
    version_ = broadphase.fixedSolidsVersion();
  }
  return *this;
}

void StillTree::build(const btDbvt& fixedSet) {
  ++builds_;
  items_.clear();
  nodes_.clear();
  exact_ = true;
  if (fixedSet.m_root) {
    std::vector<const btDbvtNode*> stack{fixedSet.m_root};
    while (!stack.empty()) {
      const btDbvtNode* n = stack.back();
      stack.pop_back();
      if (n->isinternal()) {
        stack.push_back(n->childs[0]);
        stack.push_back(n->childs[1]);
        continue;
      }
      const auto* proxy = static_cast<const btBroadphaseProxy*>(n->data);
      if (!Broadphase::solid(*proxy)) continue;
      const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      items_.push_back({n->volume.Mins(), n->volume.Maxs(), proxy, object});
      exact_ = exact_ && closedForm(*object->getCollisionShape());
    }
  }
  grid_ = Grid{};
  if (items_.empty()) return;
  nodes_.reserve(2 * items_.size());
  split(0, static_cast<uint32_t>(items_.size()), 0);
  file();
}

void StillTree::file() {
  // The cells span the items' boxes: 16 units a side, or more for a city
  // wider than 512 cells.
  constexpr btScalar kCell = 16;
  constexpr int kMostCells = 512;
  const Node& root = nodes_[0];
  const btScalar wide = std::max(root.hi.x() - root.lo.x(), root.hi.z() - root.lo.z());
  Grid& g = grid_;
  g.cell = std::max(kCell, wide / kMostCells);
  g.x0 = root.lo.x();
  g.z0 = root.lo.z();
  g.nx = std::max(1, static_cast<int>((root.hi.x() - g.x0) / g.cell) + 1);
  g.nz = std::max(1, static_cast<int>((root.hi.z() - g.z0) / g.cell) + 1);
  const auto cellsOf = [&](const Item& it, int& ax, int& bx, int& az, int& bz) {
    ax = std::clamp(static_cast<int>((it.lo.x() - g.x0) / g.cell), 0, g.nx - 1);
    bx = std::clamp(static_cast<int>((it.hi.x() - g.x0) / g.cell), 0, g.nx - 1);
    az = std::clamp(static_cast<int>((it.lo.z() - g.z0) / g.cell), 0, g.nz - 1);
    bz = std::clamp(static_cast<int>((it.hi.z() - g.z0) / g.cell), 0, g.nz - 1);
  };
  g.start.assign(static_cast<size_t>(g.nx) * g.nz + 1, 0);
  int ax, bx, az, bz;
  for (const Item& it : items_) {
    cellsOf(it, ax, bx, az, bz);
    for (int z = az; z <= bz; ++z)
      for (int x = ax; x <= bx; ++x) ++g.start[static_cast<size_t>(z) * g.nx + x + 1];
  }
  for (size_t i = 1; i < g.start.size(); ++i) g.start[i] += g.start[i - 1];
  g.files.resize(g.start.back());
  std::vector<uint32_t> next(g.start.begin(), g.start.end() - 1);
  for (uint32_t i = 0; i < items_.size(); ++i) {
    cellsOf(items_[i], ax, bx, az, bz);
    for (int z = az; z <= bz; ++z)
      for (int x = ax; x <= bx; ++x) g.files[next[static_cast<size_t>(z) * g.nx + x]++] = i;
  }
}

uint32_t StillTree::split(uint32_t first, uint32_t count, int depth) {
  const uint32_t at = static_cast<uint32_t>(nodes_.size());
  nodes_.emplace_back();
  btVector3 lo = items_[first].lo, hi = items_[first].hi;
  btVector3 clo = (lo + hi) * 0.5f, chi = clo;  // the bounds of the items' centres
  for (uint32_t i = first + 1; i < first + count; ++i) {
    lo.setMin(items_[i].lo);
    hi.setMax(items_[i].hi);
    const btVector3 c = (items_[i].lo + items_[i].hi) * 0.5f;
    clo.setMin(c);
    chi.setMax(c);
  }
  nodes_[at].lo = lo;
  nodes_[at].hi = hi;
  if (count <= kLeafItems) {
    nodes_[at].first = first;
    nodes_[at].count = count;
    return at;
  }
  // The split by the items' centres that a ray crossing the node at random
  // would pay least for: each side's surface area times its items, tried at
  // the edges of a few bins along each axis.
  constexpr int kBins = 16;
  const btVector3 spread = chi - clo;
  int bestAxis = -1;
  btScalar bestAt = 0, bestCost = BT_LARGE_FLOAT;
  // Deep down (a long row of small pieces) plain halves, which keep every
  // leaf within kMaxDepth.
  for (int axis = 0; axis < 3 && depth < kSahDepth; ++axis) {
    if (!(spread[axis] > 0)) continue;
    struct Bin {
      btVector3 lo{BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT}, hi{-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT};
      uint32_t n = 0;
    } bins[kBins];
    const btScalar scale = kBins / spread[axis];
    const auto binOf = [&](const Item& it) {
      const int b = static_cast<int>(((it.lo[axis] + it.hi[axis]) * 0.5f - clo[axis]) * scale);
      return std::clamp(b, 0, kBins - 1);
    };
    for (uint32_t i = first; i < first + count; ++i) {
      Bin& b = bins[binOf(items_[i])];
      b.lo.setMin(items_[i].lo);
      b.hi.setMax(items_[i].hi);
      ++b.n;
    }
    const auto area = [](const btVector3& l, const btVector3& h) {
      const btVector3 d = h - l;
      return d.x() * d.y() + d.y() * d.z() + d.z() * d.x();
    };
    btScalar rightArea[kBins];
    uint32_t rightCount[kBins];
    btVector3 rlo = bins[kBins - 1].lo, rhi = bins[kBins - 1].hi;
    uint32_t rn = 0;
    for (int b = kBins - 1; b > 0; --b) {
      rlo.setMin(bins[b].lo);
      rhi.setMax(bins[b].hi);
      rn += bins[b].n;
      rightArea[b] = rn ? area(rlo, rhi) : 0;
      rightCount[b] = rn;
    }
    btVector3 llo = bins[0].lo, lhi = bins[0].hi;
    uint32_t ln = 0;
    for (int b = 1; b < kBins; ++b) {  // left: bins below b
      llo.setMin(bins[b - 1].lo);
      lhi.setMax(bins[b - 1].hi);
      ln += bins[b - 1].n;
      if (ln == 0 || rightCount[b] == 0) continue;
      const btScalar cost = area(llo, lhi) * ln + rightArea[b] * rightCount[b];
      if (cost < bestCost) {
        bestCost = cost;
        bestAxis = axis;
        bestAt = clo[axis] + b / scale;
      }
    }
  }
  uint32_t half = count / 2;
  if (bestAxis >= 0) {
    const auto mid = std::partition(items_.begin() + first, items_.begin() + first + count, [&](const Item& it) {
      return (it.lo[bestAxis] + it.hi[bestAxis]) * 0.5f < bestAt;
    });
    half = static_cast<uint32_t>(mid - (items_.begin() + first));
  }
  if (half == 0 || half == count) half = count / 2;  // no split found, or too deep: halve the list
  split(first, half, depth + 1);
  const uint32_t second = split(first + half, count - half, depth + 1);
  nodes_[at].first = second;
  nodes_[at].count = 0;
  return at;
}

}  // namespace cb::physics_world
