// The only file that includes CLI11 (it is slow to compile).
#include "app/lib/CommandLine.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <algorithm>

#include <filesystem>
#include <cctype>
#include <map>
#include <string>

#include "platform/core/Config.h"
#include "platform/store/DataDir.h"

namespace cb {
namespace {

// Headings that the options are grouped under in the --help text.
constexpr const char* kPlay = "Playing";
constexpr const char* kRuns = "Autopilot, headless and test runs";
constexpr const char* kAds = "Ads and analytics (the local simulators)";
// Bounds --seconds and both ends of a --press range, and is quoted in their messages.
constexpr double kMaxSeconds = 86400;       // one day of game
constexpr double kMaxRedLights = 1000;
constexpr double kScreenshotSeconds = 1.0;  // --screenshot without --seconds

constexpr const char* kFooter =
    "A plain launch (no flags) opens a 1280x720 window on the splash screen, then the main menu; "
    "where no display exists it says so and the autopilot plays career levels 0-2 headless. "
    "Levels are counted from 0 here and from 1 on screen. Options marked as config keys can also "
    "be set in config.json in the data folder and in CITYBUS_* variables; the command line wins "
    "(README: Configuration).";

// "A-B" or "N", both levels 0..top, A <= B.
std::string parseLevels(const std::string& text, int& first, int& last, int top = kCareerLevels - 1) {
  // Built up front so that each way of failing gives the same message.
  const std::string want = fmt::format("expected A-B or N with 0 <= A <= B <= {}, got {}", top,
                                       quoteText(text));
  const size_t dash = text.find('-');
  // Without a dash both ends are the same text: "3" gives 3 to 3, while "1-4" gives 1 to 4.
  const std::string a = text.substr(0, dash), b = dash == std::string::npos ? a : text.substr(dash + 1);
  double va = 0, vb = 0;
  if (!parseNumber(a, 0, top, true, va).empty() || !parseNumber(b, 0, top, true, vb).empty() || vb < va)
    return want;
  // Written only after both ends passed, so a refused text leaves the caller's values as they
  // were.
  first = static_cast<int>(va);
  last = static_cast<int>(vb);
  return {};
}

// "KEY@A-B": a key name (letters, digits, spaces) held from A to B seconds.
std::string parsePress(const std::string& text, ScriptedInput& in) {
  const std::string want = fmt::format("expected KEY@A-B (seconds, 0 <= A < B <= {}), got {}", kMaxSeconds,
                                       quoteText(text));
  const size_t at = text.rfind('@');
  if (at == std::string::npos || at == 0 || at > 32) return want;
  // The cast matters because isalnum is undefined for negative char values. As '@' is not accepted
  // here, a second '@' in the text is refused too.
  for (size_t i = 0; i < at; ++i)
    if (!std::isalnum(static_cast<unsigned char>(text[i])) && text[i] != ' ') return want;
  const std::string range = text.substr(at + 1);
  const size_t dash = range.find('-');
  if (dash == std::string::npos) return want;
  // An end equal to the start is refused as well, so "2-2" does not become a hold of no length.
  double a = 0, b = 0;
  if (!parseNumber(range.substr(0, dash), 0, kMaxSeconds, false, a).empty() ||
      !parseNumber(range.substr(dash + 1), 0, kMaxSeconds, false, b).empty() || b <= a)
    return want;
  in.key = text.substr(0, at);
  in.from = a;
  in.to = b;
  return {};
}

// "--flag: reason" with the option's key taken off setConfigValue's message.
std::string asFlagError(std::string_view flag, std::string_view key, const std::string& err) {
  // Drops the key and the two characters after it: with key "k" and flag "--f", the message "k:
  // bad" becomes "--f: bad". The length test keeps a message whole when nothing would be left of
  // it. The view points into err, which outlives the format call.
  std::string_view reason = err;
  if (reason.substr(0, key.size()) == key && reason.size() > key.size() + 2) reason.remove_prefix(key.size() + 2);
  return fmt::format("{}: {}", flag, reason);
}

}  // namespace

// Works in three stages: it registers the options, lets CLI11 split the arguments, then checks the
// values one by one and merges the configuration layers. Returns 0 after printing help, 2 after a
// refusal, and nullopt when the program should go on. A refusal can leave opt partly filled, so
// opt is complete only on nullopt.
std::optional<int> parseCommandLine(int argc, const char* const* argv, AppOptions& opt, std::ostream& out,
                                    std::ostream& err) {
  CLI::App app{"citybus - drive the city bus: pick up passengers, mind the lights, earn coins"};
  app.footer(kFooter);
  app.get_formatter()->column_width(34);
  // Numbers are taken as text, so their ranges and error messages come from the checks after the
  // parse and not from CLI11. CLI11 keeps references to these variables, so they must live until
  // the parse is done.
  std::string seconds, level, levels, seed, redLights, scene, dataDir, assets, screenshot, audioCapture;
  std::vector<std::string> presses;

  app.add_option("--level", level, fmt::format("start straight in career level N (0..{})", kCareerLevels - 1))
      ->type_name("N")
      ->group(kPlay);
  std::string parking;
  app.add_option("--parking", parking,
                 "start straight in parking level N (0..4); with --autopilot, the parking levels A-B to play")
      ->type_name("N")
      ->group(kPlay);
  // Plain flags like this one write straight into opt during the parse, so the checks further down
  // see them all, whatever their order on the command line.
  app.add_flag("--event", opt.event,
               "start straight in the event route; with --autopilot, drive it from the menu's EVENT ROUTE card")
      ->group(kPlay);
  app.add_flag("--tutorial", opt.tutorial,
               "start straight in the tutorial; with --autopilot, play it from the menu's TUTORIAL card")
      ->group(kPlay);
  app.add_flag("--viewer", opt.viewer,
               "with --level: viewer mode, driven by a game pad or a remote controller (citybus-remote)")
      ->group(kPlay);
  app.add_option("--data-dir", dataDir, "folder for saved progress, config.json and the log")
      ->type_name("DIR")
      ->group(kPlay);
  app.add_flag("--verbose", opt.verbose, "log everything to stderr (otherwise warnings and errors)")->group(kPlay);

  // Options that are also config keys, in their table's order.
  GameConfig config;
  // CLI11 is given references to the values in these two maps while more entries are still being
  // added. Map nodes stay where they are on insertion; a vector could move its elements and leave
  // those references dangling.
  std::map<std::string_view, std::pair<const ConfigOption*, std::string>> configFlags;
  std::map<std::string_view, bool> configSwitches;
  for (const ConfigOption& o : configOptions()) {
    // An option without a flag gets no command line switch and keeps whatever the other
    // configuration layers give it.
    if (o.flag.empty()) continue;
    // For key "k" and variable "E" the help ends in (config key "k", E); without a variable, the
    // comma goes too.
    const std::string help = fmt::format("{} (config key \"{}\"{}{})", o.help, o.key, o.env.empty() ? "" : ", ",
                                         o.env.empty() ? std::string_view{} : o.env);
    const char* group = o.group == "ads" ? kAds : kPlay;
    // A Bool option becomes a switch without a value, so on the command line it can be turned on
    // but not off.
    if (o.kind == ConfigKind::Bool) {
      app.add_flag(std::string(o.flag), configSwitches[o.flag], help)->group(group);
    } else {
      auto& slot = configFlags[o.flag];
      // The address is used again after the parse to find the option's key, so the option table
      // has to outlive this loop.
      slot.first = &o;
      const bool number = o.kind == ConfigKind::Int || o.kind == ConfigKind::Float;
      // Only Int and Float options show a range. A Seed is labelled "N" as well, but its limits
      // are not added here.
      const std::string range = number ? fmt::format(", {}..{}", o.min, o.max) : "";
      const char* type = o.kind == ConfigKind::Int || o.kind == ConfigKind::Seed ? "N"
                         : o.kind == ConfigKind::Address                         ? "A.B.C.D:PORT"
                         : o.kind == ConfigKind::Url                             ? "URL"
                                                                                 : "X";
      app.add_option(std::string(o.flag), slot.second, help + range)->type_name(type)->group(group);
    }
  }
  // Kept apart from opt because opt.analytics is assigned as a whole at the end, which would
  // overwrite a status set now.
  bool analyticsOff = false;
  app.add_flag("--analytics-off", analyticsOff, "analytics reports itself unavailable: no events are written")
      ->group(kAds);

  app.add_flag("--headless", opt.headless, "run without a window, as fast as the machine allows")->group(kRuns);
  app.add_flag("--realtime", opt.realtime, "headless: keep pace with the wall clock (for a remote controller)")
      ->group(kRuns);
  app.add_option("--seconds", seconds,
                 fmt::format("stop after this many simulated seconds (0.01..{}; headless default 60)", kMaxSeconds))
      ->type_name("S")
      ->group(kRuns);
  app.add_option("--scene", scene, "start in this scene of the assets folder instead of the splash")
      ->type_name("NAME")
      ->group(kRuns);
  app.add_option("--assets", assets, "folder holding scenes, prefabs and sounds")
      ->type_name("DIR")
      ->group(kRuns);
  app.add_option("--seed", seed, "seed of every random choice, 0..18446744073709551615 (same seed, same run)")
      ->type_name("N")
      ->group(kRuns);
  app.add_flag("--autopilot", opt.autopilot, "the autopilot plays the career levels of --levels")->group(kRuns);
  app.add_option("--levels", levels,
                 fmt::format("autopilot: career levels A-B or N to play (0..{}, default 0-2)", kCareerLevels - 1))
      ->type_name("A-B")
      ->group(kRuns);
  app.add_option("--run-red-lights", redLights, "autopilot: cross this many red lights on purpose (0..1000)")
      ->type_name("N")
      ->group(kRuns);
  app.add_option("--screenshot", screenshot,
                 "desktop: save the frame at --seconds (default 1) as this PNG and quit; needs a display")
      ->type_name("FILE")
      ->group(kRuns);

  // Bound to a vector, so the option can be given several times; each text is checked on its own
  // after the parse.
  app.add_option("--press", presses, "screenshot run: hold the key KEY (SDL name) from A to B simulated seconds")
      ->type_name("KEY@A-B")
      ->group(kRuns);
  std::string replay;
  app.add_option("--replay", replay,
                 "play back a recorded level (a .cbreplay file of the data folder's replays/), in a window or "
                 "--headless, and check it ends in the recorded state")
      ->type_name("FILE")
      ->group(kRuns);

  std::string exportSave, importSave;
  app.add_option("--export-save", exportSave, "write the saved progress of the data folder to this JSON file and stop")
      ->type_name("FILE")
      ->group(kRuns);
  app.add_option("--import-save", importSave,
                 "bring in saved progress from a file --export-save wrote (every key and value checked; a bad "
                 "file changes nothing) and stop")
      ->type_name("FILE")
      ->group(kRuns);

  std::vector<std::string> taps;
  app.add_option("--tap", taps,
                 "desktop: tap the button at scene path PATH with the mouse when the run reaches SECONDS "
                 "(repeatable; with --screenshot to picture a panel)")
      ->type_name("PATH@SECONDS")
      ->group(kRuns);

  app.add_option("--audio-capture", audioCapture,
                 "write what the game sounds like to this WAV file (44.1 kHz stereo), with or without a window")
      ->type_name("FILE")
      ->group(kRuns);

  try {
    // CLI11 reports both a request for help and a bad argument by throwing. The help case has to
    // be caught first, since it derives from ParseError and would otherwise end as an error with
    // status 2.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    app.exit(e, out, err);
    return 0;
  } catch (const CLI::ParseError& e) {
    // Keeps the first line of the message, and at most 200 characters. With no newline, find
    // returns npos, the largest size_t, and the minimum is then 200.
    std::string what = e.what();
    err << "citybus: " << what.substr(0, std::min<size_t>(what.find('\n'), 200)) << " (see --help)\n";
    return 2;
  }
  // Prints the reason and yields the exit status, so that each check can report and leave in a
  // single return.
  const auto refuse = [&](const std::string& why) {
    err << "citybus: " << why << "\n";
    return 2;
  };

  // Scratch value shared by the number checks; each one copies it out before the next check reuses
  // it.
  double v = 0;
  // The count tells an option that was given from one left out. Those left out are skipped, and
  // opt keeps its defaults for them.
  if (app.count("--seconds")) {
    if (auto e = parseNumber(seconds, 0.01, kMaxSeconds, false, v); !e.empty()) return refuse("--seconds: " + e);
    opt.seconds = v;
  }
  if (app.count("--level")) {
    if (auto e = parseNumber(level, 0, kCareerLevels - 1, true, v); !e.empty()) return refuse("--level: " + e);
    opt.level = static_cast<int>(v);
  }
  if (app.count("--parking")) {
    int first = 0, last = 0;
    // The highest parking level is 4. "1-3" needs the autopilot and then sets opt.parking to 1 and
    // the range to 1..3; "2" alone is accepted either way.
    if (auto e = parseLevels(parking, first, last, 4); !e.empty()) return refuse("--parking: " + e);
    if (opt.level) return refuse("--parking: give either --level or --parking");
    if (first != last && !opt.autopilot) return refuse("--parking: a range A-B needs --autopilot");
    opt.parking = first;
    // Without the autopilot a single level is started, so the autopilot's range is left untouched.
    if (opt.autopilot) {
      opt.levelFirst = first;
      opt.levelLast = last;
    }
  }
  if (opt.event && (opt.level || opt.parking || app.count("--levels")))
    return refuse("--event: give it without --level, --levels or --parking");
  // A range of one entry makes this a single run. It is not overwritten by the --levels step
  // below, because the two options were just refused together.
  if (opt.event) opt.levelFirst = opt.levelLast = 0;
  if (opt.tutorial && (opt.event || opt.level || opt.parking || app.count("--levels") || opt.viewer))
    return refuse("--tutorial: give it without --event, --level, --levels, --parking or --viewer");
  if (opt.tutorial) opt.levelFirst = opt.levelLast = 0;
  if (app.count("--levels"))
    if (auto e = parseLevels(levels, opt.levelFirst, opt.levelLast); !e.empty()) return refuse("--levels: " + e);
  // The seed has a parser of its own because it can use all 64 bits, while the double used for the
  // other numbers is exact for whole numbers only up to 2^53.
  if (app.count("--seed"))
    if (auto e = parseSeed(seed, opt.seed); !e.empty()) return refuse("--seed: " + e);
  if (app.count("--run-red-lights")) {
    if (auto e = parseNumber(redLights, 0, kMaxRedLights, true, v); !e.empty())
      return refuse("--run-red-lights: " + e);
    opt.redLightsToRun = static_cast<int>(v);
  }
  if (app.count("--export-save") || app.count("--import-save")) {
    // Both at once are refused, so from here on asking about --export-save alone is enough to tell
    // which of the two was given.
    if (app.count("--export-save") && app.count("--import-save"))
      return refuse("--export-save, --import-save: give one of them");
    const std::string& f = app.count("--export-save") ? exportSave : importSave;
    if (f.empty()) return refuse(std::string(app.count("--export-save") ? "--export-save" : "--import-save") +
                                 ": expected a file, got ''");
    (app.count("--export-save") ? opt.exportSave : opt.importSave) = f;
  }
  if (app.count("--replay")) {
    if (replay.empty()) return refuse("--replay: expected a replay file, got ''");
    // --scene and --seed are looked up by count: opt.scene is filled further down, and a seed's
    // value alone does not show whether it was given.
    if (opt.autopilot || opt.level || opt.parking || opt.event || opt.viewer || app.count("--scene") ||
        app.count("--seed"))
      return refuse("--replay: the replay sets the level, scene and seed; give it without --autopilot, --level, "
                    "--parking, --event, --viewer, --scene or --seed");
    opt.replay = replay;
  }
  if (opt.viewer && !opt.level) return refuse("--viewer: needs --level N (the level to drive in viewer mode)");
  if (opt.realtime && !opt.headless) return refuse("--realtime: only for --headless runs (a window keeps real time)");
  if (app.count("--data-dir")) {
    if (dataDir.empty()) return refuse("--data-dir: expected a folder, got ''");
    opt.dataDir = dataDir;
  }
  if (app.count("--assets")) {
    // With an error_code, a path that cannot be examined makes is_directory return false and not
    // throw, so it ends in the same refusal as a missing folder.
    std::error_code ec;
    if (assets.empty() || !std::filesystem::is_directory(assets, ec))
      return refuse(fmt::format("--assets: expected a folder, got {}", quoteText(assets, 200)));
    opt.assetsDir = assets;
  }
  if (app.count("--scene")) {
    if (scene.empty()) return refuse("--scene: expected a scene name, got ''");
    opt.scene = scene;
  }
  if (app.count("--screenshot")) {
    if (screenshot.empty()) return refuse("--screenshot: expected a PNG file name, got ''");
    // opt.headless was set during the parse, so the conflict is found whichever of the two options
    // came first.
    if (opt.headless) return refuse("--screenshot: needs a window; it cannot be taken with --headless");
    opt.screenshot = screenshot;
    // A replay's picture is its end (the debrief map) unless --seconds says when.
    if (!opt.seconds && !app.count("--replay")) opt.seconds = kScreenshotSeconds;
  }
  // The first bad text stops the launch; the good ones are kept in the order given.
  for (const std::string& p : presses) {
    ScriptedInput in;
    if (auto e = parsePress(p, in); !e.empty()) return refuse("--press: " + e);
    opt.script.push_back(in);
  }
  // Has to follow the --screenshot step, which fills the name tested here.
  if (!opt.script.empty() && opt.screenshot.empty()) return refuse("--press: only with --screenshot");
  for (const std::string& t : taps) {
    const size_t at = t.rfind('@');
    double when = 0;
    if (at == std::string::npos || at == 0 || !parseNumber(std::string_view(t).substr(at + 1), 0, 86400, false, when).empty())
      return refuse(fmt::format("--tap: expected PATH@SECONDS with 0 <= SECONDS <= 86400, got {}", quoteText(t, 200)));
    if (opt.headless) return refuse("--tap: needs a window; it cannot be used with --headless");
    opt.taps.emplace_back(t.substr(0, at), when);
  }
  // Puts the taps in time order, and a stable sort keeps taps of equal time as they were given:
  // x@3, y@1, z@3 become y, x, z.
  std::stable_sort(opt.taps.begin(), opt.taps.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  if (app.count("--audio-capture")) {
    if (audioCapture.empty()) return refuse("--audio-capture: expected a WAV file name, got ''");
    std::error_code ec;
    // Only the folder is checked, so a missing one is reported now and not once the game runs. A
    // bare file name has an empty parent, meaning the current folder, and passes.
    const std::filesystem::path parent = std::filesystem::path(audioCapture).parent_path();
    if (!parent.empty() && !std::filesystem::is_directory(parent, ec))
      return refuse(fmt::format("--audio-capture: no folder {}", quoteText(parent.string(), 200)));
    opt.audioCapture = audioCapture;
  }

  // config.json, then the environment, then the flags above.
  const std::filesystem::path folder = opt.dataDir.empty() ? defaultDataDir() : opt.dataDir;
  // The data folder must be settled before this point, because the configuration file is looked
  // for inside it.
  setConfigFilePath(folder / std::string(kConfigFileName));
  // Each layer writes over the same config object, so the last one to set a key wins: 0.2 in the
  // file, 0.5 in the environment and 0.9 as a flag end as 0.9, and without the flag as 0.5. An
  // error in any layer stops the launch.
  if (auto e = loadConfigFile(configFilePath(), config); !e.empty())
    return refuse(fmt::format("{} (in {})", e, quoteText(folder.string(), 200)));
  if (auto e = applyConfigEnvironment(config); !e.empty()) return refuse(e);
  for (auto& [flag, slot] : configFlags) {
    // Without this test, the empty text of a flag that was not given would be applied over the
    // value from the file or the environment.
    if (!app.count(std::string(flag))) continue;
    if (auto e = setConfigValue(config, slot.first->key, slot.second); !e.empty())
      return refuse(asFlagError(flag, slot.first->key, e));
  }
  // Switches that were not given are passed over, so an option already turned on by the file or
  // the environment stays on.
  for (const ConfigOption& o : configOptions())
    if (o.kind == ConfigKind::Bool && !o.flag.empty() && configSwitches[o.flag]) setConfigValue(config, o.key, "1");
  // Reached only when every layer was accepted, so a refused launch does not replace the game's
  // configuration.
  setGameConfig(config);

  // Copied from the merged config, so the ad settings follow the same order of precedence as the
  // other keys.
  opt.ads.fillRate = config.adFill;
  opt.ads.latency = config.adLatency;
  opt.ads.seed = config.adSeed;
  opt.ads.adsOff = config.adsOff;
  opt.ads.testMode = config.adsTest;
  opt.analytics = analytics::analyticsSettingsFromEnvironment();
  // Must come after the assignment above, which replaces every analytics setting, the status
  // included.
  if (analyticsOff) opt.analytics.status = analytics::DependencyStatus::UnavailableDisabled;
  return std::nullopt;
}

}  // namespace cb
