/*
 * Turns option text from the JSON config file, environment variables or single key/text pairs into
 * typed fields of a GameConfig, and writes such a struct back out. One static table ties each
 * option's key, variable name, kind and range to a pointer to its struct member, and loading,
 * saving, lookup and printing all work from it. Whatever the source, a value becomes text and
 * passes through setFromText, so the same checks and wording apply everywhere. The loaders fill a
 * copy and assign it at the end, so a refused value leaves the caller's struct untouched. The
 * installed configuration is separate process-wide state, changed by its own setter.
 */
#include "platform/core/Config.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>
#include <variant>

namespace cb {
namespace {

using Member = std::variant<int GameConfig::*, float GameConfig::*, uint64_t GameConfig::*,
                            bool GameConfig::*, std::string GameConfig::*>;

// Pairs the public description of an option with the struct member it fills. The member's type has
// to suit opt.kind, since setFromText picks the variant alternative by kind and std::get throws
// std::bad_variant_access on a mismatch.
struct Entry {
  ConfigOption opt;
  Member member;
};

// Counted in bytes, like every length checked on a string_view here.
constexpr size_t kMaxUrl = 2048;
// 65536 bytes; loadConfigFile compares the file's size with this before it reads the contents into
// memory.
constexpr size_t kMaxConfigBytes = 64 * 1024;

// Built on first call and constant afterwards, so pointers to its entries stay valid. Row order
// matters to users: it is the order of configOptions(), of the keys in a saved file, and of the
// environment checks, where the first bad variable is the one reported. An empty env or flag means
// the option has none; min and max stay 0 for kinds that have no range.
const std::vector<Entry>& entries() {
  using K = ConfigKind;
  static const std::vector<Entry> table = {
      {{"window.width", "CITYBUS_WINDOW_WIDTH", "--window-width", "player", "width of the first window in pixels", K::Int, 320, 7680}, &GameConfig::windowWidth},
      {{"window.height", "CITYBUS_WINDOW_HEIGHT", "--window-height", "player", "height of the first window in pixels", K::Int, 240, 4320}, &GameConfig::windowHeight},
      {{"window.fullscreen", "CITYBUS_FULLSCREEN", "--fullscreen", "player", "start in full screen (F11 toggles)", K::Bool}, &GameConfig::fullscreen},
      {{"ghost.show", "CITYBUS_GHOST", "--ghost", "player", "show the best earlier run of a career or parking level as a translucent bus", K::Bool}, &GameConfig::ghostShow},
      {{"keys.tilt", "", "", "player", "g of sideways tilt that holding Q or E emulates", K::Float, 0.05, 1}, &GameConfig::keyTilt},
      {{"keys.tiltRate", "", "", "player", "g per second the emulated tilt moves while Q or E is held", K::Float, 0.1, 20}, &GameConfig::keyTiltRate},
      {{"pad.deadZone", "CITYBUS_PAD_DEAD_ZONE", "--pad-dead-zone", "player", "share of a game pad stick's travel that reads as centred", K::Float, 0, 0.9}, &GameConfig::padDeadZone},
      {{"pad.sensitivity", "CITYBUS_PAD_SENSITIVITY", "--pad-sensitivity", "player", "multiplier of game pad stick axes after the dead zone", K::Float, 0.1, 4}, &GameConfig::padSensitivity},
      {{"tutorial.offered", "", "", "player", "the first launch's tutorial offer was answered and is not shown again", K::Bool}, &GameConfig::tutorialOffered},
      {{"ads.fill", "CITYBUS_AD_FILL", "--ad-fill", "ads", "share of ad requests that get an ad", K::Float, 0, 1}, &GameConfig::adFill},
      {{"ads.latency", "CITYBUS_AD_LATENCY", "--ad-latency", "ads", "seconds an ad takes to load", K::Float, 0, 60}, &GameConfig::adLatency},
      {{"ads.seed", "CITYBUS_AD_SEED", "--ad-seed", "ads", "seed of the ad network's fills and creatives", K::Seed}, &GameConfig::adSeed},
      {{"ads.off", "CITYBUS_ADS_OFF", "--ads-off", "ads", "serve no ads at all", K::Bool}, &GameConfig::adsOff},
      {{"ads.test", "CITYBUS_ADS_TEST", "--ads-test", "ads", "serve every ad as a labelled test ad", K::Bool}, &GameConfig::adsTest},
      {{"daily.url", "CITYBUS_DAILY_URL", "", "player", "http(s) page the daily reward reads the date from", K::Url}, &GameConfig::dailyRewardUrl},
      {{"remote.address", "CITYBUS_REMOTE_ADDRESS", "--remote-address", "player", "IPv4 address:port the remote-controller link listens on", K::Address}, &GameConfig::remoteAddress},
      {{"remote.announce", "CITYBUS_REMOTE_ANNOUNCE", "--remote-announce", "player", "IPv4 address:port the link announces the game to", K::Address}, &GameConfig::remoteAnnounce},
      {{"store.web", "CITYBUS_STORE_WEB", "", "player", "http(s) address of the app store's web pages", K::Url}, &GameConfig::storeWeb},
      {{"store.app", "CITYBUS_STORE_APP", "", "player", "http(s) address of the store app's details page", K::Url}, &GameConfig::storeApp},
      {{"store.appId", "CITYBUS_STORE_APP_ID", "", "player", "this game's identifier in the app store", K::Ident}, &GameConfig::storeAppId},
      {{"store.developerId", "CITYBUS_STORE_DEVELOPER_ID", "", "player", "the maker's developer identifier in the app store", K::Ident}, &GameConfig::storeDeveloperId},
  };
  return table;
}

const Entry* find(std::string_view key) {
  for (const Entry& e : entries())
    if (e.opt.key == key) return &e;
  return nullptr;
}

std::string rangeText(double v) {
  return fmt::format("{}", v);
}

// Matching is exact and case-sensitive, so "TRUE" is refused. The comma expressions assign `out`
// and then return the empty string that means success; on failure `out` keeps its old value.
std::string parseBool(std::string_view s, bool& out) {
  if (s == "1" || s == "true" || s == "yes" || s == "on") return out = true, "";
  if (s == "0" || s == "false" || s == "no" || s == "off") return out = false, "";
  return fmt::format("expected yes/no (1, 0, true, false, yes, no, on, off), got {}", quoteText(s));
}

std::string checkAddress(std::string_view s) {
  const std::string bad = fmt::format("expected an IPv4 address and port A.B.C.D:PORT, got {}", quoteText(s));
  // Splits at the last colon, so a stray earlier colon ends up in the host part and fails the
  // number check there.
  const size_t colon = s.rfind(':');
  if (colon == std::string_view::npos) return bad;
  std::string_view host = s.substr(0, colon), port = s.substr(colon + 1);
  for (int part = 0; part < 4; ++part) {
    const size_t dot = part < 3 ? host.find('.') : host.size();
    if (dot == std::string_view::npos) return bad;
    std::string_view octet = host.substr(0, dot);
    double v = 0;
    if (octet.empty() || octet.size() > 3 || !parseNumber(octet, 0, 255, true, v).empty()) return bad;
    host = dot < host.size() ? host.substr(dot + 1) : std::string_view{};
    if (part < 3 && host.empty()) return bad;
  }
  double p = 0;
  if (!host.empty() || port.empty() || port.size() > 5 || !parseNumber(port, 1, 65535, true, p).empty())
    return bad;
  return {};
}

std::string checkUrl(std::string_view s) {
  // Empty is a legal value: it is the default of daily.url, where it selects the built-in page.
  if (s.empty()) return {};
  const bool scheme = s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0;
  bool clean = s.size() <= kMaxUrl;
  // The cast keeps bytes from 128 up, such as UTF-8 sequences, from turning negative where char is
  // signed; they are accepted, while spaces, control characters and DEL are not.
  for (char ch : s) clean = clean && static_cast<unsigned char>(ch) > 32 && ch != 127;
  if (scheme && clean) return {};
  return fmt::format("expected an http:// or https:// address without spaces (at most {} characters), got {}",
                     kMaxUrl, quoteText(s));
}

// Spells out the ASCII ranges rather than using isalnum, so the answer does not depend on the
// locale.
std::string checkIdent(std::string_view s) {
  bool ok = !s.empty() && s.size() <= 128;
  for (char ch : s)
    ok = ok && ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '.' ||
                ch == '_' || ch == '-');
  if (ok) return {};
  return fmt::format("expected 1 to 128 letters, digits, '.', '_' or '-', got {}", quoteText(s));
}

// Checks `text` by the option's kind and stores it in `c` only when it passes. Returns an empty
// string on success, otherwise the reason with the option's key in front; callers add the file or
// variable name before that.
std::string setFromText(GameConfig& c, const Entry& e, std::string_view text) {
  const ConfigOption& o = e.opt;
  std::string err;
  switch (o.kind) {
    case ConfigKind::Int: {
      double v = 0;
      err = parseNumber(text, o.min, o.max, true, v);
      if (err.empty()) c.*std::get<int GameConfig::*>(e.member) = static_cast<int>(v);
      break;
    }
    case ConfigKind::Float: {
      double v = 0;
      // The range is checked as a double, before narrowing to float, so the limits compare exactly
      // as the table writes them.
      err = parseNumber(text, o.min, o.max, false, v);
      if (err.empty()) c.*std::get<float GameConfig::*>(e.member) = static_cast<float>(v);
      break;
    }
    case ConfigKind::Seed:
      // parseSeed, like parseBool below, writes straight into the member, which works because both
      // leave it alone when they fail.
      err = parseSeed(text, c.*std::get<uint64_t GameConfig::*>(e.member));
      break;
    case ConfigKind::Bool:
      err = parseBool(text, c.*std::get<bool GameConfig::*>(e.member));
      break;
    // The string kinds differ only in their check; Text has none and is stored as given.
    case ConfigKind::Text:
    case ConfigKind::Address:
    case ConfigKind::Url:
    case ConfigKind::Ident:
      err = o.kind == ConfigKind::Address ? checkAddress(text)
            : o.kind == ConfigKind::Url   ? checkUrl(text)
            : o.kind == ConfigKind::Ident ? checkIdent(text)
                                          : "";
      if (err.empty()) c.*std::get<std::string GameConfig::*>(e.member) = std::string(text);
      break;
  }
  return err.empty() ? err : fmt::format("{}: {}", o.key, err);
}

// A JSON value as the text setFromText reads, or a reason it has the wrong type.
std::string jsonAsText(const Entry& e, const nlohmann::json& v, std::string& text) {
  const auto wrong = [&](std::string_view want) {
    return fmt::format("{}: expected {}, got {}", e.opt.key, want, quoteText(v.dump()));
  };
  switch (e.opt.kind) {
    case ConfigKind::Int:
    case ConfigKind::Float:
    case ConfigKind::Seed:
      if (!v.is_number()) return wrong("a number");
      // Integers are printed from their 64-bit form, not through double, which would round seeds
      // above 2^53. Signs and fractions survive into the text, so -1 or 1.5 for a seed is then
      // refused by parseSeed, and 1.5 for an Int by parseNumber's whole-number test.
      text = v.is_number_unsigned()  ? std::to_string(v.get<uint64_t>())
             : v.is_number_integer() ? std::to_string(v.get<int64_t>())
                                     : fmt::format("{}", v.get<double>());
      return {};
    case ConfigKind::Bool:
      if (!v.is_boolean()) return wrong("true or false");
      text = v.get<bool>() ? "true" : "false";
      return {};
    default:
      if (!v.is_string()) return wrong("a string");
      text = v.get<std::string>();
      return {};
  }
}

// A function-local static is constructed on first use, so other static initialisers may ask for
// the configuration early. Nothing here locks it.
GameConfig& current() {
  static GameConfig c;
  return c;
}

std::filesystem::path& currentPath() {
  static std::filesystem::path p;
  return p;
}

}  // namespace

