#pragma once
// Names of the game's scenes; the build list (assets/scenes/build.json)
// orders them: the splash at index 0, "menu" at 1.
namespace cb::scenes {

inline constexpr const char* Splash = "splash";
inline constexpr const char* Menu = "menu";
inline constexpr const char* Career = "Environment";
inline constexpr const char* Parking = "BusParkingMode";
inline constexpr const char* Event = "BusGamePlayEvent";
inline constexpr int kFirstAfterSplash = 1;

}  // namespace cb::scenes
