#pragma once
// Scenes by name or build index. A load happens at the end of the frame that
// asked for it (a background load one frame later) and destroys every
// top-level object not marked to survive. A file that fails to load leaves the
// current scene running and logs the file, object path and field at fault.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cb {

class Engine;

/// Progress of a background load; `isDone` turns true on the frame it completes.
struct AsyncOperation {
  bool isDone = false;
  float progress = 0.f;
  std::string error;  ///< set when the scene could not be loaded
};

class SceneManager {
 public:
  explicit SceneManager(Engine& e) : engine_(e) {}

  // Game-facing calls (on the running engine).
  static void LoadScene(const std::string& name);
  static void LoadScene(int buildIndex);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
  static std::string GetActiveSceneName();
  static int GetActiveSceneBuildIndex();

  /// The build list: assets/scenes/build.json, a list of scene names.
  const std::vector<std::string>& buildList();
  std::optional<std::string> sceneAtIndex(int index);
  int indexOf(const std::string& name);

  /// Loads a scene at once (start-up and tests). Returns an error text, or
  /// empty on success.
  std::string loadNow(const std::string& name);
  void request(const std::string& name, bool async);
  /// End of frame: performs a load that is due.
  void processPending();
  bool pending() const { return pending_.has_value(); }

  /// Set when a load asked for during play (LoadScene, LoadSceneAsync) failed:
  /// "scene 'menu' could not be loaded: <reason>", one bounded line. The
  /// current scene keeps running; the front ends show it (the desktop's error
  /// screen) or stop on it (headless runs exit non-zero). Cleared by a
  /// successful load.
  const std::string& failedLoad() const { return failedLoad_; }

  const std::string& activeName() const { return active_; }
  int activeIndex() const { return activeIndex_; }

  /// Called after every scene switch with the new scene's name.
  std::vector<std::function<void(const std::string&)>> onSceneLoaded;

 private:
  struct Pending {
    std::string name;
    int64_t dueFrame;
    std::shared_ptr<AsyncOperation> op;
  };
  Engine& engine_;
  std::optional<std::vector<std::string>> build_;
  std::optional<Pending> pending_;
  std::string active_;
  std::string failedLoad_;
  int activeIndex_ = -1;
};

}  // namespace cb
