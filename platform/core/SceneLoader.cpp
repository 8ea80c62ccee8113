/*
 * Turns JSON into detached GameObject trees in two passes. Builder first walks the document depth
 * first and makes the objects, components and field values; ctx.resolveAll() then binds object
 * references, once the file's whole tree stands. A prefab instance re-enters SceneLoader for its
 * own file, with its own context and scope, and the finished tree comes back to be overridden and
 * adopted. Errors leave as LoadError, and since unique_ptr owns the half-built trees, a failed
 * load frees them and adds nothing to the world.
 */
#include "platform/core/SceneLoader.h"

#include <spdlog/spdlog.h>

#include <fstream>
#include <map>
#include <sstream>

#include "platform/core/AssetPath.h"
#include "platform/core/Describe.h"
#include "platform/core/Engine.h"

namespace cb {
namespace {

// Ends the recursion of a prefab that contains itself. The object depth limit would not catch a
// prefab whose root is an instance of itself, because an instance passes objectDepth_ on
// unchanged. A scene builds at depth 0, so prefabs at depths 1 to 16 load and the next one fails.
constexpr int kMaxPrefabDepth = 16;

// Where references of one file resolve.
struct Scope {
  std::vector<GameObject*> roots;  // scene: its top-level objects
  GameObject* prefabRoot = nullptr;  // prefab: its root, paths relative to it
};

// Returns null when nothing matches. In a scene, "Canvas/Panel/Play" splits into the root name
// "Canvas" and "Panel/Play", which findChild looks up below that root.
GameObject* resolveIn(const Scope& s, const std::string& path) {
  if (s.prefabRoot) {
    if (path.rfind('/', 0) == 0)  // a prefab made at run time: the world's objects
      return Engine::tryGet() ? GameObject::Find(path) : nullptr;
    if (path.empty() || path == ".") return s.prefabRoot;
    std::string p = path.rfind("./", 0) == 0 ? path.substr(2) : path;
    return s.prefabRoot->findChild(p);
  }
  // The leading slash is optional in a scene, so "/Canvas" and "Canvas" name the same root.
  const std::string rel = path.rfind('/', 0) == 0 ? path.substr(1) : path;
  const size_t slash = rel.find('/');
  // Without a slash, substr gets npos as its length and takes the whole path.
  const std::string first = rel.substr(0, slash);
  for (GameObject* r : s.roots) {
    if (r->name != first) continue;
    if (slash == std::string::npos) return r;
    // Top-level objects may share a name, so a root that lacks the rest of the path does not end
    // the search; the next root of that name is tried.
    if (GameObject* g = r->findChild(rel.substr(slash + 1))) return g;
  }
  return nullptr;
}

// Any reader error (bad syntax, a number such as 1e999 out of range) as a LoadError.
json parseJson(const std::string& text, const std::string& label) {
  try {
    return json::parse(text);
  } catch (const json::exception& e) {
    // The parser's message can quote a long piece of the input, so both parts are clipped to keep
    // the error short.
    throw LoadError(fmt::format("{}: not valid JSON: {}", clipText(label, 200), clipText(e.what(), 200)));
  }
}

json readJsonFile(const std::filesystem::path& file, const std::string& what) {
  std::error_code ec;
  // The error_code overload does not throw, so a missing file becomes a LoadError here. The size
  // is tested before anything is read, which keeps an oversized file out of memory; exactly 16 MB
  // still passes.
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) throw LoadError(fmt::format("{}: {} file not found", file.string(), what));
  if (size > kMaxContentFileBytes)
    throw LoadError(fmt::format("{}: {} file larger than {} MB", file.string(), what, kMaxContentFileBytes >> 20));
  std::ifstream in(file, std::ios::binary);
  if (!in) throw LoadError(fmt::format("{}: {} file cannot be read", file.string(), what));
  std::stringstream ss;
  ss << in.rdbuf();
  return parseJson(ss.str(), file.string());
}

// Makes a misspelt key an error instead of a setting that is silently ignored. Check that j is an
// object before calling: key() throws on iterators over other JSON kinds.
void checkKeys(const json& j, std::initializer_list<const char*> allowed, LoadContext& ctx) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool ok = false;
    for (const char* a : allowed) ok = ok || it.key() == a;
    if (!ok) ctx.fail(fmt::format("unknown key '{}'", it.key()));
  }
}

