#pragma once
// The autopilot's way through the menu, pressing what a player sees: home
// PLAY, the showroom (or the garage, to buy the cheapest part the coins
// cover), the career card, the screen controls, the level's button in the
// level list and PLAY. A level the list shows locked cannot be chosen there;
// the walk then reports it and the autopilot starts the level directly.
#include <functional>
#include <string>
#include <vector>

namespace cb::autopilot {

class MenuWalk {
 public:
  /// Presses a button by path; a path after kDrag is a scroll list to drag
  /// two cards to the left (true once the drag is over).
  using Press = std::function<bool(const std::string& path)>;
  static constexpr const char* kDrag = "drag:";

  /// Plans one visit: play career level `level`, first buying the cheapest
  /// garage part the coins cover when `shop`.
  /// `parking`: the PARKING card and the parking level list instead of the career's.
  void plan(int level, bool shop, bool parking = false);
  /// Plans one visit: the event route, from home PLAY through the showroom
  /// to the mode list's EVENT ROUTE card.
  void planEvent();
  /// One frame in the menu; true once the level list's PLAY was pressed.
  bool step(const Press& press);
  /// The level cannot be chosen in the list (it is locked there).
  bool blocked() const { return blocked_; }
  /// What the walk bought this visit ("sticker 1 for 80 coins"), if anything.
  const std::string& bought() const { return bought_; }
  /// The button the walk is waiting to press, or empty when done.
  std::string waitingFor() const { return next_ < steps_.size() ? steps_[next_].press : std::string(); }

 private:
  struct Step {
    std::string press;  ///< button path
    std::string until;  ///< when set: press again until this object shows
  };
  std::vector<Step> steps_;
  size_t next_ = 0;
  bool blocked_ = false;
  std::string bought_;
};

}  // namespace cb::autopilot
