#pragma once
// A named, tagged node of a scene: a transform, ordered children and components.
//
// Activation: an object is active in the hierarchy when it and all its parents
// are active and it belongs to the world (a scene or the survivors). Becoming
// active in the hierarchy wakes its components (Awake once, then OnEnable);
// leaving it calls OnDisable and ends the routines its components started.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/ObjectTag.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/core/Value.h"

namespace cb {

class Component;
class Collider;
struct Collision;
struct TypeInfo;

class GameObject final : public Object {
 public:
  /// Creates an object in the world (at the top level, or under `parent`).
  static GameObject* Create(const std::string& name, GameObject* parent = nullptr);
  /// Creates an object outside the world (prefab templates, scenes being built).
  static std::unique_ptr<GameObject> CreateDetached(const std::string& name);
  ~GameObject() override;

  std::string name;
  ObjectTag tag{*this};
  int layer = 0;

  const std::string& objectName() const override { return name; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);
  bool CompareTag(const std::string& t) const { return tag == t; }

  GameObject* parent() const { return parent_; }
  size_t childCount() const { return children_.size(); }
  GameObject* child(size_t index) const;
  /// Direct child by name, or a descendant by "a/b/c"; null when absent.
  GameObject* findChild(std::string_view path) const;
  /// Path from the top of the hierarchy ("Canvas/Panel/Button").
  std::string path() const;
  void setParent(GameObject* parent, bool worldPositionStays = true);

  // Components -------------------------------------------------------------
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    attach(std::move(c), nullptr);
    return raw;
  }
  /// Adds a registered component type by name; null (and a logged error) if unknown.
  Component* AddComponent(const std::string& typeName);
  Component* attach(std::unique_ptr<Component> c, const TypeInfo* type);

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = componentCast<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = componentCast<T>(c.get())) out.push_back(t);
    return out;
  }
  /// Depth-first search of this object and its descendants.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (includeInactive || activeInHierarchy())
      if (T* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
      if (T* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    collectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* g = this; g; g = g->parent_)
      if (T* t = g->GetComponent<T>()) return t;
    return nullptr;
  }
  /// Component whose registered type name is `typeName`.
  Component* GetComponentByType(const std::string& typeName) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  /// Calls the operation `method` on every component of this object that
  /// declares it. With `requireReceiver` a missing receiver is logged as an error.
  /// Returns how many components received it.
  int SendMessage(const std::string& method, const Value& arg = {}, bool requireReceiver = true);

  // Physics callbacks, delivered by the physics system after each step to
  // every component of an active object.
  void dispatchTriggerEnter(Collider* other);
  void dispatchTriggerStay(Collider* other);
  void dispatchTriggerExit(Collider* other);
  void dispatchCollisionEnter(const Collision& c);
  void dispatchCollisionExit(const Collision& c);

  // Lookup in the world (active objects only, like a phone engine's Find);
  // by tag, the first object (or all) in the order of a depth-first,
  // parents-first walk of the world.
  static GameObject* Find(const std::string& nameOrPath);
  static GameObject* FindWithTag(const std::string& tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);

  /// Keeps this top-level object alive across scene loads.
  void DontDestroyOnLoad();
  bool survivesLoad() const { return survivesLoad_; }

  /// Counts changes to the shape of the world's hierarchies: a child added,
  /// removed or moved, a component added or removed, a top-level object
  /// joining or leaving. Whoever keeps what it found in the world (the UI's
  /// laid-out canvases) compares it to know when to look again.
  static uint64_t structureVersion() { return structureVersion_; }
  static void structureChanged() { ++structureVersion_; }

  // Engine internals ---------------------------------------------------------
  void refreshActivation();
  void setInWorld(bool inWorld);  ///< for top-level objects only
  void markInWorld() { inWorld_ = true; }  ///< joins the world; wake with refreshActivation
  bool inWorld() const { return inWorld_; }
  std::vector<std::unique_ptr<GameObject>>& childrenStorage() { return children_; }
  std::unique_ptr<Component> detachComponent(Component* c);
  /// Takes ownership of a detached object as the last child.
  GameObject* adoptChild(std::unique_ptr<GameObject> c);
  void markDestroying() { destroying_ = true; }
  bool destroying() const { return destroying_; }

 private:
  explicit GameObject(std::string n);
  template <class T>
  void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (includeInactive || activeInHierarchy())
      for (auto& c : components_)
        if (auto* t = componentCast<T>(c.get())) out.push_back(t);
    for (auto& ch : children_) ch->collectInChildren<T>(out, includeInactive);
  }
  void refreshComponents(bool active);

  static inline uint64_t structureVersion_ = 0;
  Transform transform_{*this};
  bool activeSelf_ = true;
  bool inWorld_ = false;        // top-level object attached to the world
  bool survivesLoad_ = false;
  bool destroying_ = false;
  bool wasActive_ = false;      // last activeInHierarchy the components saw
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

/// Sibling indices from the top of the running engine's world down to `g`:
/// comparing two keys orders objects as a depth-first, parents-first walk of
/// the world meets them. The first index is the number of top-level objects
/// when `g` is not in that world.
std::vector<size_t> worldOrderKey(const GameObject& g);

}  // namespace cb
