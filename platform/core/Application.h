#pragma once
// The app as a whole: quitting (the exit dialog's "yes") and whether the
// player's device may dim its screen. Front ends read these after each frame.
namespace cb {

class Application {
 public:
  /// Asks the front end to end the run after the current frame.
  static void Quit() { quitRequested_ = true; }
  static bool quitRequested() { return quitRequested_; }
  /// Clears a request (a new run in the same process, tests).
  static void resetQuit() { quitRequested_ = false; }
  /// True keeps the screen from sleeping while the game runs (menus, levels).
  static inline bool keepScreenOn = false;

 private:
  static inline bool quitRequested_ = false;
};

}  // namespace cb
