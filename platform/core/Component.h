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
#include <functional>
#include <string>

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

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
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
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnGUI() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider*) {}
  virtual void OnTriggerStay(Collider*) {}
  virtual void OnTriggerExit(Collider*) {}
  virtual void OnCollisionEnter(const Collision&) {}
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

 private:
  GameObject* owner_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
  bool live_ = false;     // OnEnable called, OnDisable not yet
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
};

}  // namespace cb