const GameConfig& gameConfig() { return current(); }
// Assigns into the same object, so a reference obtained earlier from gameConfig() shows the new
// values.
void setGameConfig(const GameConfig& c) { current() = c; }
const std::filesystem::path& configFilePath() { return currentPath(); }
void setConfigFilePath(const std::filesystem::path& p) { currentPath() = p; }

const std::vector<ConfigOption>& configOptions() {
  // Copied from the table once; the string_views inside point at string literals and stay valid
  // for the whole run.
  static const std::vector<ConfigOption> list = [] {
    std::vector<ConfigOption> l;
    for (const Entry& e : entries()) l.push_back(e.opt);
    return l;
  }();
  return list;
}

std::string quoteText(std::string_view text, size_t max) {
  std::string s = "'";
  for (size_t i = 0; i < text.size() && i < max; ++i) {
    // Unsigned, so bytes from 128 up do not compare as below 32; they pass through unchanged.
    // `max` counts bytes of the input, not the quotes or the dots: 41 characters with the default
    // limit give the first 40 and "...".
    const auto ch = static_cast<unsigned char>(text[i]);
    s += ch < 32 || ch == 127 ? '?' : static_cast<char>(ch);
  }
  if (text.size() > max) s += "...";
  return s + "'";
}

std::string parseNumber(std::string_view text, double min, double max, bool whole, double& out) {
  const auto fail = [&] {
    return fmt::format("expected {} in {}..{}, got {}", whole ? "a whole number" : "a number",
                       rangeText(min), rangeText(max), quoteText(text));
  };
  // from_chars takes no leading '+' or spaces and never throws on 1e999.
  double v = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, v);
  // from_chars stops at the first character it cannot use, so ptr must reach the end or "5px"
  // would pass as 5. It also accepts "inf" and "nan", which the isfinite test turns away.
  if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(v)) return fail();
  // Tests the value, not the spelling: "1280.0" counts as whole, "1280.5" does not.
  if (whole && v != std::floor(v)) return fail();
  if (v < min || v > max) return fail();
  out = v;
  return {};
}

