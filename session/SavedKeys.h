#pragma once
// Every key of the saved settings, with its type and default. A key with an
// index is the prefix followed by the decimal index, no padding ("Level3").
// Reads always pass the default listed here.
#include <optional>
#include <string>
#include <vector>

namespace cb::keys {

inline constexpr const char* Coins = "Coins";
inline constexpr const char* SelectedLevel = "SelectedLevel";
inline constexpr const char* SelectedPLevel = "SelectedPLevel";
inline constexpr const char* Controls = "controls";
inline constexpr const char* Sensitivity = "Sensitivity";  ///< the only float key
inline constexpr const char* CControl = "cControl";
inline constexpr const char* CMode = "CMode";
inline constexpr const char* Music = "music";  ///< 0 on, 1 off
inline constexpr const char* Sound = "sound";  ///< 0 on, 1 off
inline constexpr const char* SelectedBus = "SelectedBus";
inline constexpr const char* SelectedColor = "SelectedColor";
inline constexpr const char* SelectedTyre = "SelectedTyre";
inline constexpr const char* SelectedSteering = "SelectedSteering";
inline constexpr const char* SelectedSticker = "SelectedSticker";
inline constexpr const char* SelectedHorn = "SelectedHorn";
inline constexpr const char* Week = "week";
inline constexpr const char* Tutorial = "tutorial";
inline constexpr const char* Screens = "Screens";

inline constexpr float kSensitivityDefault = 1.0f;
/// What a tilt sensitivity can mean; a saved value outside reads as the default.
inline constexpr float kSensitivityMin = 0.05f;
inline constexpr float kSensitivityMax = 20.f;

/// Reads of the save checked against what the values mean (a damaged or
/// hand-edited file must not reach the game as a negative balance or a NaN
/// sensitivity). A value that fails is logged once and read as its default.
/// "Coins": never negative.
int ReadCoins();
/// "Sensitivity": finite and within kSensitivityMin..kSensitivityMax.
float ReadSensitivity();
/// `balance` + `delta` held to 0..INT_MAX: a reward near the 32-bit limit
/// saturates instead of wrapping to a negative balance.
int SaturatedCoins(long long balance, long long delta);

/// Indexed keys: "Level"+n career level n unlocked, "PLevel"+n parking level
/// n unlocked, "bus"+n bus owned, part kinds "color"/"tyre"/"steering"/
/// "sticker"/"horn"+n owned, "day"+n (0 Monday .. 6 Sunday) claimed.
std::string Level(int n);
std::string PLevel(int n);
std::string Bus(int n);
std::string Part(const std::string& kind, int n);
std::string Day(int n);

enum class KeyType { Int, Float };

struct KeyInfo {
  std::string name;  ///< full key, or the prefix of an indexed key
  bool indexed = false;
  KeyType type = KeyType::Int;
  float defaultValue = 0.f;
};

/// What a value of `key` may be, for a save brought in from outside (an
/// imported file): empty when `value` (a float when `isFloat`) is one the
/// game could have written there, else what is allowed ("an int 0..14").
/// Unknown keys, indexes past what the game has and the wrong type are refused.
std::string checkValue(const std::string& key, double value, bool isFloat);

/// The whole table, one row per key or key prefix.
const std::vector<KeyInfo>& table();
/// The row a concrete key belongs to ("Level12" -> the "Level" row), if any.
std::optional<KeyInfo> lookup(const std::string& key);

}  // namespace cb::keys
