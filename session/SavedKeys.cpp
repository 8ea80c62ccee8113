/*
 * Builds, recognises and checks the keys of the saved settings. table() lists the known keys,
 * lookup() matches a concrete key to its row, and checkValue() uses that row to judge a value from
 * outside. The Read functions guard the game's own reads in the same spirit, replacing a bad value
 * with its default. A new key needs a row in table() and, for its range, one in checkValue().
 */
#include "session/SavedKeys.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>

#include "platform/store/Prefs.h"

namespace cb::keys {

// The stored value is not rewritten, so the warning comes again at each read until a valid balance
// is saved.
int ReadCoins() {
  const int c = Prefs::GetInt(Coins, 0);
  if (c >= 0) return c;
  spdlog::warn("saved settings: \"{}\" = {} cannot be a balance; reading it as 0", Coins, c);
  return 0;
}

float ReadSensitivity() {
  const float s = Prefs::GetFloat(Sensitivity, kSensitivityDefault);
  // Both bounds are allowed: 20 passes, while 20.5 or a NaN reads as 1.
  if (std::isfinite(s) && s >= kSensitivityMin && s <= kSensitivityMax) return s;
  spdlog::warn("saved settings: \"{}\" = {} is not a sensitivity ({}..{}); reading it as {}", Sensitivity, s,
               kSensitivityMin, kSensitivityMax, kSensitivityDefault);
  return kSensitivityDefault;
}

// The sum is made in 64 bits before it is clamped: 2147483600 + 100 is held to 2147483647, and 50
// - 80 to 0.
int SaturatedCoins(long long balance, long long delta) {
  return static_cast<int>(std::clamp(balance + delta, 0LL, static_cast<long long>(INT_MAX)));
}

std::string Level(int n) { return "Level" + std::to_string(n); }
std::string PLevel(int n) { return "PLevel" + std::to_string(n); }
std::string Bus(int n) { return "bus" + std::to_string(n); }
std::string Part(const std::string& kind, int n) { return kind + std::to_string(n); }
std::string Day(int n) { return "day" + std::to_string(n); }

const std::vector<KeyInfo>& table() {
  static const std::vector<KeyInfo> t = [] {
    std::vector<KeyInfo> v;
    auto plain = [&](const char* k) { v.push_back({k, false, KeyType::Int, 0.f}); };
    auto indexed = [&](const char* k) { v.push_back({k, true, KeyType::Int, 0.f}); };
    plain(Coins);
    indexed("Level");
    plain(SelectedLevel);
    indexed("PLevel");
    plain(SelectedPLevel);
    plain(Controls);
    v.push_back({Sensitivity, false, KeyType::Float, kSensitivityDefault});
    plain(CControl);
    plain(CMode);
    plain(Music);
    plain(Sound);
    plain(SelectedBus);
    indexed("bus");
    for (const char* kind : {"color", "tyre", "steering", "sticker", "horn"}) indexed(kind);
    for (const char* sel : {SelectedColor, SelectedTyre, SelectedSteering, SelectedSticker,
                            SelectedHorn})
      plain(sel);
    indexed("day");
    plain(Week);
    plain(Tutorial);
    plain(Screens);
    return v;
  }();
  return t;
}

std::string checkValue(const std::string& key, double value, bool isFloat) {
  const std::optional<KeyInfo> k = lookup(key);
  if (!k) return "not a key of the game's save";
  if (k->type == KeyType::Float) {
    if (std::isfinite(value) && value >= kSensitivityMin && value <= kSensitivityMax) return {};
    return fmt::format("a number {}..{}", kSensitivityMin, kSensitivityMax);
  }
  // Indexed keys: the index within what the game has, the value a 0/1 flag.
  struct Family {
    const char* prefix;
    int count;
  };
  // A family's count goes with the upper bound of its selection key below: 15 gives Level0 to
  // Level14 and SelectedLevel 0..14. Change both together.
  static const Family families[] = {{"Level", 15}, {"PLevel", 5}, {"bus", 3}, {"color", 5}, {"tyre", 5},
                                    {"steering", 5}, {"sticker", 5}, {"horn", 5}, {"day", 7}};
  struct Plain {
    const char* name;
    int lo, hi;
  };
  static const Plain plains[] = {{Coins, 0, INT_MAX}, {SelectedLevel, 0, 14}, {SelectedPLevel, 0, 4}, {Controls, 0, 3},
                                 {CControl, 0, 1},    {CMode, 0, 3},          {Music, 0, 1},          {Sound, 0, 1},
                                 {SelectedBus, 0, 2}, {SelectedColor, 0, 4},  {SelectedTyre, 0, 4},   {SelectedSteering, 0, 4},
                                 {SelectedSticker, 0, 4}, {SelectedHorn, 0, 4}, {Week, 0, 53},        {Tutorial, 0, 1},
                                 {Screens, 0, 1000}};
  // Indexed keys keep this 0..1 range. A plain key without a row in plains would be held to it as
  // well.
  int lo = 0, hi = 1;
  if (k->indexed) {
    for (const Family& f : families)
      if (k->name == f.prefix) {
        const std::string digits = key.substr(k->name.size());
        // lookup() has already ensured that these are digits, and the length test runs first so
        // that stoi cannot overflow and throw. "Level14" passes, "Level15" is refused.
        if (digits.size() > 3 || std::stoi(digits) >= f.count)
          return fmt::format("an index 0..{} after \"{}\"", f.count - 1, f.prefix);
      }
  } else {
    for (const Plain& p : plains)
      if (k->name == p.name) lo = p.lo, hi = p.hi;
  }
  // Comparing with floor refuses fractions such as 2.5 and also NaN, which equals nothing.
  if (!isFloat && value == std::floor(value) && value >= lo && value <= hi) return {};
  return fmt::format("an int {}..{}", lo, hi);
}

// Plain rows need an exact match; indexed rows need their prefix and then only digits. "Level12"
// passes over the plain rows, matches "Level" and leaves "12". The index is not limited here;
// checkValue() does that.
std::optional<KeyInfo> lookup(const std::string& key) {
  for (const KeyInfo& k : table()) {
    if (!k.indexed) {
      if (key == k.name) return k;
      continue;
    }
    if (key.size() <= k.name.size() || key.compare(0, k.name.size(), k.name) != 0) continue;
    const std::string digits = key.substr(k.name.size());
    // Leading zeros are refused so that each index has the one spelling the key builders produce:
    // "Level0" is a key, "Level03" is not.
    bool ok = !digits.empty() && (digits == "0" || digits[0] != '0');
    for (char c : digits) ok = ok && std::isdigit(static_cast<unsigned char>(c));
    if (ok) return k;
  }
  return std::nullopt;
}

}  // namespace cb::keys
