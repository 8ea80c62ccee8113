/*
 * Runs a component's life from its object's active state and its own enabled flag. refresh is the
 * centre: it compares the wanted state with live_ and calls the enable and disable hooks only on a
 * change, while Start waits in the engine's queue until runStart. Coroutines and delayed calls are
 * handed to the engine with this component as their owner.
 */
#include "platform/core/Component.h"

#include <spdlog/spdlog.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"

namespace cb {

namespace {
const std::string kNoName = "<detached component>";
}

// tryGet allows for a component that outlives the engine.
Component::~Component() {
  if (Engine* e = Engine::tryGet()) e->unregisterComponent(this);
}

void Component::bind(GameObject* owner, const TypeInfo* type) {
  owner_ = owner;
  transform_ = owner ? &owner->transform() : nullptr;
  type_ = type;
}

const std::string& Component::objectName() const { return owner_ ? owner_->name : kNoName; }

void Component::setEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  if (owner_) refresh(owner_->activeInHierarchy());
}

void Component::refresh(bool objectActive) {
  // Awake runs once, and even for a disabled component, as long as the object is active.
  if (objectActive && !awoken_) {
    awoken_ = true;
    Awake();
  }
  // The object is asked again because Awake may have switched it off.
  const bool want = objectActive && enabled_ && owner_->activeInHierarchy();
  if (want && !live_) {
    live_ = true;
    // A component that has not started yet joins in runStart instead, just before Start.
    if (started_) Engine::get().hookJoin(this);
    OnEnable();
    if (!started_ && !startQueued_) {
      startQueued_ = true;
      Engine::get().queueStart(this);
    }
  } else if (!want && live_) {
    live_ = false;
    Engine::get().hookLeave(this);
    OnDisable();
  }
  // Disabling only the component leaves its routines running; an inactive object stops them.
  if (!owner_->activeInHierarchy()) Engine::get().routines().stopAll(this);
}

void Component::runStart() {
  // Clearing the flag before the check lets a later enable queue Start again.
  startQueued_ = false;
  if (started_ || !live_) return;  // disabled again before its first frame
  started_ = true;
  Engine::get().hookJoin(this);
  Start();
}

RoutineHandle Component::StartCoroutine(Routine r) {
  if (!owner_ || !owner_->activeInHierarchy()) {
    spdlog::error("routine couldn't be started because the game object '{}' is inactive",
                  objectName());
    return {};
  }
  return Engine::get().routines().start(this, std::move(r));
}

void Component::StopCoroutine(RoutineHandle h) {
  if (h) Engine::get().routines().stop(h);
}

void Component::StopAllCoroutines() { Engine::get().routines().stopAll(this); }

void Component::Invoke(const std::string& op, float delay) { InvokeRepeating(op, delay, -1.f); }

void Component::InvokeRepeating(const std::string& op, float delay, float repeat) {
  if (!type_ || !type_->method(op)) {
    spdlog::error("Trying to Invoke method: {}.{} couldn't be called.",
                  type_ ? type_->name : std::string("<unregistered>"), op);
    return;
  }
  Engine& e = Engine::get();
  // The stored call holds a Ref and looks the component up when due, so one destroyed in the
  // meantime is skipped.
  Ref<Component> self(this);
  e.invoker().add(
      this, op,
      [self, op] {
        if (Component* c = self.get()) callMethod(*c, op, Value{});
      },
      e.clock().time + delay, repeat < 0 ? -1.0 : repeat);
}

void Component::InvokeCall(std::function<void()> fn, float delay, std::string label) {
  Engine& e = Engine::get();
  e.invoker().add(this, std::move(label), std::move(fn), e.clock().time + delay, -1.0);
}

void Component::CancelInvoke() { Engine::get().invoker().cancel(this, nullptr); }
void Component::CancelInvoke(const std::string& op) { Engine::get().invoker().cancel(this, &op); }
bool Component::IsInvoking(const std::string& op) const {
  return Engine::get().invoker().pending(this, &op);
}
bool Component::IsInvoking() const { return Engine::get().invoker().pending(this, nullptr); }

bool Component::callOperation(const std::string& op, const Value& arg) {
  return callMethod(*this, op, arg);
}

}  // namespace cb
