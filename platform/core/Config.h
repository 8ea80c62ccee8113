#pragma once
// This installation's options that are not the player's progress: desktop
// controls, the game pad, the local ad network and the addresses of the
// services the game talks to. They live in `config.json` in the data folder
// (never in the settings store, which holds only the game's saved keys).
//
// Where a value comes from, later wins:
//   built-in default < config.json < environment (CITYBUS_*) < command line.
// The app reads them once at start (loadConfigFile, applyConfigEnvironment,
// then its own flags through setConfigValue) and installs the result with
// setGameConfig. A bad value is refused with one line naming the file or
// variable, the option, what was given (cut to 40 characters) and what is
// allowed; the program does not start on it.
//
// Reading and writing from game code (main thread only):
//   float dz = cb::gameConfig().padDeadZone;
//   cb::GameConfig c = cb::gameConfig(); c.remoteAddress = "192.168.1.20:2002";
//   cb::setGameConfig(c);                          // this run
//   std::string err = cb::saveConfigFile(cb::configFilePath(), c);  // next runs too
// Every option is listed once in configOptions(): its key in config.json, its
// environment variable, its command-line flag, its range and its help text.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace cb {

struct GameConfig {
  // Desktop controls.
  int windowWidth = 1280;      ///< "window.width": pixels of the first window
  int windowHeight = 720;      ///< "window.height"
  bool fullscreen = false;     ///< "window.fullscreen": start in full screen (F11 toggles)
  /// "ghost.show": in a career or parking level, the best earlier run of it
  /// drives along as a translucent bus (drawn only: it touches nothing).
  bool ghostShow = false;
  float keyTilt = 0.6f;        ///< "keys.tilt": g of sideways tilt Q / E emulate when held
  float keyTiltRate = 2.f;     ///< "keys.tiltRate": g per second the emulated tilt moves
  // Game pad (applied to every stick axis as it arrives, so Input's joystick
  // axes are already shaped): |v| <= deadZone reads 0, the rest is rescaled
  // to 0..1, multiplied by sensitivity and clamped to -1..1.
  float padDeadZone = 0.15f;   ///< "pad.deadZone": share of stick travel that reads as centred
  float padSensitivity = 1.f;  ///< "pad.sensitivity": multiplier after the dead zone
  // The first launch.
  /// "tutorial.offered": the menu's tutorial offer was answered (started or
  /// declined) and is not shown again; the menu's TUTORIAL card still plays it.
  bool tutorialOffered = false;
  // The local ad network.
  float adFill = 1.f;          ///< "ads.fill": share of ad requests filled, 0..1
  float adLatency = 0.5f;      ///< "ads.latency": real seconds an ad takes to load
  uint64_t adSeed = 1;         ///< "ads.seed": seed of fills and creatives
  bool adsOff = false;         ///< "ads.off": serve no ads
  bool adsTest = false;        ///< "ads.test": label every ad a test ad
  // Services.
  /// "daily.url": http(s) page whose answer carries the date for the daily
  /// reward; empty: the game's built-in page.
  std::string dailyRewardUrl;
  /// "remote.address": IPv4 address and UDP port the remote-controller link
  /// listens on and answers from, "A.B.C.D:PORT".
  std::string remoteAddress = "0.0.0.0:2002";
  /// "remote.announce": where the link's announcements go while no controller
  /// is linked, "A.B.C.D:PORT" (the local network's broadcast by default).
  std::string remoteAnnounce = "255.255.255.255:2002";
  // The app store (rate us, more games, the promotion tile).
  /// "store.web": the store's web address; its pages are
  /// /store/apps/details?id=APP[&referrer=..] and /store/apps/dev?id=DEVELOPER.
  std::string storeWeb = "https://example.com";
  /// "store.app": the store app's details page; "?id=APP" is appended.
  std::string storeApp = "https://example.com/details";
  /// "store.appId": this game's identifier in the store.
  std::string storeAppId = "com.example.citybus";
  /// "store.developerId": the maker's developer identifier in the store.
  std::string storeDeveloperId = "CityBusGames";

  bool operator==(const GameConfig&) const = default;
};

/// The configuration of this run (defaults until setGameConfig).
const GameConfig& gameConfig();
void setGameConfig(const GameConfig& c);

/// Ident: 1 to 128 letters, digits, '.', '_' or '-' (a store identifier).
enum class ConfigKind { Int, Float, Seed, Bool, Text, Address, Url, Ident };

/// One option, declared once for config.json, the environment and the flags.
struct ConfigOption {
  std::string_view key;    ///< in config.json, e.g. "pad.deadZone"
  std::string_view env;    ///< environment variable, empty: none
  std::string_view flag;   ///< command-line flag, empty: none
  std::string_view group;  ///< "player" or "ads" (how --help groups it)
  std::string_view help;
  ConfigKind kind;
  double min = 0, max = 0;  ///< inclusive range of Int / Float values
};

const std::vector<ConfigOption>& configOptions();

/// Sets option `key` from `text` (a flag's or variable's text; "1"/"0",
/// "true"/"false", "yes"/"no", "on"/"off" for yes/no options). Returns an
/// empty string, or the reason it was refused without the source's name,
/// e.g. "pad.deadZone: expected a number in 0..0.9, got '5'".
std::string setConfigValue(GameConfig& c, std::string_view key, std::string_view text);

/// The text of option `key` in `c`, as config.json and --help show it.
std::string configValueText(const GameConfig& c, std::string_view key);

/// Reads `file` over `c`. A missing file is no error (defaults stay); a file
/// that is not a JSON object, an unknown key, a value of the wrong type or out
/// of range is refused: returns "config.json: <reason>" and leaves `c` as it
/// was. Keys are the options' keys, flat: {"pad.deadZone": 0.2}.
std::string loadConfigFile(const std::filesystem::path& file, GameConfig& c);

/// Applies every option's environment variable that is set and not empty.
/// Returns "CITYBUS_X: <reason>" for the first bad one (c unchanged then).
std::string applyConfigEnvironment(GameConfig& c);

/// Writes every option of `c` to `file` (through a temporary file and a
/// rename, so a crash leaves the old file or the new one). Returns the reason
/// it failed, or empty.
std::string saveConfigFile(const std::filesystem::path& file, const GameConfig& c);

/// Where the app found (or would write) config.json this run; empty in tests.
const std::filesystem::path& configFilePath();
void setConfigFilePath(const std::filesystem::path& p);

inline constexpr std::string_view kConfigFileName = "config.json";

/// Strict number parsing shared by the options and the command line: the
/// whole of `text` must be a finite number in [min, max] (whole for
/// integers). On failure returns "expected <what> in <min>..<max>, got '<text
/// cut to 40 characters>'".
std::string parseNumber(std::string_view text, double min, double max, bool whole, double& out);
/// The same for 64-bit seeds: a whole number 0..18446744073709551615.
std::string parseSeed(std::string_view text, uint64_t& out);
/// `text` cut to `max` characters with "..." when it was longer, and control
/// characters shown as '?': safe to put in a one-line message.
std::string quoteText(std::string_view text, size_t max = 40);

}  // namespace cb