// Builds the objects of one file. depth_ stays fixed for the builder's life, while objectDepth_
// rises and falls as children() descends. It keeps a reference to the loader, which must outlive
// it.
class Builder {
 public:
  Builder(const SceneLoader& l, int depth, int objectDepth) : loader_(l), depth_(depth), objectDepth_(objectDepth) {}

  std::unique_ptr<GameObject> object(const json& j, LoadContext& ctx, const std::string& parentPath) {
    if (!j.is_object()) ctx.fail("expected an object description, found " + jsonKind(j));
    // Tested before the keys are checked, because an instance allows other keys ("set") and may
    // leave out the name.
    if (j.contains("prefab")) return prefabInstance(j, ctx, parentPath);
    checkKeys(j, {"name", "tag", "layer", "active", "position", "rotation", "scale", "components",
                  "children"},
              ctx);
    if (!j.contains("name") || !j["name"].is_string())
      ctx.fail("an object needs a \"name\" string");
    checkName(j["name"], ctx);
    auto g = GameObject::CreateDetached(j["name"].get<std::string>());
    // Paths grow from the top: parent "Canvas/Panel" and name "Play" give "Canvas/Panel/Play". The
    // previous path is put back before returning, so the next sibling starts from the right place.
    const std::string path = parentPath.empty() ? g->name : parentPath + "/" + g->name;
    const std::string savedPath = ctx.objectPath;
    ctx.objectPath = path;
    common(*g, j, ctx);
    if (j.contains("components")) {
      const json& comps = j["components"];
      if (!comps.is_array()) ctx.fail("\"components\" must be a list");
      for (const json& c : comps) component(*g, c, ctx);
    }
    children(*g, j, ctx, path);
    ctx.objectPath = savedPath;
    return g;
  }

 private:
  // A key that is absent leaves the object's value alone. This lets the same code fill a new
  // object and override only the stated parts of a prefab's root.
  void common(GameObject& g, const json& j, LoadContext& ctx) {
    if (j.contains("tag")) {
      std::string tag = g.tag;
      Codec<std::string>::read(j["tag"], tag, ctx);
      g.tag = std::move(tag);
    }
    if (j.contains("layer")) Codec<int>::read(j["layer"], g.layer, ctx);
    if (j.contains("active")) {
      bool a = true;
      Codec<bool>::read(j["active"], a, ctx);
      g.SetActive(a);
    }
    Transform& t = g.transform();
    // Picks the Codec from the type of the output variable, and keeps ctx.field set only while
    // that one value is read.
    const auto read = [&](const char* key, auto& out) {
      if (!j.contains(key)) return;
      ctx.field = key;
      Codec<std::decay_t<decltype(out)>>::read(j[key], out, ctx);
      ctx.field.clear();
    };
    // The pose starts from the current values and is stored with one call. An instance that gives
    // only "position" so keeps the prefab's rotation and scale, and the transform changes once
    // instead of three times.
    Vec3 position = t.localPosition(), scale = t.localScale();
    Quat rotation = t.localRotation();
    read("position", position);
    read("rotation", rotation);
    read("scale", scale);
    t.setLocalPose(position, rotation, scale);
  }

  void children(GameObject& g, const json& j, LoadContext& ctx, const std::string& path) {
    if (!j.contains("children")) return;
    const json& kids = j["children"];
    if (!kids.is_array()) ctx.fail("\"children\" must be a list");
    if (kids.empty()) return;
    // Recursion is bounded by the stated depth, so a deep file cannot overflow the stack.
    if (objectDepth_ + 1 >= kMaxObjectDepth)
      ctx.fail(fmt::format("objects nest more than {} deep", kMaxObjectDepth));
    // Top-level objects are at depth 0, and one at depth 63 may not have children, which makes 64
    // levels in all. The count is not restored when a child throws; that is fine because the
    // exception abandons the whole builder.
    ++objectDepth_;
    for (const json& k : kids) g.adoptChild(object(k, ctx, path));
    --objectDepth_;
  }

