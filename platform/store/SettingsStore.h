#pragma once

#include <cstddef>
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

  // A multi-key change (a level's unlock, selection and reward; a purchase's
  // price and item) is one batch: every set between beginBatch() and the
  // matching commitBatch() reaches the disk in one transaction, so a crash
  // keeps all of it or none. Batches nest; the outermost commit writes.
  // Reads inside a batch see its changes. Stores without a disk ignore them.
  virtual void beginBatch() {}
  virtual void commitBatch() {}
  // Changes the game made that are not on disk (yet); 0 when all is saved or
  // the store has no disk.
  virtual std::size_t pendingChanges() { return 0; }
  // Tries once more to save the pending changes, without waiting for a lock.
  virtual void retryPending() {}
};

}  // namespace cb
