#pragma once
// The autopilot's way through the menu, pressing what a player sees: home
// PLAY, the showroom (or the garage, to buy the cheapest part the coins
// cover), the career card, the screen controls, the level's button in the
// level list and PLAY. A level the list shows locked cannot be chosen there;
// the walk then reports it and the autopilot starts the level directly.
#include <functional>
#include <string>
#include <utility>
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
  /// Plans one visit: the tutorial. A first launch's offer is accepted; else
  /// home PLAY, the showroom's NEXT and the mode list's TUTORIAL card.
  void planTutorial();
  /// The first launch's tutorial offer and its two answers.
  static constexpr const char* kOffer = "Canvas/TutorialOffer";
  static constexpr const char* kOfferStart = "Canvas/TutorialOffer/Box/Start";
  static constexpr const char* kOfferDecline = "Canvas/TutorialOffer/Box/NotNow";
  /// One frame in the menu; true once the level list's PLAY was pressed.
  bool step(const Press& press);
  /// The level cannot be chosen in the list (it is locked there).
  bool blocked() const { return blocked_; }
  /// What the walk bought this visit ("sticker 1 for 80 coins"), if anything.
  const std::string& bought() const { return bought_; }
  /// The walk accepted the first launch's tutorial offer.
  bool acceptedOffer() const { return accepted_; }
  /// The button the walk is waiting to press, or empty when done.
  std::string waitingFor() const { return next_ < steps_.size() ? steps_[next_].press : std::string(); }

 private:
  struct Step {
    Step(std::string p, std::string u = {}, std::string o = {}, bool e = false)
        : press(std::move(p)), until(std::move(u)), offer(std::move(o)), ends(e) {}
    std::string press;  ///< button path
    std::string until;  ///< when set: press again until this object shows
    /// Only when `offer` shows (a popup that may not come up): pressed until
    /// it closes, skipped when it is not there.
    std::string offer;
    bool ends = false;  ///< pressing it ends the walk (it leaves the menu)
  };
  void answerOffer(bool accept);
  std::vector<Step> steps_;
  size_t next_ = 0;
  bool blocked_ = false;
  bool accepted_ = false;
  std::string bought_;
};

}  // namespace cb::autopilot
