#pragma once
// Work handed from any thread to the game's main thread.
//
//   MainThread::post([=] { scoreText->text = reply; });   // from a worker
//
// A worker (the ad network, a UDP receiver, an HTTP client) must not touch
// game objects; it posts a function instead, and the running engine calls it
// on the main thread at step 7 of its frame (see Engine::step): after
// LateUpdate, before the systems' afterUpdate. Posted work runs in the order
// it was posted, at the next drain after the post: work posted while a drain
// runs (a handler posting more) waits for the next frame. A function that
// throws is logged and the others still run.
//
// One queue for the process: posting needs no engine, and work posted while
// no engine runs waits for the next one. An engine that ends drops what is
// still waiting (as it drops its routines and delayed calls), so capture
// weak handles (Ref, weak_ptr) to anything that may be gone by then.
#include <cstddef>
#include <functional>

namespace cb::MainThread {

/// Any thread: run `fn` on the main thread at the next frame's hand-off step.
void post(std::function<void()> fn);

/// Main thread only (the engine, once per frame; tests): runs the work posted
/// before this call.
void drain();
/// Drops all waiting work (an engine ending; tests).
void clear();
/// Work waiting for a drain.
size_t pending();

}  // namespace cb::MainThread