  // Needs a JSON string, as get_ref throws for other kinds. Length is counted in bytes of UTF-8:
  // 128 two-byte letters reach the limit of 256, one more fails.
  static void checkName(const json& name, LoadContext& ctx) {
    if (name.get_ref<const std::string&>().size() > kMaxObjectName)
      ctx.fail(fmt::format("an object name is longer than {} characters", kMaxObjectName));
  }

  void component(GameObject& g, const json& c, LoadContext& ctx) {
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
      ctx.fail("a component needs a \"type\" string");
    checkKeys(c, {"type", "enabled", "fields"}, ctx);
    const std::string type = c["type"].get<std::string>();
    const TypeInfo* info = TypeRegistry::instance().find(type);
    ctx.component = type;
    // A registered type without a create function is refused just like an unknown one.
    if (!info || !info->create) ctx.fail("no such component type");
    // Attached before its fields are read, so the object already owns the component if a field
    // fails.
    Component* comp = g.attach(info->create(), info);
    fields(*info, *comp, c, ctx);
    ctx.component.clear();
  }

  // Shared by new components and by overrides of existing ones; absent keys leave the component as
  // it is.
  void fields(const TypeInfo& info, Component& comp, const json& c, LoadContext& ctx) {
    if (c.contains("enabled")) {
      bool e = true;
      Codec<bool>::read(c["enabled"], e, ctx);
      comp.setEnabled(e);
    }
    if (c.contains("fields")) {
      if (!c["fields"].is_object()) ctx.fail("\"fields\" must be an object");
      readFields(info, info.cast(&comp), c["fields"], ctx);
    }
  }

  // Loads the prefab complete, then applies the instance's changes in a fixed order: name, common
  // values, "set", added components, children. Overrides therefore cannot reach components or
  // children that the instance itself adds in the later steps.
  std::unique_ptr<GameObject> prefabInstance(const json& j, LoadContext& ctx,
                                             const std::string& parentPath) {
    checkKeys(j, {"prefab", "name", "tag", "layer", "active", "position", "rotation", "scale", "set",
                  "components", "children"},
              ctx);
    if (!j["prefab"].is_string()) ctx.fail("\"prefab\" must be a prefab path string");
    if (depth_ >= kMaxPrefabDepth) ctx.fail("prefabs nest too deeply (a prefab contains itself?)");
    std::unique_ptr<GameObject> g;
    try {
      // loader_ is const and loadPrefabAt is not, hence the copy. Passing objectDepth_ continues
      // the nesting count inside the prefab, and &ctx becomes the prefab's outer context.
      g = SceneLoader(loader_).loadPrefabAt(j["prefab"].get<std::string>(), depth_ + 1, objectDepth_, &ctx);
    } catch (const LoadError& e) {
      // Wraps the prefab's own error in a failure of this context, so the message covers the
      // instance as well as the fault inside the prefab.
      ctx.fail(fmt::format("prefab instance: {}", e.what()));
    }
    // Renamed before the path is built, so references from the placing file must use the new name.
    if (j.contains("name")) {
      Codec<std::string>::read(j["name"], g->name, ctx);
      checkName(j["name"], ctx);
    }
    const std::string path = parentPath.empty() ? g->name : parentPath + "/" + g->name;
    const std::string savedPath = ctx.objectPath;
    ctx.objectPath = path;
    common(*g, j, ctx);
    if (j.contains("set")) {
      const json& sets = j["set"];
      if (!sets.is_array()) ctx.fail("\"set\" must be a list of overrides");
      // Applied in list order: a later override wins over an earlier one, and can find objects
      // that an earlier one added through its "children".
      for (const json& s : sets) override(*g, s, ctx, path);
    }
    // Components the scene adds to the instance's root (a level scene's own
    // rules on a shared bus or controller prefab).
    if (j.contains("components")) {
      const json& comps = j["components"];
      if (!comps.is_array()) ctx.fail("\"components\" must be a list");
      for (const json& c : comps) component(*g, c, ctx);
    }
    children(*g, j, ctx, path);
    ctx.objectPath = savedPath;
    return g;
  }

