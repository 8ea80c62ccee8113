#pragma once

#include <string>

namespace cb {

// The game's saved settings: coins, unlocked levels, control sensitivity and
// the like. Every value is a 32-bit int or a float under a case-sensitive
// ASCII key ("Coins", "Level3", "Sensitivity").
//
// A key has the type it was last written with. Reading it as the other type
// gives the caller's default, the way player-preference stores on phones
// behave; hasKey() is true whichever type the key holds.
class SettingsStore {
public:
  virtual ~SettingsStore();

  virtual int getInt(const std::string& key, int def = 0) = 0;
  virtual void setInt(const std::string& key, int value) = 0;
  virtual float getFloat(const std::string& key, float def = 0.f) = 0;
  virtual void setFloat(const std::string& key, float value) = 0;
  virtual bool hasKey(const std::string& key) = 0;
};

}  // namespace cb
