#pragma once

#include <string>

#include "platform/store/SettingsStore.h"

namespace cb {

// What gameplay code calls to read and save settings: Prefs::GetInt("Coins").
//
// The calls go to the one installed store. Prefs does not own it: whoever
// installs a store keeps it alive until it installs another or nullptr. With
// nothing installed (tests, tools) the calls go to a process-wide in-memory
// store, so they always work and nothing reaches the disk.
class Prefs {
public:
  // nullptr goes back to the process-wide in-memory store.
  static void install(SettingsStore* store);
  // The store the calls go to now; never null.
  static SettingsStore* installed();

  static int GetInt(const std::string& key, int def = 0);
  static void SetInt(const std::string& key, int value);
  static float GetFloat(const std::string& key, float def = 0.f);
  static void SetFloat(const std::string& key, float value);
  static bool HasKey(const std::string& key);

  // One multi-key change, saved all at once or not at all (a crash between
  // its sets keeps none of them):
  //   { Prefs::Batch b; Prefs::SetInt("Level3", 1); Prefs::SetInt("Coins", c); }
  class Batch {
  public:
    Batch();
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

  private:
    SettingsStore* store_;
  };
};

}  // namespace cb
