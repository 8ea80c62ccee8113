/*
 * Drives nested coroutines through entries, each resumed at its leaf. Scheduler::start runs a
 * routine at once; a wait inside it finds the entry through g_current and records there when it is
 * due. Each tick sets the clock, resumes due entries and then erases cancelled ones. The clock and
 * g_current are shared by all schedulers and have no lock.
 */
#include "platform/core/Routine.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cassert>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace cb {
namespace {

// Times compare with a small tolerance: frame times are summed in doubles and
// a wait of exactly 1.5 s must end on the frame whose clock reads 1.50.
constexpr double kTimeEpsilon = 1e-6;

Scheduler::Entry* g_current = nullptr;
double g_scaled = 0, g_real = 0;
int64_t g_frame = 0;

}  // namespace

// When an awaited routine ends, its parent becomes the leaf again and continues at once, without
// waiting for a tick. A root has no continuation, so control returns to Scheduler::resume.
std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  std::coroutine_handle<> next = h.promise().continuation;
  if (next) {
    if (g_current) g_current->leaf = next;
    return next;
  }
  return std::noop_coroutine();
}

// Remembers the parent, then makes this routine the leaf and starts it directly, so later ticks
// resume it and not the suspended parent.
std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<> parent) noexcept {
  h_.promise().continuation = parent;
  if (g_current) g_current->leaf = h_;
  return h_;
}

void WaitAwaiter::await_suspend(std::coroutine_handle<> h) {
  Scheduler::Entry* e = g_current;
  assert(e && "a routine must be started with StartCoroutine before it can wait");
  if (!e) return;
  e->leaf = h;
  e->kind = kind;
  // Even Wait(0) gives up the current frame. Wait(1.5) begun at scaled time 10 is due at 11.5, but
  // not before the next frame.
  e->readyFrame = g_frame + 1;
  e->predicate = predicate;
  switch (kind) {
    case Kind::Scaled: e->until = g_scaled + seconds; break;
    case Kind::Realtime: e->until = g_real + seconds; break;
    default: e->until = 0; break;
  }
}

WaitAwaiter Wait(float s) { return {WaitAwaiter::Kind::Scaled, s, {}}; }
WaitAwaiter WaitRealtime(float s) { return {WaitAwaiter::Kind::Realtime, s, {}}; }
WaitAwaiter NextFrame() { return {WaitAwaiter::Kind::Frame, 0, {}}; }
WaitAwaiter WaitUntil(std::function<bool()> p) {
  return {WaitAwaiter::Kind::Until, 0, std::move(p)};
}

Scheduler::Entry* Scheduler::current() { return g_current; }

void Scheduler::setClock(double scaledTime, double realTime, int64_t frame) {
  g_scaled = scaledTime;
  g_real = realTime;
  g_frame = frame;
}

Scheduler::~Scheduler() { clear(); }

void Scheduler::clear() {
  // Frames are destroyed here; none of them is running at this point.
  entries_.clear();
}

RoutineHandle Scheduler::start(Component* owner, Routine r) {
  if (r.done()) return {};
  auto e = std::make_unique<Entry>();
  e->id = nextId_++;
  e->owner = owner;
  e->leaf = r.handle();
  e->root = std::move(r);
  // The entry lives on the heap, so this reference holds even if the routine starts others and
  // entries_ reallocates.
  Entry& ref = *e;
  entries_.push_back(std::move(e));
  resume(ref);
  if (ref.root.done() || ref.cancelled) return {};
  return {ref.id};
}

void Scheduler::resume(Entry& e) {
  // A running routine can start another, which nests this call; restoring the outer entry makes
  // its later waits land in the right place.
  Entry* prev = g_current;
  g_current = &e;
  e.running = true;
  e.leaf.resume();
  e.running = false;
  g_current = prev;
  if (e.root.done()) {
    if (auto err = e.root.handle().promise().error) {
      try {
        std::rethrow_exception(err);
      } catch (const std::exception& ex) {
        Component* c = e.owner.get();
        spdlog::error("routine on '{}' ended with an error: {}", c ? c->objectName() : "?",
                      ex.what());
      } catch (...) {
        spdlog::error("routine ended with an unknown error");
      }
    }
    // A finished routine is marked like a stopped one, so both are removed the same way.
    e.cancelled = true;
  }
}

void Scheduler::stop(RoutineHandle h) {
  for (auto& e : entries_)
    if (e->id == h.id) e->cancelled = true;
}

void Scheduler::stopAll(const Component* owner) {
  for (auto& e : entries_)
    if (e->owner.get() == owner) e->cancelled = true;
}

bool Scheduler::running(RoutineHandle h) const {
  for (auto& e : entries_)
    if (e->id == h.id) return !e->cancelled;
  return false;
}

size_t Scheduler::count() const {
  return static_cast<size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](auto& e) { return !e->cancelled; }));
}

void Scheduler::tick(double scaledTime, double realTime, int64_t frame) {
  setClock(scaledTime, realTime, frame);
  const size_t n = entries_.size();  // routines started during the pass wait a frame
  // Indexing is needed because a resumed routine may append to entries_, which would invalidate
  // iterators.
  for (size_t i = 0; i < n; ++i) {
    Entry& e = *entries_[i];
    if (e.cancelled) continue;
    Component* owner = e.owner.get();
    // An owner that is destroyed or inactive ends the routine for good; activating it again does
    // not bring the routine back.
    if (!owner || !owner->gameObject().activeInHierarchy()) {
      e.cancelled = true;
      continue;
    }
    if (frame < e.readyFrame) continue;
    bool due = false;
    switch (e.kind) {
      case WaitAwaiter::Kind::Scaled: due = scaledTime + kTimeEpsilon >= e.until; break;
      case WaitAwaiter::Kind::Realtime: due = realTime + kTimeEpsilon >= e.until; break;
      case WaitAwaiter::Kind::Frame: due = true; break;
      case WaitAwaiter::Kind::Until: due = !e.predicate || e.predicate(); break;
    }
    if (due) resume(e);
  }
  // Erasing waits until the pass is over, so indices stay valid. An entry still running is kept,
  // since destroying it would free the coroutine frame being executed.
  std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return e->cancelled && !e->running; });
}

}  // namespace cb
