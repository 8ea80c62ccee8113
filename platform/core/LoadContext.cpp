#include "platform/core/LoadContext.h"

#include <fmt/format.h>

#include "platform/core/AssetPath.h"

namespace cb {

// Every part is cut, so a message stays one short line whatever the content holds.
std::string LoadContext::where() const {
  std::string w = file.empty() ? std::string("<memory>") : clipText(file, 200);
  // The end of a long object path says more than its start.
  if (!objectPath.empty())
    w += fmt::format(": object '{}{}'", objectPath.size() > 160 ? "..." : "",
                     clipText(std::string_view(objectPath).substr(objectPath.size() - std::min<size_t>(objectPath.size(), 160)), 160));
  if (!component.empty()) w += fmt::format(": component '{}'", clipText(component, 80));
  if (!field.empty()) w += fmt::format(": field '{}'", clipText(field, 80));
  return w;
}

// A long reason (an error from a prefab inside a prefab) keeps its start and its end, where the cause is.
void LoadContext::fail(const std::string& what) const {
  if (what.size() <= 400) throw LoadError(where() + ": " + clipText(what, 400));
  throw LoadError(where() + ": " + clipText(what, 150) + clipText(std::string_view(what).substr(what.size() - 250), 250));
}

void LoadContext::deferObject(const std::string& path, std::function<void(GameObject*)> assign) {
  pending_.push_back({where(), path, std::move(assign)});
}

void LoadContext::deferCheck(std::function<void()> check) { checks_.push_back(std::move(check)); }

void LoadContext::resolveAll() {
  for (auto& p : pending_) {
    if (outer && p.path.rfind('/', 0) == 0) {
      outer->pending_.push_back({p.where, p.path, std::move(p.assign)});
      continue;
    }
    GameObject* g = resolver ? resolver(p.path) : nullptr;
    if (!g) throw LoadError(fmt::format("{}: no object at path '{}'", p.where, clipText(p.path, 160)));
    p.assign(g);
  }
  pending_.clear();
  for (auto& c : checks_) c();
  checks_.clear();
}

}  // namespace cb
