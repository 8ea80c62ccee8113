#pragma once
// Reads scene and prefab files into detached object trees.
//
// Scene file (assets/scenes/<name>.json):
//   { "objects": [ OBJECT, ... ] }
// OBJECT:
//   { "name": "Bus", "tag": "Player", "layer": 0, "active": true,
//     "position": [x, y, z], "rotation": [pitch, yaw, roll], "scale": [x, y, z],
//     "components": [ { "type": "BusStop", "enabled": true, "fields": { ... } } ],
//     "children": [ OBJECT, ... ] }
// or a prefab instance (assets/prefabs/<path>.json holds { "root": OBJECT }):
//   { "prefab": "buses/bus0", "name": "...", "position": [...], ...,
//     "set": [ { "path": "Body/Door", "active": false,
//                "component": "MeshRenderer", "fields": { ... },
//                "children": [ OBJECT, ... ] } ],
//     "children": [ OBJECT, ... ] }
// References are object paths. In a scene they start at a top-level object
// ("Canvas/Panel/Play"); inside a prefab they are relative to the prefab's
// root ("" or "." is the root itself). A prefab's overrides ("set") are read
// in the scene's scope. A path that starts with "/" ("/GameController") is
// read in the scope of the scene the prefab is placed in (through any
// prefabs between); for a prefab made at run time (InstantiatePrefab) it is
// an active object of the running scene, found as GameObject::Find does. So
// a HUD prefab binds its buttons to the scene's level controller.
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <memory>
#include <string>
#include <vector>

namespace cb {

class GameObject;
class LoadContext;

/// Limits of a content file, so bad content fails with a message instead of
/// exhausting memory or the stack: file size, objects nested through
/// "children" (counted across prefab instances), length of an object name.
inline constexpr size_t kMaxContentFileBytes = size_t{16} << 20;
inline constexpr int kMaxObjectDepth = 64;
inline constexpr size_t kMaxObjectName = 256;

class SceneLoader {
 public:
  explicit SceneLoader(std::filesystem::path assetsDir) : assets_(std::move(assetsDir)) {}

  /// All top-level objects of a scene, not yet in the world. Throws LoadError.
  std::vector<std::unique_ptr<GameObject>> loadScene(const std::string& name);
  /// Scene objects from JSON text (tests); `label` names it in messages.
  std::vector<std::unique_ptr<GameObject>> loadSceneText(const std::string& text,
                                                         const std::string& label);
  /// A prefab's object tree, not yet in the world. Throws LoadError.
  std::unique_ptr<GameObject> loadPrefab(const std::string& path);
  /// A prefab's object tree from JSON text (tests, fuzzing); not cached.
  std::unique_ptr<GameObject> loadPrefabText(const std::string& text, const std::string& label);

  /// The file of a scene / prefab name inside the assets folder; throws
  /// LoadError for a name that would lead outside it (see AssetPath.h).
  std::filesystem::path scenePath(const std::string& name) const;
  std::filesystem::path prefabPath(const std::string& name) const;
  /// As loadPrefab, `depth` prefabs deep inside other prefabs, its root
  /// `objectDepth` objects below the top of the scene; `outer` is the file
  /// holding the instance, which resolves the prefab's "/" paths.
  std::unique_ptr<GameObject> loadPrefabAt(const std::string& path, int depth, int objectDepth,
                                           LoadContext* outer = nullptr);

 private:
  std::vector<std::unique_ptr<GameObject>> build(const nlohmann::json& doc,
                                                 const std::string& label);
  std::vector<std::unique_ptr<GameObject>> buildChecked(const nlohmann::json& doc, const std::string& label);
  std::unique_ptr<GameObject> prefabFromDoc(const nlohmann::json& doc, const std::string& label, int depth,
                                            int objectDepth, LoadContext* outer);
  std::unique_ptr<GameObject> prefabChecked(const std::filesystem::path& file, int depth, int objectDepth,
                                            LoadContext* outer);
  std::filesystem::path assets_;
};

/// Makes a prefab's objects and adds them to the world (under `parent`, or at
/// the top level). Returns null and logs when the prefab cannot be loaded.
GameObject* InstantiatePrefab(const std::string& path, GameObject* parent = nullptr);

}  // namespace cb