  // Changes one object inside a loaded prefab. Without a "path" the target is the root;
  // "Body/Door" is looked up below the root, whose own name is not part of the path.
  void override(GameObject& root, const json& s, LoadContext& ctx, const std::string& rootPath) {
    if (!s.is_object()) ctx.fail("an override must be an object");
    checkKeys(s, {"path", "active", "component", "enabled", "fields", "tag", "children"}, ctx);
    std::string sub;
    if (s.contains("path")) Codec<std::string>::read(s["path"], sub, ctx);
    GameObject* target = (sub.empty() || sub == ".") ? &root : root.findChild(sub);
    if (!target) ctx.fail(fmt::format("override: the prefab has no object at '{}'", sub));
    const std::string saved = ctx.objectPath;
    ctx.objectPath = sub.empty() ? rootPath : rootPath + "/" + sub;
    if (s.contains("active")) {
      bool a = true;
      Codec<bool>::read(s["active"], a, ctx);
      target->SetActive(a);
    }
    if (s.contains("tag")) {
      std::string tag = target->tag;
      Codec<std::string>::read(s["tag"], tag, ctx);
      target->tag = std::move(tag);
    }
    if (s.contains("component")) {
      std::string type;
      Codec<std::string>::read(s["component"], type, ctx);
      ctx.component = type;
      // An override only edits a component the prefab already has; it does not add one.
      Component* comp = target->GetComponentByType(type);
      if (!comp) ctx.fail("override: the object has no such component");
      fields(*comp->type(), *comp, s, ctx);
      ctx.component.clear();
    } else if (s.contains("fields") || s.contains("enabled")) {
      ctx.fail("override: \"fields\" needs a \"component\"");
    }
    // New objects under an object inside the prefab (a stop's alighting
    // passengers under its "Stopped" child).
    children(*target, s, ctx, ctx.objectPath);
    ctx.objectPath = saved;
  }

  const SceneLoader& loader_;
  int depth_;
  int objectDepth_;  // objects above the one being read, across prefabs
};

// Parsed prefab files, shared by all loaders in the process and keyed by full file path. It must
// stay a node-based map: prefabChecked holds a reference to one entry while nested prefabs insert
// others, and std::map keeps such references valid. Entries are not reread when the file changes.
// There is no lock, so loads must not run at the same time.
std::map<std::string, json>& prefabCache() {
  static std::map<std::string, json> cache;
  return cache;
}

}  // namespace

std::filesystem::path SceneLoader::scenePath(const std::string& name) const {
  std::string why;
  // An empty path signals refusal, with the reason in why.
  auto file = assetFile(assets_, "scenes", name, ".json", why);
  if (file.empty()) throw LoadError(why);
  return file;
}

std::filesystem::path SceneLoader::prefabPath(const std::string& name) const {
  std::string why;
  auto file = assetFile(assets_, "prefabs", name, ".json", why);
  if (file.empty()) throw LoadError(why);
  return file;
}

std::vector<std::unique_ptr<GameObject>> SceneLoader::loadScene(const std::string& name) {
  const auto file = scenePath(name);
  const json doc = readJsonFile(file, "scene");
  return build(doc, file.string());
}

std::vector<std::unique_ptr<GameObject>> SceneLoader::loadSceneText(const std::string& text,
                                                                    const std::string& label) {
  return build(parseJson(text, label), label);
}

// Typed reads such as get<std::string>() can throw the JSON library's own exceptions. Converting
// them here lets callers handle bad content as LoadError alone.
std::vector<std::unique_ptr<GameObject>> SceneLoader::build(const json& doc,
                                                            const std::string& label) {
  try {
    return buildChecked(doc, label);
  } catch (const json::exception& e) {  // a reader error the checks above did not foresee
    throw LoadError(fmt::format("{}: {}", clipText(label, 200), clipText(e.what(), 200)));
  }
}

