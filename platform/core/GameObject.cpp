/*
 * Keeps the tree of scene objects, in which a parent owns its children and an object owns its
 * components. Changes to the active flag, the parent or world membership end in refreshActivation,
 * which compares the computed state with the one last passed on and wakes or disables components
 * down the tree. Edits to the tree also raise a shared structure counter. Messages and physics
 * callbacks go to a snapshot of weak references, since a handler may change the component list,
 * and lookups start from the engine's top-level objects or from the tag index.
 */
#include "platform/core/GameObject.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <string_view>
#include <typeindex>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"

namespace cb {

GameObject::GameObject(std::string n) : name(std::move(n)) {}

GameObject::~GameObject() {
  // Components first, then children (members would go the other way round,
  // and a component's destructor may still look at its children).
  components_.clear();
  children_.clear();
}

// Under a parent outside the world the new object stays asleep, because activity is decided at the
// top of its tree.
GameObject* GameObject::Create(const std::string& name, GameObject* parent) {
  auto g = CreateDetached(name);
  if (parent) return parent->adoptChild(std::move(g));
  return Engine::get().addRoot(std::move(g));
}

std::unique_ptr<GameObject> GameObject::CreateDetached(const std::string& name) {
  // The constructor is private, so std::make_unique cannot reach it.
  return std::unique_ptr<GameObject>(new GameObject(name));
}

GameObject* GameObject::adoptChild(std::unique_ptr<GameObject> c) {
  GameObject* raw = c.get();
  // Parent, transform and ownership are all in place before the refresh, because waking reads the
  // parent chain and may run hooks that look at the tree.
  raw->parent_ = this;
  raw->transform_.setParentTransform(&transform_);
  children_.push_back(std::move(c));
  structureChanged();
  raw->refreshActivation();
  return raw;
}

// Climbs to the top and stops at the first object switched off. Only the topmost object's inWorld_
// is read; the flag of an object with a parent has no effect.
bool GameObject::activeInHierarchy() const {
  if (!activeSelf_) return false;
  return parent_ ? parent_->activeInHierarchy() : inWorld_;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  // Under an inactive parent this changes only the flag: the computed state is still false, so no
  // component is notified until the parent wakes.
  refreshActivation();
}

void GameObject::setInWorld(bool inWorld) {
  inWorld_ = inWorld;
  refreshActivation();
}

void GameObject::refreshActivation() {
  const bool now = activeInHierarchy();
  if (now == wasActive_) return;
  // Recorded before the hooks run, so a hook that calls SetActive is compared with the new state
  // and its own refresh is not lost.
  wasActive_ = now;
  refreshComponents(now);
  // Each child computes its state afresh, so the walk stays right even if a hook above has just
  // switched this object off again. Indexing tolerates children added meanwhile.
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->refreshActivation();
}

void GameObject::refreshComponents(bool active) {
  // Indexed because a hook may attach components and reallocate the vector, which would invalidate
  // iterators.
  for (size_t i = 0; i < components_.size(); ++i) {
    components_[i]->refresh(active);
    // A hook may have changed the object's state again; the latest refresh wins.
    if (wasActive_ != active) return;
  }
}

GameObject* GameObject::child(size_t index) const {
  return index < children_.size() ? children_[index].get() : nullptr;
}

// Takes the first child matching each segment and never backtracks: with two children named "a",
// "a/b" searches only the first. For "a/b" the segments are [0,1) and [2,3); a trailing slash adds
// an empty segment, which matches only a child with an empty name.
GameObject* GameObject::findChild(std::string_view whole) const {
  const GameObject* at = this;
  size_t start = 0;
  while (at && start <= whole.size()) {
    size_t slash = whole.find('/', start);
    const std::string_view seg = whole.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    GameObject* next = nullptr;
    for (auto& c : at->children_)
      if (c->name == seg) {
        next = c.get();
        break;
      }
    at = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<GameObject*>(at == this ? nullptr : at);
}

std::string GameObject::path() const {
  return parent_ ? parent_->path() + "/" + name : name;
}

void GameObject::setParent(GameObject* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  // Climbs from the new parent; meeting this object on the way would mean a cycle, in which the
  // objects own each other.
  for (GameObject* p = newParent; p; p = p->parent_)
    if (p == this) {
      spdlog::error("cannot parent '{}' under its own descendant '{}'", name, newParent->name);
      return;
    }
  // Read while the old parent is still linked, since these world values depend on it.
  const Vec3 wp = transform_.position();
  const Quat wr = transform_.rotation();
  const Vec3 ws = transform_.lossyScale();

  std::unique_ptr<GameObject> self;
  if (parent_) {
    auto& sib = parent_->children_;
    auto it = std::find_if(sib.begin(), sib.end(), [&](auto& c) { return c.get() == this; });
    // The pointer is moved out before the erase, which would otherwise destroy this object in the
    // middle of its own method.
    self = std::move(*it);
    sib.erase(it);
  } else {
    // Yields null unless this is a top-level object. The top of a detached tree is owned by its
    // creator and joins through adoptChild instead.
    self = Engine::get().takeRoot(this);
    if (!self) {
      spdlog::error("'{}' is not part of the world and cannot be re-parented", name);
      return;
    }
  }
  parent_ = nullptr;
  transform_.setParentTransform(nullptr);
  inWorld_ = false;
  structureChanged();
  if (newParent) {
    parent_ = newParent;
    transform_.setParentTransform(&newParent->transform_);
    newParent->children_.push_back(std::move(self));
  } else {
    Engine::get().addRoot(std::move(self));  // sets inWorld_ and refreshes
  }
  if (worldPositionStays) {
    transform_.setPosition(wp);
    transform_.setRotation(wr);
    // Local scale is world scale divided by the parent's: 2 under a parent of 4 becomes 0.5. The
    // lower bound avoids dividing by zero.
    const Vec3 ps = newParent ? newParent->transform_.lossyScale() : Vec3(1.f);
    transform_.setLocalScale(ws / glm::max(ps, Vec3(1e-6f)));
  }
  // Nothing was refreshed while the object hung loose, so moving it from one active parent to
  // another triggers no disable and enable.
  refreshActivation();
}

Component* GameObject::attach(std::unique_ptr<Component> c, const TypeInfo* type) {
  Component* raw = c.get();
  // Looked up by the dynamic type. If it is unregistered, type stays null and lookups by type name
  // and SendMessage pass the component over.
  if (!type) type = TypeRegistry::instance().find(std::type_index(typeid(*raw)));
  raw->bind(this, type);
  components_.push_back(std::move(c));
  structureChanged();
  if (Engine* e = Engine::tryGet()) e->registerComponent(raw);
  // In an inactive object the component waits for the next refreshActivation to wake it.
  if (activeInHierarchy()) raw->refresh(true);
  return raw;
}

Component* GameObject::AddComponent(const std::string& typeName) {
  const TypeInfo* t = TypeRegistry::instance().find(typeName);
  if (!t || !t->create) {
    spdlog::error("cannot add component '{}' to '{}': no such component type", typeName, name);
    return nullptr;
  }
  return attach(t->create(), t);
}

// Hands ownership to the caller without calling a hook itself; null if the component is not on
// this object.
std::unique_ptr<Component> GameObject::detachComponent(Component* c) {
  auto it = std::find_if(components_.begin(), components_.end(),
                         [&](auto& p) { return p.get() == c; });
  if (it == components_.end()) return nullptr;
  auto out = std::move(*it);
  components_.erase(it);
  structureChanged();
  return out;
}

Component* GameObject::GetComponentByType(const std::string& typeName) const {
  for (auto& c : components_)
    if (c->type() && c->type()->name == typeName) return c.get();
  return nullptr;
}

int GameObject::SendMessage(const std::string& method, const Value& arg, bool requireReceiver) {
  int received = 0;
  if (activeInHierarchy()) {
    // Copy: a receiver may add or remove components.
    std::vector<Ref<Component>> targets;
    // Weak references: a component destroyed by an earlier receiver reads as null below, and one
    // added meanwhile is not called.
    for (auto& c : components_) targets.emplace_back(c.get());
    for (auto& r : targets) {
      Component* c = r.get();
      if (!c || !c->type()) continue;
      const MethodInfo* m = c->type()->method(method);
      if (!m) continue;
      // A component whose operation cannot take the argument does not count as a receiver;
      // operations without a parameter ignore the argument.
      if (m->arg != ValueKind::None && !arg.convertibleTo(m->arg)) continue;
      m->call(c->type()->cast(c), arg);
      ++received;
    }
  }
  if (received == 0 && requireReceiver)
    spdlog::error("SendMessage {} has no receiver! (object '{}')", method, path());
  return received;
}

namespace {
// The callers test activity once, before the first callback, so a handler that deactivates the
// object does not stop the remaining ones.
template <class Fn>
void forTargets(const std::vector<std::unique_ptr<Component>>& comps, Fn fn) {
  std::vector<Ref<Component>> targets;
  for (auto& c : comps) targets.emplace_back(c.get());
  for (auto& r : targets)
    if (Component* c = r.get()) fn(*c);
}
}  // namespace

void GameObject::dispatchTriggerEnter(Collider* o) {
  if (activeInHierarchy()) forTargets(components_, [&](Component& c) { c.OnTriggerEnter(o); });
}
void GameObject::dispatchTriggerStay(Collider* o) {
  if (activeInHierarchy()) forTargets(components_, [&](Component& c) { c.OnTriggerStay(o); });
}
void GameObject::dispatchTriggerExit(Collider* o) {
  if (activeInHierarchy()) forTargets(components_, [&](Component& c) { c.OnTriggerExit(o); });
}
void GameObject::dispatchCollisionEnter(const Collision& col) {
  if (activeInHierarchy()) forTargets(components_, [&](Component& c) { c.OnCollisionEnter(col); });
}
void GameObject::dispatchCollisionExit(const Collision& col) {
  if (activeInHierarchy()) forTargets(components_, [&](Component& c) { c.OnCollisionExit(col); });
}

namespace {
GameObject* findIn(GameObject& g, const std::function<bool(GameObject&)>& pred) {
  // Descendants of an inactive object are inactive too, so the whole branch can be skipped.
  if (!g.activeInHierarchy()) return nullptr;
  if (pred(g)) return &g;
  for (size_t i = 0; i < g.childCount(); ++i)
    if (GameObject* f = findIn(*g.child(i), pred)) return f;
  return nullptr;
}
}  // namespace

GameObject* GameObject::Find(const std::string& nameOrPath) {
  Engine& e = Engine::get();
  const size_t slash = nameOrPath.find('/');
  if (slash != std::string::npos) {
    const bool rooted = slash == 0;
    // "/Canvas/Panel" and "Canvas/Panel" mean the same: first is "Canvas" and findChild gets
    // "Panel". "/Canvas" matches top-level objects only, whereas "Canvas" without a slash is
    // searched at any depth.
    const std::string_view rest = std::string_view(nameOrPath).substr(rooted ? 1 : 0);
    const size_t s2 = rest.find('/');
    const std::string_view first = rest.substr(0, s2);
    for (auto& r : e.roots()) {
      if (r->name != first || !r->activeInHierarchy()) continue;
      if (s2 == std::string::npos) return r.get();
      GameObject* g = r->findChild(rest.substr(s2 + 1));
      // Otherwise the loop goes on, as another top-level object of the same name may hold the
      // path.
      if (g && g->activeInHierarchy()) return g;
    }
    return nullptr;
  }
  for (auto& r : e.roots())
    if (GameObject* f = findIn(*r, [&](GameObject& g) { return g.name == nameOrPath; })) return f;
  return nullptr;
}

namespace {
// The active objects of the world carrying `tag`, each with its world order.
std::vector<std::pair<std::vector<size_t>, GameObject*>> taggedInWorld(const std::string& tag) {
  std::vector<std::pair<std::vector<size_t>, GameObject*>> out;
  const size_t roots = Engine::get().roots().size();
  for (GameObject* g : ObjectTag::objectsWith(tag)) {
    if (!g->activeInHierarchy()) continue;
    std::vector<size_t> key = worldOrderKey(*g);
    // A first index equal to the root count marks an object outside the running world.
    if (key.front() < roots) out.emplace_back(std::move(key), g);
  }
  // Lexicographic order puts a parent before its children and those before the next root: {0},
  // {0,1}, {1}.
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}
}  // namespace

GameObject* GameObject::FindWithTag(const std::string& tag) {
  auto found = taggedInWorld(tag);
  return found.empty() ? nullptr : found.front().second;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& tag) {
  std::vector<GameObject*> out;
  for (auto& [key, g] : taggedInWorld(tag)) out.push_back(g);
  return out;
}

std::vector<size_t> worldOrderKey(const GameObject& g) {
  std::vector<size_t> key;
  const GameObject* at = &g;
  for (; at->parent(); at = at->parent()) {
    const GameObject* p = at->parent();
    size_t i = 0;
    while (i < p->childCount() && p->child(i) != at) ++i;
    // Indices are gathered from the object upwards and reversed at the end: the second child of
    // the first root gives 1, 0, then {0,1}.
    key.push_back(i);
  }
  const auto& roots = Engine::get().roots();
  size_t r = 0;
  while (r < roots.size() && roots[r].get() != at) ++r;
  key.push_back(r);
  std::reverse(key.begin(), key.end());
  return key;
}

void GameObject::DontDestroyOnLoad() {
  if (parent_) {
    spdlog::warn("DontDestroyOnLoad only works for top-level objects ('{}')", path());
    return;
  }
  survivesLoad_ = true;
}

}  // namespace cb
