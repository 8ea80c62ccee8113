#pragma once
// Timed routines as C++20 coroutines:
//
//   Routine GameController::LevelStart() {
//     loading->SetActive(true);
//     co_await Wait(1.0f);          // scaled game time; frozen at time scale 0
//     co_await WaitRealtime(0.5f);  // real time; runs on while the game is frozen
//     co_await NextFrame();
//     co_await OtherRoutine();      // runs another routine to its end
//   }
//
// A routine is started by Component::StartCoroutine, runs at once up to its
// first wait, and is resumed by the engine's scheduler after Update.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "platform/core/Ref.h"

namespace cb {

class Component;

class Routine {
 public:
  struct promise_type {
    std::coroutine_handle<> continuation;
    std::exception_ptr error;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Routine() {
    if (h_) h_.destroy();
  }

  Handle handle() const { return h_; }
  bool done() const { return !h_ || h_.done(); }

  // Awaiting a routine runs it inside the awaiting one until it ends.
  bool await_ready() const noexcept { return done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept;
  void await_resume() const {
    if (h_ && h_.promise().error) std::rethrow_exception(h_.promise().error);
  }

 private:
  Handle h_;
};

/// Identifies a started routine; 0 means none.
struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

// Awaitables -----------------------------------------------------------------
struct WaitAwaiter {
  enum class Kind { Scaled, Realtime, Frame, Until } kind;
  double seconds = 0;
  std::function<bool()> predicate;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h);
  void await_resume() const noexcept {}
};

/// Waits `seconds` of scaled game time (at least one frame).
WaitAwaiter Wait(float seconds);
/// Waits `seconds` of real time, unaffected by the time scale (at least one frame).
WaitAwaiter WaitRealtime(float seconds);
/// Waits until the next frame's routine pass.
WaitAwaiter NextFrame();
/// Waits until `predicate` is true, checked once per frame.
WaitAwaiter WaitUntil(std::function<bool()> predicate);

// Scheduler --------------------------------------------------------------------
class Scheduler {
 public:
  ~Scheduler();
  RoutineHandle start(Component* owner, Routine r);
  void stop(RoutineHandle h);
  void stopAll(const Component* owner);
  bool running(RoutineHandle h) const;
  size_t count() const;
  /// Resumes every routine that is due. `scaledTime` / `realTime` in seconds.
  void tick(double scaledTime, double realTime, int64_t frame);
  void clear();

  struct Entry {
    uint64_t id = 0;
    Ref<Component> owner;
    Routine root;
    std::coroutine_handle<> leaf;  // innermost routine, the one to resume
    WaitAwaiter::Kind kind = WaitAwaiter::Kind::Frame;
    double until = 0;
    int64_t readyFrame = 0;
    std::function<bool()> predicate;
    bool running = false;
    bool cancelled = false;
  };
  /// The entry being resumed right now (awaitables record their wait in it).
  static Entry* current();
  static void setClock(double scaledTime, double realTime, int64_t frame);

 private:
  void resume(Entry& e);
  std::vector<std::unique_ptr<Entry>> entries_;
  uint64_t nextId_ = 1;
};

}  // namespace cb