std::vector<std::unique_ptr<GameObject>> SceneLoader::buildChecked(const json& doc, const std::string& label) {
  LoadContext ctx;
  ctx.file = label;
  if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
    ctx.fail("a scene file needs an \"objects\" list");
  checkKeys(doc, {"objects"}, ctx);
  Builder b(*this, 0, 0);
  std::vector<std::unique_ptr<GameObject>> roots;
  // All roots are made before any reference is resolved, since a reference may name an object
  // further down the list.
  for (const json& o : doc["objects"]) roots.push_back(b.object(o, ctx, ""));
  Scope scope;
  for (auto& r : roots) scope.roots.push_back(r.get());
  // The resolver holds scope by reference, and scope holds raw pointers into roots. Both must stay
  // alive and unchanged until resolveAll() returns.
  ctx.resolver = [&scope](const std::string& p) { return resolveIn(scope, p); };
  ctx.resolveAll();
  return roots;
}

std::unique_ptr<GameObject> SceneLoader::loadPrefab(const std::string& path) {
  return loadPrefabAt(path, 0, 0);
}

std::unique_ptr<GameObject> SceneLoader::loadPrefabAt(const std::string& path, int depth, int objectDepth,
                                                      LoadContext* outer) {
  const auto file = prefabPath(path);
  try {
    return prefabChecked(file, depth, objectDepth, outer);
  } catch (const json::exception& e) {
    throw LoadError(fmt::format("{}: {}", file.string(), clipText(e.what(), 200)));
  }
}

std::unique_ptr<GameObject> SceneLoader::prefabChecked(const std::filesystem::path& file, int depth,
                                                       int objectDepth, LoadContext* outer) {
  auto& cache = prefabCache();
  auto it = cache.find(file.string());
  // The file is read before the entry is inserted, so a file that fails to load is not cached and
  // the next call tries it again.
  if (it == cache.end()) it = cache.emplace(file.string(), readJsonFile(file, "prefab")).first;
  return prefabFromDoc(it->second, file.string(), depth, objectDepth, outer);
}

std::unique_ptr<GameObject> SceneLoader::loadPrefabText(const std::string& text, const std::string& label) {
  const json doc = parseJson(text, label);
  try {
    return prefabFromDoc(doc, label, 0, 0, nullptr);
  } catch (const json::exception& e) {
    throw LoadError(fmt::format("{}: {}", clipText(label, 200), clipText(e.what(), 200)));
  }
}

// Common end of the file and text routes. The scope holds the root itself, so paths leave out its
// name: in a prefab with root "Bus" the door is "Body/Door", not "Bus/Body/Door".
std::unique_ptr<GameObject> SceneLoader::prefabFromDoc(const json& doc, const std::string& label, int depth,
                                                       int objectDepth, LoadContext* outer) {
  LoadContext ctx;
  ctx.file = label;
  ctx.outer = outer;
  if (!doc.is_object() || !doc.contains("root")) ctx.fail("a prefab file needs a \"root\" object");
  checkKeys(doc, {"root"}, ctx);
  Builder b(*this, depth, objectDepth);
  auto root = b.object(doc["root"], ctx, "");
  Scope scope;
  scope.prefabRoot = root.get();
  ctx.resolver = [&scope](const std::string& p) { return resolveIn(scope, p); };
  // Runs before an enclosing instance applies its name and overrides, so the prefab's relative
  // references resolve against the tree as its own file describes it.
  ctx.resolveAll();
  return root;
}

// Needs a running engine. The tree is fully built and resolved before it enters the world, so a
// LoadError leaves the world unchanged. The parent or the engine takes ownership; the returned
// pointer does not own.
GameObject* InstantiatePrefab(const std::string& path, GameObject* parent) {
  Engine& e = Engine::get();
  try {
    auto g = SceneLoader(e.assetsDir()).loadPrefab(path);
    return parent ? parent->adoptChild(std::move(g)) : e.addRoot(std::move(g));
  } catch (const LoadError& err) {
    spdlog::error("prefab '{}' was not made: {}", clipText(path, 80), err.what());
    return nullptr;
  }
}

}  // namespace cb
