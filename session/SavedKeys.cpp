#include "session/SavedKeys.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>

#include "platform/store/Prefs.h"

namespace cb::keys {

int ReadCoins() {
  const int c = Prefs::GetInt(Coins, 0);
  if (c >= 0) return c;
  spdlog::warn("saved settings: \"{}\" = {} cannot be a balance; reading it as 0", Coins, c);
  return 0;
}

float ReadSensitivity() {
  const float s = Prefs::GetFloat(Sensitivity, kSensitivityDefault);
  if (std::isfinite(s) && s >= kSensitivityMin && s <= kSensitivityMax) return s;
  spdlog::warn("saved settings: \"{}\" = {} is not a sensitivity ({}..{}); reading it as {}", Sensitivity, s,
               kSensitivityMin, kSensitivityMax, kSensitivityDefault);
  return kSensitivityDefault;
}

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

std::optional<KeyInfo> lookup(const std::string& key) {
  for (const KeyInfo& k : table()) {
    if (!k.indexed) {
      if (key == k.name) return k;
      continue;
    }
    if (key.size() <= k.name.size() || key.compare(0, k.name.size(), k.name) != 0) continue;
    const std::string digits = key.substr(k.name.size());
    bool ok = !digits.empty() && (digits == "0" || digits[0] != '0');
    for (char c : digits) ok = ok && std::isdigit(static_cast<unsigned char>(c));
    if (ok) return k;
  }
  return std::nullopt;
}

}  // namespace cb::keys
