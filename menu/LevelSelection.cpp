/*
 * Turns the saved unlock and selection keys into button looks, records the player's choice and
 * starts the matching level scene. Each time the panel is enabled it shows one mode's list and
 * rebuilds the looks; SelectLevel then moves the selected look and writes the index to both the
 * saved keys and GameManager. LoadLevel passes no index on: LoadScene reads the mode and both
 * indexes from GameManager, so whatever build or SelectLevel last stored there counts.
 */
#include "menu/LevelSelection.h"

#include "menu/MenuAds.h"
#include "menu/MenuHelpers.h"
#include "menu/UiController.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Describe.h"
#include "platform/ui/Text.h"
#include "platform/core/SceneManager.h"
#include "platform/store/Prefs.h"
#include "session/GameManager.h"
#include "session/SavedKeys.h"
#include "session/Scenes.h"

namespace cb {

using menus::setActive;

void Level::UnlockedLevel() {
  setActive(LevelLocked_, false);
  setActive(LevelUnlocked_, true);
  setActive(LevelSelected_, false);
}

void Level::SelectedLevel() {
  setActive(LevelLocked_, false);
  setActive(LevelUnlocked_, false);
  setActive(LevelSelected_, true);
}

// Clears only the selected mark and leaves the locked and unlocked looks alone, so it can run on a
// level that must go on looking locked.
void Level::UnSelectedLevel() { setActive(LevelSelected_, false); }

void Level::describe(TypeBuilder<Level>& d) {
  d.field("LevelNo_", &Level::LevelNo_, "number label");
  d.field("LevelLocked_", &Level::LevelLocked_, "locked look");
  d.field("LevelUnlocked_", &Level::LevelUnlocked_, "unlocked look");
  d.field("LevelSelected_", &Level::LevelSelected_, "selected look");
}

// Returns null for an index outside the list. The pointer goes into the vector, so it is good only
// until the list changes size.
Level* LevelSelection::career(int i) {
  return i >= 0 && i < static_cast<int>(Levels_.size()) ? &Levels_[static_cast<size_t>(i)] : nullptr;
}

Level* LevelSelection::parking(int i) {
  return i >= 0 && i < static_cast<int>(ParkingLevels_.size()) ? &ParkingLevels_[static_cast<size_t>(i)] : nullptr;
}

void LevelSelection::OnEnable() {
  const GameManager& gm = GameManager::Instance();
  setActive(careerList_, !gm.isParkingMode);
  setActive(parkingList_, gm.isParkingMode);
  build();
}

void LevelSelection::build() {
  GameManager& gm = GameManager::Instance();
  if (gm.isParkingMode) {
    const int sel = Prefs::GetInt(keys::SelectedPLevel, 0);
    for (int i = 0; i < static_cast<int>(ParkingLevels_.size()); ++i) {
      // A level whose key is not 1 is skipped and keeps the looks it already has, so its locked
      // look must come from the scene.
      if (Prefs::GetInt(keys::PLevel(i), 0) != 1) continue;
      Level& l = ParkingLevels_[static_cast<size_t>(i)];
      // Levels from index 5 up do not get the unlocked look here, even with a saved key of 1, and
      // gm.PLevel is not taken from them.
      if (i >= kParkingShown) {
        l.UnSelectedLevel();
        continue;
      }
      l.UnlockedLevel();
      if (sel == i) {
        l.SelectedLevel();
        gm.PLevel = sel;
      }
    }
  } else if (gm.isClassicMode) {
    const int sel = Prefs::GetInt(keys::SelectedLevel, 0);
    for (int i = 0; i < static_cast<int>(Levels_.size()); ++i) {
      if (Prefs::GetInt(keys::Level(i), 0) != 1) continue;
      Level& l = Levels_[static_cast<size_t>(i)];
      l.UnlockedLevel();
      if (sel == i) {
        l.SelectedLevel();
        gm.CLevel = sel;
      } else {
        l.UnSelectedLevel();
      }
    }
  }
}

void LevelSelection::SelectLevel(int level) {
  GameManager& gm = GameManager::Instance();
  auto click = [this] {
    if (UiController* ui = uiControl.get()) ui->PlayBtnSound();
  };
  // Has to run before the stored index is overwritten, because it is given the level that index
  // still points to. Tapping the selected level again resets it and then selects it once more.
  auto resetPrev = [](Level* prev) {
    if (!prev) return;
    prev->UnSelectedLevel();
    prev->UnlockedLevel();
  };
  if (gm.isClassicMode) {
    if (level != 0 && Prefs::GetInt(keys::Level(level), 0) != 1) return;  // locked: no sound
    resetPrev(career(gm.CLevel));
    click();
    gm.CLevel = level;
    Prefs::SetInt(keys::SelectedLevel, level);
    // Level 0 opens without a saved key; writing the key here lets build, which skips levels
    // lacking it, show the selection next time.
    if (level == 0) Prefs::SetInt(keys::Level(0), 1);
    if (Level* l = career(level)) l->SelectedLevel();
  } else if (gm.isParkingMode) {
    if (level == 0) {
      resetPrev(parking(gm.PLevel));
      click();
      gm.PLevel = 0;
      Prefs::SetInt(keys::SelectedPLevel, 0);
      Prefs::SetInt(keys::PLevel(0), 1);
      if (Level* l = parking(0)) l->SelectedLevel();
    } else if (Prefs::GetInt(keys::PLevel(level), 0) == 1) {
      resetPrev(parking(gm.PLevel));
      click();
      // Clamps to the last shown button: with kParkingShown at 5, a tap on unlocked level 7 stores
      // and highlights 4, while 3 stays 3.
      const int shown = level > kParkingShown - 1 ? kParkingShown - 1 : level;
      gm.PLevel = shown;
      Prefs::SetInt(keys::SelectedPLevel, shown);
      if (Level* l = parking(shown)) l->SelectedLevel();
    }
  }
}

void LevelSelection::LoadLevel() {
  const GameManager& gm = GameManager::Instance();
  // Follows the order in LoadScene, where classic mode wins, so the parking scene is looked for
  // only when it would be loaded.
  if (!gm.isClassicMode && gm.isParkingMode && !UiController::sceneShips(scenes::Parking)) {
    // The parking courses are not in this build: say so instead of loading nothing.
    if (UiController* ui = uiControl.get()) ui->ComingSoon();
    return;
  }
  StartCoroutine(LoadScene());
  setActive(loading_, true);
  GameManager::Instance().isEvent = false;
}

Routine LevelSelection::LoadScene() {
  menus::customEvent("GamePlayStart");
  if (UiController* ui = uiControl.get()) {
    if (ui->bgMusic) ui->bgMusic->Stop();
    if (ui->bgInstruction) ui->bgInstruction->Stop();
  }
  co_await WaitRealtime(0.5f);
  GameManager& gm = GameManager::Instance();
  menus::showAds(AdsType::hideMTopBanner);
  // Both indexes count, so career level 0 with a parking index of 3 still asks for the ad, while 1
  // and 1 does not.
  if (wantsInterstitial(gm.CLevel, gm.PLevel)) menus::showAds(AdsType::intertitial);
  co_await WaitRealtime(0.5f);
  if (gm.isClassicMode)
    SceneManager::LoadScene(scenes::Career);
  else if (gm.isParkingMode)
    SceneManager::LoadScene(scenes::Parking);
}

void LevelSelection::describe(TypeBuilder<LevelSelection>& d) {
  d.field("Levels_", &LevelSelection::Levels_, "career level buttons");
  d.field("ParkingLevels_", &LevelSelection::ParkingLevels_, "parking level buttons");
  d.field("uiControl", &LevelSelection::uiControl, "the menu controller");
  d.field("VRcontrol", &LevelSelection::VRcontrol, "no behaviour");
  d.field("loading_", &LevelSelection::loading_, "loading overlay");
  d.field("careerList_", &LevelSelection::careerList_, "career scroll list");
  d.field("parkingList_", &LevelSelection::parkingList_, "parking scroll list");
  d.method("SelectLevel", &LevelSelection::SelectLevel);
  d.method("LoadLevel", &LevelSelection::LoadLevel);
}

}  // namespace cb
