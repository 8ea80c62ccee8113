/*
 * Runs a state machine that reads the HUD and answers with pointer presses, axis values and the
 * hand-brake key. sceneLoaded puts it back to WaitLevel; endFrame then hands the frame to the menu
 * walk, the tutorial or observeLevel. observeLevel goes through engine and gear to Drive and Held,
 * where one of the two drivers supplies the controls, until a result panel appears. The result is
 * recorded once, and the button pressed on that panel leads to Leaving, which lasts until the next
 * scene load. finish moves to Done, which later loads do not undo.
 */
#include "app/lib/Autopilot.h"

#include "parking/PlayerParkingMode.h"

#include "app/lib/AutopilotRun.h"
#include "app/lib/LevelHud.h"

#include <fmt/format.h>

#include <charconv>
#include <limits>

#include "platform/car/CarController.h"
#include "platform/car/CarSettings.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "session/SavedKeys.h"
#include "session/Scenes.h"

namespace cb {
namespace {

using autopilot::Controls;

// What the player looks at and presses: the level HUD prefab's objects.
namespace hud = level_hud;

constexpr double kResultPause = 1.5;     // real seconds the driver looks at a result panel
constexpr double kPressCooldown = 0.6;   // real seconds between two presses

bool shown(const char* inHud) { return level_hud::find(inHud) != nullptr; }

// Parses the integer at the first digit or minus sign and stops at the next character that is not
// a digit: "12 / 30" gives 12. A missing object or text, no digits, or a value too big for int
// gives nullopt.
std::optional<int> number(const char* inHud) {
  GameObject* g = level_hud::find(inHud);
  Text* t = g ? g->GetComponent<Text>() : nullptr;
  if (!t) return std::nullopt;
  const std::string& s = t->text;
  const auto start = s.find_first_of("-0123456789");
  if (start == std::string::npos) return std::nullopt;
  int v = 0;
  const auto [p, ec] = std::from_chars(s.data() + start, s.data() + s.size(), v);
  if (ec != std::errc()) return std::nullopt;
  return v;
}

// An object counts as its own descendant, so a hit on the button itself passes as well as one on
// its label. A null g gives false.
bool isDescendant(const GameObject* g, const GameObject* of) {
  for (; g; g = g->parent())
    if (g == of) return true;
  return false;
}

}  // namespace

// cfg_ is declared before both drivers in the class, so it is already set when their initialisers
// read it; keep that order.
Autopilot::Autopilot(AutopilotConfig cfg, std::ostream* out)
    : cfg_(cfg), out_(out), driver_(cfg_.redLightsToRun, cfg_.tuning), parkingDriver_(cfg_.tuning) {
  level_ = cfg_.firstLevel;
}

// Input is shared by the whole program, so the key is let go and the axes get NaN, as in finish,
// instead of keeping the last driving values.
Autopilot::~Autopilot() {
  Input::setAxisOverride("Horizontal", std::numeric_limits<float>::quiet_NaN());
  Input::setAxisOverride("Vertical", std::numeric_limits<float>::quiet_NaN());
  Input::setKey(KeyCode::Space, false);
}

const char* Autopilot::phaseName() const {
  switch (phase_) {
    case Phase::WaitLevel: return "waiting for the level";
    case Phase::Instruction: return "reading the instruction";
    case Phase::Engine: return "starting the engine";
    case Phase::Gear: return "selecting drive";
    case Phase::Drive: return "driving";
    case Phase::Held: return "held at a stop";
    case Phase::Result: return "at the result panel";
    case Phase::Leaving: return "leaving the level";
    case Phase::Done: return "done";
  }
  return "?";
}

// The range is inclusive, so levels 0 to 2 need three completed results. A failed attempt does not
// count against a level completed on a retry.
bool Autopilot::succeeded() const {
  int done = 0;
  for (const auto& r : results_)
    if (r.completed) ++done;
  return done == cfg_.lastLevel - cfg_.firstLevel + 1;
}

std::string Autopilot::formatResult(const LevelResult& r) {
  // A level by its index; the event route and the tutorial by name.
  const std::string what = r.kind.empty() ? fmt::format("level {:2}", r.level) : fmt::format("{:<8}", r.kind);
  return fmt::format("{}  {:9}  {:7.1f} s  penalties {}  reward {:5}  coins {:6}{}", what,
                     r.completed ? "completed" : "failed", r.seconds, r.penalties, r.rewardPaid, r.coins,
                     r.note.empty() ? "" : "  (" + r.note + ")");
}

// The totals are over attempts, not levels: a level failed once and then completed adds two
// attempts, with the penalties and seconds of both.
std::string Autopilot::summary() const {
  int completed = 0, penalties = 0, paid = 0;
  double seconds = 0;
  for (const auto& r : results_) {
    completed += r.completed ? 1 : 0;
    penalties += r.penalties;
    paid += r.rewardPaid;
    seconds += r.seconds;
  }
  const int wanted = cfg_.lastLevel - cfg_.firstLevel + 1;
  const char* what = cfg_.event ? "event routes" : cfg_.tutorial ? "tutorials" : "levels";
  return fmt::format("autopilot: {} of {} {} completed ({} attempts), {} penalties, {} coins earned, "
                     "balance {}, {:.1f} s simulated",
                     completed, wanted, what, results_.size(), penalties, paid, Prefs::GetInt(keys::Coins), seconds);
}

// Resets what belongs to one attempt, for the menu as well as for a level. level_, attempt_ and
// results_ are kept because they span scene loads.
void Autopilot::sceneLoaded() {
  if (phase_ == Phase::Done) return;
  menuLeft_ = false;
  menuPlanned_ = false;
  releaseDriving();
  phase_ = Phase::WaitLevel;
  sceneStart_ = Engine::get().clock().unscaledTime;
  resultAt_ = -1.0;
  deductionShown_ = false;
  penalties_ = 0;
  // recordResult subtracts this balance to find what the level paid, so it has to be read before
  // any reward.
  coinsBefore_ = Prefs::GetInt(keys::Coins);
  gearPressed_ = false;
  tutorialPointer_.clear();
  bayRoute_ = autopilot::Route();
  driver_.reset();
  parkingDriver_.reset();
}

bool Autopilot::press(const char* inHud) { return pressAt(level_hud::find(inHud)); }

bool Autopilot::pressPath(const std::string& scenePath) { return pressAt(GameObject::Find(scenePath)); }

// Puts the pointer down on a button; endFrame lifts it a frame later. Every refusal just returns
// false, so callers can try again each frame and should change phase only on true.
bool Autopilot::pressAt(GameObject* g) {
  const double now = Engine::get().clock().unscaledTime;
  // After a press at 10.0 s the next can start at 10.6 s at the earliest, which gives the game
  // time to react to the first.
  if (pointerDown_ || now - lastPress_ < kPressCooldown) return false;
  auto* button = g ? g->GetComponent<Button>() : nullptr;
  auto* rt = g ? g->GetComponent<RectTransform>() : nullptr;
  if (!button || !rt || !button->IsInteractable()) return false;
  const Rect r = rt->screenRect();
  if (r.width < 4.f || r.height < 4.f) return false;  // not laid out yet, or still opening
  const Vec2 at = r.center();
  // Only what a finger there would really touch: nothing may cover the button.
  if (auto* ui = Engine::get().system<UiSystem>()) {
    if (!isDescendant(ui->raycast(at), g)) return false;
  }
  Input::setPointer(at, true);
  pointerDown_ = true;
  pointerAt_ = at;
  lastPress_ = now;
  return true;
}

// Has to be called every frame until it returns true. The first call puts the pointer down, the
// next twelve move it in equal steps (the sixth is halfway), and the one after lifts it.
bool Autopilot::dragList(const std::string& scenePath) {
  constexpr int kFrames = 12;
  const double now = Engine::get().clock().unscaledTime;
  if (dragFrame_ < 0) {
    if (pointerDown_ || now - lastPress_ < kPressCooldown) return false;
    GameObject* g = GameObject::Find(scenePath);
    auto* rt = g ? g->GetComponent<RectTransform>() : nullptr;
    if (!rt) return false;
    const Rect r = rt->screenRect();
    if (r.width < 4.f || r.height < 4.f) return false;
    // Two cards: the list's cards are 0.32 of its width apart.
    dragFrom_ = r.center() + Vec2{r.width * 0.32f, 0.f};
    dragTo_ = r.center() - Vec2{r.width * 0.32f, 0.f};
    dragFrame_ = 0;
    // pointerDown_ stays false during a drag; otherwise endFrame would lift the finger on the next
    // frame.
    Input::setPointer(dragFrom_, true);
    return false;
  }
  ++dragFrame_;
  const float t = std::min(1.f, static_cast<float>(dragFrame_) / kFrames);
  const Vec2 at = dragFrom_ + (dragTo_ - dragFrom_) * t;
  if (dragFrame_ <= kFrames) {
    Input::setPointer(at, true);
    return false;
  }
  Input::setPointer(at, false);
  dragFrame_ = -1;
  // The end of a drag counts as a press, so the cooldown also delays the tap that follows it.
  lastPress_ = now;
  return true;
}

void Autopilot::setControls(const Controls& c) {
  Input::setAxisOverride("Horizontal", c.steer);
  // Both pedals share one axis: throttle 0 with brake 0.8 gives -0.8.
  Input::setAxisOverride("Vertical", c.throttle - c.brake);
  Input::setKey(KeyCode::Space, c.handbrake);
}

void Autopilot::releaseDriving() { setControls(Controls{}); }

// Only the first call has an effect, so the summary is printed once. An empty reason leaves out
// the line before it.
void Autopilot::finish(const std::string& why) {
  if (phase_ == Phase::Done) return;
  releaseDriving();
  Input::setAxisOverride("Horizontal", std::numeric_limits<float>::quiet_NaN());
  Input::setAxisOverride("Vertical", std::numeric_limits<float>::quiet_NaN());
  phase_ = Phase::Done;
  if (!why.empty() && out_) *out_ << "autopilot: " << why << "\n";
  if (out_) {
    *out_ << summary() << "\n";
    out_->flush();
  }
  if (cfg_.quitWhenDone) Application::Quit();
}

// Call it before the next scene load, which restarts the clock, the penalties and the opening
// balance used here.
void Autopilot::recordResult(bool completed, const std::string& note) {
  LevelResult r;
  r.kind = cfg_.event ? "event" : cfg_.tutorial ? "tutorial" : "";
  r.level = level_;
  r.completed = completed;
  r.seconds = Engine::get().clock().unscaledTime - sceneStart_;
  r.penalties = penalties_;
  const int saved = Prefs::GetInt(keys::Coins);
  // A completed level takes its balance from the completion panel that shows a number, or from the
  // saved value if neither does. With 500 coins before and 650 on the panel, the reward is 150; a
  // failed attempt reports 0.
  std::optional<int> onPanel = number(hud::CompleteCoins);
  if (!onPanel) onPanel = number(hud::GameCompleteCoins);
  r.coins = completed && onPanel ? *onPanel : saved;
  r.rewardPaid = completed ? r.coins - coinsBefore_ : 0;
  r.note = note;
  results_.push_back(r);
  if (out_) {
    *out_ << formatResult(r) << "\n";
    out_->flush();
  }
}

void Autopilot::endFrame() {
  Engine& engine = Engine::get();
  if (pointerDown_) {  // the press of last frame ends now, over the same point: a click
    Input::setPointer(pointerAt_, false);
    pointerDown_ = false;
  }
  // Tested after the lift above, so a pointer still down when the run ended is let go too.
  if (phase_ == Phase::Done) return;
  // menuLeft_ keeps a second walk from starting while the menu is still active after the next
  // scene was asked for.
  if (engine.scenes().activeName() == scenes::Menu && !menuLeft_) return walkMenu();
  const char* levelScene = cfg_.parking ? scenes::Parking : cfg_.event ? scenes::Event : scenes::Career;
  // While leaving, the old level can still be active with its result panel up; reading it again
  // would record the same result twice.
  if (engine.scenes().activeName() != levelScene || phase_ == Phase::Leaving) return;
  if (cfg_.tutorial) return observeTutorial();
  observeLevel();
}

// Plans once per menu visit, then takes one step a frame until the walk reports that it is
// through. If that takes too long, the scene is loaded directly.
void Autopilot::walkMenu() {
  const double now = Engine::get().clock().unscaledTime;
  if (!menuPlanned_) {
    menuPlanned_ = true;
    menuAt_ = now;
    if (cfg_.event)
      menu_.planEvent();
    else if (cfg_.tutorial)
      menu_.planTutorial();
    else
      menu_.plan(level_, true, cfg_.parking);  // shops whenever the coins cover a part
    if (!menu_.bought().empty() && out_) *out_ << "autopilot: garage: buying " << menu_.bought() << "\n";
  }
  const double kMenuLimit = 60.0;  // real seconds a walk may take before the level is started directly
  if (cfg_.event && now - menuAt_ > kMenuLimit) {
    if (out_) *out_ << "autopilot: no answer from " << menu_.waitingFor() << "; starting the event route directly\n";
    menuLeft_ = true;
    SceneManager::LoadScene(scenes::Event);
    return;
  }
  if (cfg_.tutorial && now - menuAt_ > kMenuLimit) {
    if (out_) *out_ << "autopilot: no answer from " << menu_.waitingFor() << "; starting the tutorial directly\n";
    menuLeft_ = true;
    // The tutorial is played in the career scene, so the choice is made before that scene loads.
    selectTutorial();
    SceneManager::LoadScene(scenes::Career);
    return;
  }
  // A locked level is started directly, once the menu has settled: the menu's
  // own start restores the saved choices and would overwrite a selection made
  // before it.
  const double kMenuSettle = 0.5;
  if (menu_.blocked() && now - menuAt_ <= kMenuSettle) return;
  if (menu_.blocked() || now - menuAt_ > kMenuLimit) {
    if (out_)
      *out_ << fmt::format("autopilot: level {} cannot be chosen in the level list ({}); starting it directly\n", level_,
                           menu_.blocked() ? "locked" : "no answer from " + menu_.waitingFor());
    menuLeft_ = true;
    if (cfg_.parking) {
      selectParkingLevel(level_);
      SceneManager::LoadScene(scenes::Parking);
    } else {
      selectCareerLevel(level_);
      SceneManager::LoadScene(scenes::Career);
    }
    return;
  }
  const std::string drag = autopilot::MenuWalk::kDrag;
  // A path that starts with the drag prefix names a list to drag, with the prefix cut off; other
  // paths are buttons to press.
  if (menu_.step([&](const std::string& p) {
        return p.rfind(drag, 0) == 0 ? dragList(p.substr(drag.size())) : pressPath(p);
      })) {
    menuLeft_ = true;
    if (menu_.acceptedOffer() && out_) *out_ << "autopilot: the menu offers the tutorial: START TUTORIAL\n";
  }
}

// The order matters: penalties come first so that a result seen in the same frame includes them,
// and the result comes before the time limit so that a level completed late still counts.
void Autopilot::observeLevel() {
  const double now = Engine::get().clock().unscaledTime;

  // Deductions: each time the penalty notice comes up.
  const bool deduction = shown(hud::Deduction);
  if (deduction && !deductionShown_) ++penalties_;
  deductionShown_ = deduction;
  // Parking: each chance the hurdles took is a penalty.
  if (cfg_.parking)
    if (CarController* car = CarSettings::activePlayerVehicle())
      if (auto* rules = car->gameObject().GetComponent<PlayerParkingMode>()) penalties_ = 3 - rules->reSpawn;

  // A result ends the attempt, whatever the driver was doing.
  const bool complete = shown(hud::LevelComplete) || shown(hud::GameComplete);
  // Completion wins if both kinds of panel are up.
  const bool failed = !complete && shown(hud::LevelFailed);
  if ((complete || failed) && phase_ != Phase::Result) {
    releaseDriving();
    recordResult(complete, failed ? "the level failed" : "");
    phase_ = Phase::Result;
    resultAt_ = now;
    return;
  }
  if (phase_ == Phase::Result) {
    if (now - resultAt_ < kResultPause) return;
    // There is a last result here, since the Result phase is entered only right after
    // recordResult.
    const LevelResult& last = results_.back();
    if (last.completed) {
      if (level_ >= cfg_.lastLevel || shown(hud::GameComplete)) return finish("");
      // Parking: the result panel's NEXT loads the next course.
      if (cfg_.parking && press(hud::Next)) {
        // The level advances only once the press went through; until then the next frame tries
        // again.
        ++level_;
        attempt_ = 1;
        phase_ = Phase::Leaving;
      }
      // Back through the menu, where the next level is chosen (and coins spent).
      else if (!cfg_.parking && press(hud::CompleteMenu)) {
        ++level_;
        attempt_ = 1;
        // Clears the junction legs marked to be avoided, so that they do not shape the next
        // level's routes.
        driver_.nextLevel();
        phase_ = Phase::Leaving;
      }
    } else {
      // With two attempts per level, the first failure restarts the level and the second ends the
      // whole run.
      if (attempt_ >= cfg_.attemptsPerLevel) return finish(fmt::format("level {} failed {} times", level_, attempt_));
      if (press(hud::Restart)) {
        ++attempt_;
        driver_.retry();  // not the same way into the same failure
        phase_ = Phase::Leaving;
      }
    }
    // A successful press has already changed the phase, so this fires only after 30 s without one.
    if (phase_ == Phase::Result && now - resultAt_ > 30.0)
      finish("the result panel offers no button to press");
    return;
  }

  // Counted from the scene load, so loading and reading the instruction use up the limit too.
  // Reaching it ends the run without a retry.
  if (now - sceneStart_ > cfg_.attemptLimit) {
    recordResult(false, fmt::format("gave up after {:.0f} s while {}", cfg_.attemptLimit, phaseName()));
    return finish("");
  }

  // The instruction can come up whenever the level starts (game time stops
  // under it): read it and close it.
  if (shown(hud::Instructions)) {
    if (phase_ == Phase::WaitLevel) phase_ = Phase::Instruction;
    press(hud::InstructionOk);
    return;
  }
  switch (phase_) {
    case Phase::WaitLevel:
    case Phase::Instruction:
      // The driving controls show under the loading panel too, until the
      // level is laid out; they count once the loading panel is gone.
      if (shown(hud::Controls) && !shown(hud::Loading)) phase_ = Phase::Engine;
      break;
    case Phase::Engine: {
      if (!shown(hud::Controls)) {  // laid out again: wait for the controls
        phase_ = Phase::WaitLevel;
        break;
      }
      CarController* car = CarSettings::activePlayerVehicle();
      const bool hasButton = shown(hud::EngineButton);
      // With an engine button, the engine counts as running once neither its waiting nor its
      // starting object shows; without one, the car's own flag decides.
      const bool running = hasButton ? !shown(hud::EngineWaiting) && !shown(hud::EngineStarting)
                                     : (car && car->engineRunning);
      if (running) {
        phase_ = Phase::Gear;
      } else if (hasButton && shown(hud::EngineWaiting)) {
        press(hud::EngineButton);
      }
      break;
    }
    case Phase::Gear:
      // Without a drive gear on the HUD there is nothing to select. After a press, the phase
      // changes a frame later, once endFrame has lifted the pointer and completed the click.
      if (!shown(hud::DriveGear) || gearPressed_) {
        phase_ = Phase::Drive;
        // Restarts the stuck timer, which would otherwise include the time spent standing since
        // the scene loaded.
        driver_.startProgress();
      } else if (press(hud::DriveGear)) {
        gearPressed_ = true;
      }
      break;
    case Phase::Drive:
    case Phase::Held: {
      CarController* car = CarSettings::activePlayerVehicle();
      Rigidbody* rb = car ? car->rigid() : nullptr;
      const bool held = !shown(hud::Controls) || !rb || rb->isKinematic();
      if (held) {
        if (phase_ != Phase::Held) releaseDriving();
        phase_ = Phase::Held;
        // Repeated on every held frame, so that waiting is not taken for being stuck and the route
        // is planned afresh afterwards.
        driver_.held();
      } else {
        phase_ = Phase::Drive;
        if (cfg_.parking) {
          setControls(parkingDriver_.drive(*car));
          // The parking driver returns controls only and reports no stuck state, so a parking
          // attempt ends by a result panel or the time limit.
          break;
        }
        const AutopilotDriver::Step step = driver_.drive(*car);
        // Being stuck ends the whole run, even if attempts are left.
        if (step.stuck) {
          recordResult(false, *step.stuck);
          return finish("");
        }
        setControls(step.controls);
      }
      break;
    }
    // Not reached: Result returns earlier in this method, and endFrame filters out the other two.
    case Phase::Result:
    case Phase::Leaving:
    case Phase::Done:
      break;
  }
}

}  // namespace cb
