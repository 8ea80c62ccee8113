/*
 * Holds at most one pending scene load and carries it out when its frame is due. The static calls
 * reach the running engine's manager and end in request(); processPending() later takes the stored
 * load and hands it to loadNow(). That builds the new objects completely before it destroys the
 * old ones, so a bad file leaves the current scene in place. The caller of an async load shares
 * the AsyncOperation through which the result is reported.
 */
#include "platform/core/SceneManager.h"

#include <spdlog/spdlog.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/AssetPath.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneLoader.h"

namespace cb {

void SceneManager::LoadScene(const std::string& name) { Engine::get().scenes().request(name, false); }

void SceneManager::LoadScene(int index) {
  SceneManager& s = Engine::get().scenes();
  if (auto name = s.sceneAtIndex(index))
    s.request(*name, false);
  else
    spdlog::error("Scene with build index {} couldn't be loaded: the build list has {} scenes",
                  index, s.buildList().size());
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
  SceneManager& s = Engine::get().scenes();
  s.request(name, true);
  // request() has just stored this load, so the caller gets the same operation that
  // processPending() will finish.
  return s.pending_ ? s.pending_->op : std::make_shared<AsyncOperation>();
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int index) {
  SceneManager& s = Engine::get().scenes();
  if (auto name = s.sceneAtIndex(index)) return LoadSceneAsync(*name);
  auto op = std::make_shared<AsyncOperation>();
  // Already finished, with an error, so code that waits for isDone does not wait forever. A load
  // that was pending stays pending.
  op->isDone = true;
  op->error = "no scene at build index " + std::to_string(index);
  spdlog::error("Scene with build index {} couldn't be loaded", index);
  return op;
}

std::string SceneManager::GetActiveSceneName() { return Engine::get().scenes().activeName(); }
int SceneManager::GetActiveSceneBuildIndex() { return Engine::get().scenes().activeIndex(); }

// Read on first use and then kept. build_ is filled with an empty list before parsing, so an
// unreadable file is logged once and not tried again; names read before an error stay in the list.
const std::vector<std::string>& SceneManager::buildList() {
  if (!build_) {
    build_.emplace();
    const auto file = engine_.assetsDir() / "scenes" / "build.json";
    std::ifstream in(file);
    try {
      const auto doc = nlohmann::json::parse(in);
      for (auto& n : doc.at("scenes")) build_->push_back(n.get<std::string>());
    } catch (const std::exception& e) {
      spdlog::error("build list {} unreadable: {}", file.string(), e.what());
    }
  }
  return *build_;
}

std::optional<std::string> SceneManager::sceneAtIndex(int index) {
  const auto& b = buildList();
  if (index < 0 || index >= static_cast<int>(b.size())) return std::nullopt;
  return b[static_cast<size_t>(index)];
}

// Gives the first match for a repeated name, and -1 for a scene outside the list, which can still
// be loaded by name.
int SceneManager::indexOf(const std::string& name) {
  const auto& b = buildList();
  for (size_t i = 0; i < b.size(); ++i)
    if (b[i] == name) return static_cast<int>(i);
  return -1;
}

void SceneManager::request(const std::string& name, bool async) {
  auto op = std::make_shared<AsyncOperation>();
  if (pending_) {
    spdlog::warn("scene '{}' replaces the pending load of '{}'", name, pending_->name);
    // Finishes the replaced operation with an error, which releases whoever is waiting on it.
    pending_->op->isDone = true;
    pending_->op->error = "replaced by a later load";
  }
  // A load asked for during a frame happens at that frame's end (asked for
  // between frames: at the end of the next one); a background load completes
  // one frame later than that.
  const int64_t frame = engine_.clock().frameCount + (engine_.inFrame() ? 0 : 1);
  // With frameCount 100, a request made inside the frame is due at 100, or 101 if async; made
  // between frames, it is due at 101 or 102.
  pending_ = Pending{name, frame + (async ? 1 : 0), op};
}

void SceneManager::processPending() {
  if (!pending_ || engine_.clock().frameCount < pending_->dueFrame) return;
  // Taken out before loading, because callbacks run by loadNow() may request another scene, and
  // clearing pending_ afterwards would lose that request.
  Pending p = std::move(*pending_);
  pending_.reset();
  p.op->error = loadNow(p.name);
  if (!p.op->error.empty())
    failedLoad_ = fmt::format("scene '{}' could not be loaded: {}", clipText(p.name, 80), p.op->error);
  p.op->progress = 1.f;
  p.op->isDone = true;
}

std::string SceneManager::loadNow(const std::string& name) {
  std::vector<std::unique_ptr<GameObject>> objects;
  try {
    objects = SceneLoader(engine_.assetsDir()).loadScene(name);
  } catch (const LoadError& e) {
    spdlog::error("scene '{}' was not loaded: {}", clipText(name, 80), e.what());
    return e.what();
  } catch (const std::exception& e) {  // out of memory and the like: still not half a scene
    spdlog::error("scene '{}' was not loaded: {}", clipText(name, 80), clipText(e.what(), 200));
    return clipText(e.what(), 200);
  }
  failedLoad_.clear();
  // Systems hear of the unload while the old objects still exist. The loop runs over a copy, so a
  // callback may change the engine's list; the loops below do the same.
  for (System* s : std::vector<System*>(engine_.systems())) s->sceneUnloading();
  engine_.destroySceneObjects();
  active_ = name;
  // The active name and index are set before the new roots are added, so code that runs during the
  // adding already sees the new scene.
  activeIndex_ = indexOf(name);
  engine_.addRoots(std::move(objects));
  for (System* s : std::vector<System*>(engine_.systems())) s->sceneLoaded();
  for (auto& fn : std::vector(onSceneLoaded)) fn(name);
  return {};
}

}  // namespace cb
