/*
 * Maps each tag text to the list of objects carrying it, while each tag remembers its own index in
 * that list. Assignment must leave before value_ changes and join afterwards, because both steps
 * find the list through value_.
 */
#include "platform/core/ObjectTag.h"

#include <unordered_map>

namespace cb {
namespace {

struct Entry {
  GameObject* object;
  ObjectTag* tag;
};
using Registry = std::unordered_map<std::string, std::vector<Entry>>;

// Never freed: objects may still be destroyed while statics go at exit.
Registry& registry() {
  static auto* r = new Registry;
  return *r;
}

}  // namespace

ObjectTag::ObjectTag(GameObject& owner) : owner_(owner), value_("Untagged") { join(); }

ObjectTag::~ObjectTag() { leave(); }

ObjectTag& ObjectTag::operator=(std::string tag) {
  if (tag == value_) return *this;
  leave();
  value_ = std::move(tag);
  join();
  return *this;
}

void ObjectTag::join() {
  auto& list = registry()[value_];
  slot_ = list.size();
  list.push_back({&owner_, this});
}

void ObjectTag::leave() {
  auto found = registry().find(value_);
  if (found == registry().end()) return;
  auto& list = found->second;
  if (slot_ >= list.size() || list[slot_].tag != this) return;
  // The last entry fills the gap and its index is corrected, so no other entry moves: removing
  // slot 0 of three puts entry 2 at 0. If this is the last entry, it just overwrites itself.
  list[slot_] = list.back();
  list[slot_].tag->slot_ = slot_;
  list.pop_back();
}

std::vector<GameObject*> ObjectTag::objectsWith(const std::string& tag) {
  std::vector<GameObject*> out;
  collect(tag, out);
  return out;
}

void ObjectTag::collect(const std::string& tag, std::vector<GameObject*>& out) {
  out.clear();
  if (auto found = registry().find(tag); found != registry().end())
    for (const Entry& e : found->second) out.push_back(e.object);
}

}  // namespace cb
