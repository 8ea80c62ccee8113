#pragma once
// A game object's tag. It reads and compares like a string; assigning it
// keeps a registry of the objects that carry each tag, so finding the
// objects of a tag looks at those objects only, not at the whole world.
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace cb {

class GameObject;

class ObjectTag {
 public:
  explicit ObjectTag(GameObject& owner);
  ~ObjectTag();
  ObjectTag(const ObjectTag&) = delete;
  ObjectTag& operator=(const ObjectTag& other) { return *this = other.value_; }
  ObjectTag& operator=(std::string tag);
  ObjectTag& operator=(const char* tag) { return *this = std::string(tag ? tag : ""); }

  const std::string& str() const { return value_; }
  operator const std::string&() const { return value_; }  // NOLINT: reads as the tag's text
  friend bool operator==(const ObjectTag& a, std::string_view b) { return a.value_ == b; }
  friend std::ostream& operator<<(std::ostream& os, const ObjectTag& t) { return os << t.value_; }

  /// Every object carrying `tag`, in the world or not, active or not, in no
  /// particular order.
  static std::vector<GameObject*> objectsWith(const std::string& tag);
  /// The same into `out` (cleared first), which keeps its storage: a
  /// search every frame allocates nothing once `out` has grown.
  static void collect(const std::string& tag, std::vector<GameObject*>& out);

 private:
  void join();
  void leave();

  GameObject& owner_;
  std::string value_;
  size_t slot_ = 0;  // index in the registry's list of value_
};

}  // namespace cb
