// Work handed from other threads to the main thread: when in the frame it
// runs, in what order, and what happens to work nobody drains.
#include "platform/core/MainThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "tests/support/EngineFixture.h"

namespace cb::test {
namespace {

// Components are created by AddComponent without arguments, so the probes reach the running test's
// log through this pointer. It is null outside a MainThreadTest.
std::vector<std::string>* g_log = nullptr;

class LateProbe : public Component {
 public:
  void LateUpdate() override { g_log->push_back("LateUpdate"); }
};

class AfterProbe : public System {
 public:
  void afterUpdate() override { g_log->push_back("afterUpdate"); }
};

class MainThreadTest : public EngineTest {
 protected:
  MainThreadTest() {
    // The queue is static and shared by the whole process, so work left by an earlier test would
    // run in this one.
    MainThread::clear();
    g_log = &log;
  }
  ~MainThreadTest() override {
    // after is destroyed before the base class's engine, so the engine must let go of it here.
    // engine must not be null at this point: a test that resets it has to create another.
    engine->removeSystem(&after);
    g_log = nullptr;
  }
  std::vector<std::string> log;
  AfterProbe after;
};

TEST_F(MainThreadTest, WorkFromOtherThreadsRunsOnTheMainThreadBetweenLateUpdateAndTheSystems) {
  GameObject::Create("Probe")->AddComponent<LateProbe>();
  engine->addSystem(&after);
  frames(1);  // the probe starts
  log.clear();

  const std::thread::id mainId = std::this_thread::get_id();
  std::mutex mu;
  std::vector<int> order;
  std::atomic<int> offMain{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w)
    workers.emplace_back([&, w] {
      for (int i = 0; i < 50; ++i)
        MainThread::post([&, w, i] {
          if (std::this_thread::get_id() != mainId) ++offMain;
          // If work wrongly ran on several threads, the lock would keep order intact and the test
          // would fail on offMain instead.
          std::lock_guard l(mu);
          // Worker 2's item 7 is stored as 2007; dividing by 1000 gives the worker back and the
          // remainder gives the item.
          order.push_back(w * 1000 + i);
        });
    });
  for (auto& t : workers) t.join();
  MainThread::post([&] { log.push_back("posted"); });
  EXPECT_TRUE(order.empty());  // nothing runs before the frame
  frames(1);

  EXPECT_EQ(offMain.load(), 0);
  ASSERT_EQ(order.size(), 200u);
  // Each worker's work in the order it was posted.
  std::vector<int> last(4, -1);
  for (int v : order) {
    // Only the order within one worker is fixed, as the workers interleave freely.
    EXPECT_GT(v % 1000, last[v / 1000]);
    last[v / 1000] = v % 1000;
  }
  EXPECT_EQ(log, (std::vector<std::string>{"LateUpdate", "posted", "afterUpdate"}));
  EXPECT_EQ(MainThread::pending(), 0u);
}

TEST_F(MainThreadTest, WorkPostedWhileDrainingWaitsAFrameAndAFailureSpoilsNothingElse) {
  MainThread::post([&] {
    log.push_back("first");
    // Posted during the drain, so it runs in the next frame; work that keeps posting itself cannot
    // hold up a frame.
    MainThread::post([&] { log.push_back("second"); });
  });
  MainThread::post([] { throw std::runtime_error("broken handler"); });
  MainThread::post([&] { log.push_back("after the failure"); });
  frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "after the failure"}));
  frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "after the failure", "second"}));
}

TEST_F(MainThreadTest, WorkWaitsForAnEngineAndTheLastEngineDropsWhatIsLeft) {
  engine.reset();
  int ran = 0;
  MainThread::post([&] { ++ran; });  // no engine: it waits
  engine = std::make_unique<Engine>();
  // Creating an engine runs nothing; the waiting work needs a step.
  EXPECT_EQ(ran, 0);
  engine->step(0.02);
  EXPECT_EQ(ran, 1);

  MainThread::post([&] { ++ran; });
  engine.reset();  // never drained
  EXPECT_EQ(MainThread::pending(), 0u);
  engine = std::make_unique<Engine>();
  engine->step(0.02);
  // The second increment was dropped with its engine, so the new one finds nothing to run.
  EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace cb::test
