#pragma once
// What the scene loader knows while it reads one file: where it is (for error
// messages) and the references still to resolve once every object exists.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Reflection.h"

namespace cb {

class GameObject;

class LoadContext {
 public:
  std::string file;        ///< e.g. "assets/scenes/menu.json"
  std::string objectPath;  ///< e.g. "Canvas/Panel/Play"
  std::string component;   ///< registered type being read
  std::string field;       ///< field being read ("" outside fields)

  std::string where() const;
  /// Throws a LoadError naming file, object, component and field.
  [[noreturn]] void fail(const std::string& what) const;

  /// Resolves `path` once every object of the file exists and hands the object
  /// to `assign`; an unknown path fails the load with the current location.
  void deferObject(const std::string& path, std::function<void(GameObject*)> assign);
  /// Runs after all references are resolved (validation that needs them).
  void deferCheck(std::function<void()> check);

  /// Turns a reference path into an object; set by the loader.
  std::function<GameObject*(const std::string&)> resolver;
  /// The file a prefab is read for (the scene or prefab holding its
  /// instance), or null. resolveAll hands references that start with "/"
  /// to it instead of resolving them here.
  LoadContext* outer = nullptr;
  void resolveAll();

 private:
  struct Pending {
    std::string where;
    std::string path;
    std::function<void(GameObject*)> assign;
  };
  std::vector<Pending> pending_;
  std::vector<std::function<void()>> checks_;
};

}  // namespace cb
