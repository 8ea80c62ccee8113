#pragma once
// A behaviour attached to a game object. The engine calls the hooks below in
// the frame order written down in Engine.cpp:
//   Awake      once, the first time the object is active in the hierarchy
//              (even when the component itself is disabled)
//   OnEnable   every time the component becomes enabled and active
//   Start      once, before the first Update the component takes part in
//   FixedUpdate, Update, LateUpdate, OnGUI   while enabled and active
//   OnDisable  every time it stops being enabled and active
//   OnDestroy  once, when it (or its object) is destroyed, if it was awoken
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <typeinfo>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace cb {

class GameObject;
class Transform;
class Collider;
struct Collision;
struct TypeInfo;
template <class T>
class TypeBuilder;

/// The per-frame hooks the engine keeps a list of components for. A list
/// holds the started components that are enabled and active, in the order
/// they were added; a component drops out of a list the first time the base
/// (empty) hook runs, so each frame only visits the live components that
/// override the hook, never the disabled or sleeping rest of the world.
enum FrameHook : unsigned { kHookFixedUpdate, kHookUpdate, kHookLateUpdate, kHookOnGUI, kFrameHookCount };

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const { return *transform_; }
  const std::string& objectName() const override;
  /// Registered type, when the component was made through the registry or
  /// its type was registered; null for unregistered helper components.
  const TypeInfo* type() const { return type_; }

  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  bool isActiveAndEnabled() const { return live_; }

  // Lifecycle hooks.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() { markUnused(kHookFixedUpdate); }
  virtual void Update() { markUnused(kHookUpdate); }
  virtual void LateUpdate() { markUnused(kHookLateUpdate); }
  virtual void OnGUI() { markUnused(kHookOnGUI); }
  /// Called a few components before this one's frame hook runs: a hint to
  /// ask the memory for what the hook will read beyond the component and its
  /// transform (the engine asks for those itself). Must change nothing.
  virtual void prefetchForHook() const {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider*) {}
  virtual void OnTriggerStay(Collider*) {}
  virtual void OnTriggerExit(Collider*) {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  virtual void OnApplicationQuit() {}
  virtual void OnApplicationFocus(bool) {}
  virtual void OnApplicationPause(bool) {}

  // Timed routines: run at once up to their first wait; they end when the
  // object is deactivated or destroyed, or when stopped.
  RoutineHandle StartCoroutine(Routine r);
  void StopCoroutine(RoutineHandle h);
  void StopAllCoroutines();

  // Delayed calls in scaled time. They are not stopped by deactivation, only
  // by CancelInvoke or the component's destruction.
  void Invoke(const std::string& operation, float delaySeconds);
  void InvokeRepeating(const std::string& operation, float delaySeconds, float repeatSeconds);
  /// A delayed call of code rather than a named operation; cancelled with CancelInvoke().
  void InvokeCall(std::function<void()> fn, float delaySeconds, std::string label = {});
  void CancelInvoke();
  void CancelInvoke(const std::string& operation);
  bool IsInvoking(const std::string& operation) const;
  bool IsInvoking() const;

  /// Calls one of this component's registered operations by name. Returns
  /// false (and logs) when the type has no such operation or the argument
  /// does not fit.
  bool callOperation(const std::string& operation, const class Value& arg);

  // Engine internals ---------------------------------------------------------
  void bind(GameObject* owner, const TypeInfo* type);
  void refresh(bool objectActive);  ///< apply activation change
  void runStart();
  bool started() const { return started_; }
  bool awoken() const { return awoken_; }
  size_t engineSlot = SIZE_MAX;     ///< index in the engine's update list
  /// Place in the update order (rising as components are added; 0: not in an engine).
  uint64_t engineSeq = 0;
  /// The hook ran its empty base version: this component does not override it.
  bool hookUnused(FrameHook h) const { return (unusedHooks_ >> h) & 1u; }

 private:
  GameObject* owner_ = nullptr;
  Transform* transform_ = nullptr;  // the owner's, kept at hand
  const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
  bool live_ = false;     // OnEnable called, OnDisable not yet
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  uint8_t unusedHooks_ = 0;
  void markUnused(FrameHook h) { unusedHooks_ = static_cast<uint8_t>(unusedHooks_ | (1u << h)); }
};

/// `dynamic_cast<T*>(c)` without its cost on every call: a component's
/// dynamic type decides the answer, so it is worked out once per type (a
/// failing dynamic_cast compares type names as strings) and kept in a small
/// table per T, keyed by the type's identity.
template <class T>
T* componentCast(Component* c) {
  if (!c) return nullptr;
  struct Slot {
    const std::type_info* type = nullptr;
    std::ptrdiff_t offset = 0;
    bool is = false;
  };
  static thread_local Slot table[64];
  const std::type_info& ti = typeid(*c);
  Slot& s = table[(reinterpret_cast<std::uintptr_t>(&ti) >> 4) & 63];
  if (s.type != &ti) {
    T* t = dynamic_cast<T*>(c);
    s = {&ti, t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : 0, t != nullptr};
    return t;
  }
  return s.is ? reinterpret_cast<T*>(reinterpret_cast<char*>(c) + s.offset) : nullptr;
}

}  // namespace cb
