#include "platform/core/LoadContext.h"

#include <fmt/format.h>

namespace cb {

std::string LoadContext::where() const {
  std::string w = file.empty() ? std::string("<memory>") : file;
  if (!objectPath.empty()) w += fmt::format(": object '{}'", objectPath);
  if (!component.empty()) w += fmt::format(": component '{}'", component);
  if (!field.empty()) w += fmt::format(": field '{}'", field);
  return w;
}

void LoadContext::fail(const std::string& what) const { throw LoadError(where() + ": " + what); }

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
    if (!g) throw LoadError(fmt::format("{}: no object at path '{}'", p.where, p.path));
    p.assign(g);
  }
  pending_.clear();
  for (auto& c : checks_) c();
  checks_.clear();
}

}  // namespace cb
