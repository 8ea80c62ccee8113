#pragma once
// The level HUD as its prefab (assets/prefabs/level/hud.json, with the panels
// of level/panels/) lays it out. A level scene places the prefab at its top
// level as "HUD"; the paths below are the prefab's own, from its root, so
// whoever looks for a HUD object (the autopilot, tests) follows the prefab,
// not a particular scene.
#include <array>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace cb::level_hud {

/// The name the level scenes give the HUD prefab's instance.
inline constexpr const char* kRoot = "HUD";

inline constexpr const char* Instructions = "Instructions";
inline constexpr const char* InstructionOk = "Instructions/Box/Ok";
inline constexpr const char* Controls = "Controls";
inline constexpr const char* EngineButton = "Controls/EngineButton";
inline constexpr const char* EngineWaiting = "Controls/EngineButton/EngineOnOff/Waiting";
inline constexpr const char* EngineStarting = "Controls/EngineButton/EngineOnOff/Starting";
inline constexpr const char* DriveGear = "Controls/GearD";
inline constexpr const char* LevelComplete = "LevelComplete";
inline constexpr const char* Next = "LevelComplete/Box/Next";
inline constexpr const char* CompleteMenu = "LevelComplete/Box/Menu";
inline constexpr const char* CompleteCoins = "LevelComplete/Box/Coins";
inline constexpr const char* LevelFailed = "LevelFailed";
inline constexpr const char* Restart = "LevelFailed/Box/Restart";
inline constexpr const char* GameComplete = "GameComplete";
inline constexpr const char* GameCompleteCoins = "GameComplete/Box/Coins";
inline constexpr const char* Deduction = "Deduction";
inline constexpr const char* Loading = "Loading";

/// Every path above (a test checks each against the prefab).
inline constexpr std::array kAll = {Instructions, InstructionOk, Controls,     EngineButton, EngineWaiting,
                                    EngineStarting, DriveGear,   LevelComplete, Next,         CompleteMenu, CompleteCoins,
                                    LevelFailed,  Restart,       GameComplete,  GameCompleteCoins, Deduction,
                                    Loading};

/// The running scene's path of a HUD object ("HUD/LevelComplete/Box/Next").
inline std::string path(const char* inPrefab) { return std::string(kRoot) + "/" + inPrefab; }

/// The HUD object at `inPrefab` if it is active in the running scene, else
/// null: GameObject::Find(path(inPrefab)), without making the path.
inline GameObject* find(const char* inPrefab) {
  for (const auto& r : Engine::get().roots()) {
    if (r->name != kRoot || !r->activeInHierarchy()) continue;
    GameObject* g = r->findChild(inPrefab);
    if (g && g->activeInHierarchy()) return g;
  }
  return nullptr;
}

}  // namespace cb::level_hud