// Kept apart from parseNumber because a double cannot hold every 64-bit integer. The unsigned
// from_chars takes no minus sign and reports overflow as an error instead of wrapping round.
std::string parseSeed(std::string_view text, uint64_t& out) {
  uint64_t v = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, v);
  if (text.empty() || ec != std::errc() || ptr != end)
    return fmt::format("expected a whole number in 0..18446744073709551615, got {}", quoteText(text));
  out = v;
  return {};
}

std::string setConfigValue(GameConfig& c, std::string_view key, std::string_view text) {
  const Entry* e = find(key);
  if (!e) return fmt::format("unknown option {}", quoteText(key));
  GameConfig copy = c;
  std::string err = setFromText(copy, *e, text);
  if (err.empty()) c = copy;
  return err;
}

std::string configValueText(const GameConfig& c, std::string_view key) {
  const Entry* e = find(key);
  // An unknown key gives the same empty text as a string option that is empty.
  if (!e) return {};
  return std::visit(
      [&](auto m) -> std::string {
        // `v` is a const reference, so the type is decayed before the comparisons below; without
        // that, neither bool nor string would match.
        const auto& v = c.*m;
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, bool>)
          return v ? "true" : "false";
        else if constexpr (std::is_same_v<T, std::string>)
          return v;
        else
          return fmt::format("{}", v);
      },
      e->member);
}

