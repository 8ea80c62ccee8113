// Export and import of the save: what is exported imports back the same; an
// import with an unknown key, an out-of-range value or a malformed file is
// refused with one line and changes nothing.
#include "app/lib/SaveTransfer.h"

#include <gtest/gtest.h>

#include "platform/store/MemoryStore.h"
#include "platform/store/Prefs.h"

namespace {

// Checks that a save survives the trip through text and that a refused import leaves the target
// store as it was. Export takes no store and works on the one installed in Prefs, so this guard
// installs its own for one scope; import is handed its target directly. The destructor body runs
// before the member store is destroyed, so Prefs is never left pointing at a dead store.
struct InstalledStore {
  cb::MemoryStore store;
  InstalledStore() { cb::Prefs::install(&store); }
  ~InstalledStore() { cb::Prefs::install(nullptr); }
};

TEST(SaveTransfer, WhatIsExportedImportsBackTheSame) {
  std::string text;
  {
    // The inner scope ends before the import, so the text is the only link between the two stores.
    InstalledStore a;
    a.store.setInt("Coins", 1700);
    a.store.setInt("Level3", 1);
    a.store.setInt("SelectedBus", 2);
    a.store.setFloat("Sensitivity", 0.75f);
    text = cb::exportSaveText();
  }
  cb::MemoryStore b;
  ASSERT_EQ(cb::importSaveText(text, b), "");
  EXPECT_EQ(b.getInt("Coins"), 1700);
  EXPECT_EQ(b.getInt("Level3"), 1);
  EXPECT_EQ(b.getInt("SelectedBus"), 2);
  EXPECT_FLOAT_EQ(b.getFloat("Sensitivity"), 0.75f);
  // Level4 was never set, so the round trip must not create it, not even with a default value.
  EXPECT_FALSE(b.hasKey("Level4"));
}

TEST(SaveTransfer, AnythingOutsideTheSavedKeyTableIsRefusedAndChangesNothing) {
  struct Case {
    const char* name;
    const char* keys;  // the "keys" object, or a whole file when it starts with '!'
    const char* says;
  };
  const Case cases[] = {
      {"unknown key", R"({"Coins": 5, "Diamonds": 9})", "key \"Diamonds\" is not a key of the game's save"},
      {"negative balance", R"({"Coins": -5})", "key \"Coins\": expected an int 0..2147483647, got -5"},
      {"level past the last", R"({"Level15": 1})", "an index 0..14 after \"Level\""},
      {"unlock flag not 0/1", R"({"Level3": 7})", "key \"Level3\": expected an int 0..1, got 7"},
      {"bus out of range", R"({"SelectedBus": 3})", "expected an int 0..2"},
      {"sensitivity too high", R"({"Sensitivity": 99.5})", "expected a number 0.05..20"},
      {"fraction for an int", R"({"Coins": 1.5})", "expected an int"},
      {"text for a number", R"({"Coins": "lots"})", "expected a number"},
      {"leading zero index", R"({"Level03": 1})", "is not a key"},
      {"not JSON", "!{\"game\": ", "not a save file"},
      {"another game", "!{\"game\": \"other\", \"save\": 1, \"keys\": {}}", "not a save file of this game"},
      {"another version", "!{\"game\": \"citybus\", \"save\": 2, \"keys\": {}}", "another version"},
      {"extra field", "!{\"game\": \"citybus\", \"save\": 1, \"keys\": {}, \"x\": 1}", "unknown field \"x\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cb::MemoryStore store;
    // Known values to compare afterwards: the "unknown key" case also carries a valid Coins of 5,
    // so a balance still at 100 shows that good keys are not written ahead of a bad one.
    store.setInt("Coins", 100);
    store.setInt("Level3", 0);
    // {"Coins": -5} is wrapped into {"game": "citybus", "save": 1, "keys": {"Coins": -5}}, while a
    // '!' entry loses its mark and is passed as it stands.
    const std::string text = c.keys[0] == '!' ? std::string(c.keys + 1)
                                              : std::string(R"({"game": "citybus", "save": 1, "keys": )") + c.keys + "}";
    const std::string why = cb::importSaveText(text, store);
    EXPECT_NE(why.find(c.says), std::string::npos) << why;
    EXPECT_EQ(why.find('\n'), std::string::npos);
    EXPECT_EQ(store.getInt("Coins"), 100) << "nothing was written";
    EXPECT_EQ(store.getInt("Level3"), 0);
  }
}

}  // namespace