std::string loadConfigFile(const std::filesystem::path& file, GameConfig& c) {
  const std::string name = file.filename().string();
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return {};
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) return fmt::format("{}: cannot be read ({})", name, ec.message());
  if (size > kMaxConfigBytes) return fmt::format("{}: larger than {} bytes", name, kMaxConfigBytes);
  std::ifstream in(file, std::ios::binary);
  if (!in) return fmt::format("{}: cannot be read", name);
  std::stringstream ss;
  ss << in.rdbuf();
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(ss.str());
  } catch (const nlohmann::json::exception& e) {
    // The reader's own text names the byte; keep only its first line.
    std::string what = e.what();
    // When there is no newline, find returns npos and the minimum falls back to 120 characters.
    return fmt::format("{}: not valid JSON ({})", name, what.substr(0, std::min<size_t>(what.find('\n'), 120)));
  }
  if (!doc.is_object()) return fmt::format("{}: expected an object of options, e.g. {{\"pad.deadZone\": 0.2}}", name);
  // Values collect in `next`, so a file whose first option is good and second is bad changes
  // nothing. nlohmann::json keeps object keys sorted, so the error reported is the first in key
  // order, not in file order.
  GameConfig next = c;
  for (const auto& [key, value] : doc.items()) {
    const Entry* e = find(key);
    if (!e) return fmt::format("{}: unknown option {}", name, quoteText(key));
    std::string text;
    std::string err = jsonAsText(*e, value, text);
    if (err.empty()) err = setFromText(next, *e, text);
    if (!err.empty()) return fmt::format("{}: {}", name, err);
  }
  c = next;
  return {};
}

std::string applyConfigEnvironment(GameConfig& c) {
  GameConfig next = c;
  for (const Entry& e : entries()) {
    if (e.opt.env.empty()) continue;
    // getenv needs a terminated string, which a string_view does not promise, hence the temporary
    // std::string.
    const char* v = std::getenv(std::string(e.opt.env).c_str());
    if (!v || !*v) continue;
    if (std::string err = setFromText(next, e, v); !err.empty()) return fmt::format("{}: {}", e.opt.env, err);
  }
  c = next;
  return {};
}

std::string saveConfigFile(const std::filesystem::path& file, const GameConfig& c) {
  // ordered_json keeps insertion order, so the saved file follows the table. Options still at
  // their defaults are written too, and from then on the file's values override the built-in ones.
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  for (const Entry& e : entries())
    std::visit([&](auto m) { doc[std::string(e.opt.key)] = c.*m; }, e.member);
  // The temporary file sits beside the target, e.g. config.json.tmp, so the rename stays within
  // one directory.
  const std::filesystem::path tmp = file.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << doc.dump(2) << "\n";
    // Flushing before the test brings a late write error, such as a full disk, into the stream's
    // state, so a partial file never replaces the old one. The enclosing block then closes the
    // stream before the rename.
    out.flush();
    if (!out) return fmt::format("{} cannot be written", tmp.string());
  }
  std::error_code ec;
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    return fmt::format("{} cannot be replaced ({})", file.string(), ec.message());
  }
  return {};
}

}  // namespace cb
