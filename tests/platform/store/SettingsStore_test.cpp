// The rules every settings store keeps, checked on each backend: in memory,
// on disk, and on disk after the game was closed and started again.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/store/MemoryStore.h"
#include "platform/store/SqliteStore.h"
#include "StoreTestSupport.h"

namespace cb::test {
namespace {

// SqliteReopened differs from Sqlite only in closing and opening the file again between the writes
// and the reads.
enum class Backend { Memory, Sqlite, SqliteReopened };

std::string backendName(Backend b) {
  switch (b) {
    case Backend::Memory: return "Memory";
    case Backend::Sqlite: return "Sqlite";
    case Backend::SqliteReopened: return "SqliteReopened";
  }
  return "?";
}

// isFloat picks the setter and which of i and f counts; the other is left at zero.
struct Write {
  std::string key;
  bool isFloat;
  int i;
  float f;
};
Write setI(std::string key, int v) { return {std::move(key), false, v, 0.f}; }
Write setF(std::string key, float v) { return {std::move(key), true, 0, v}; }

// What reading `key` must give: getInt(key, intDef), getFloat(key, floatDef),
// then hasKey(key). The reads come before hasKey, so a read that wrongly
// creates the key shows up as hasKey == true.
struct Read {
  std::string key;
  int intDef, wantInt;
  float floatDef, wantFloat;
  bool has;
};
// The float read must hand back its own default, as the key holds an int. When the wanted int is
// itself -1, as for "MinusOne", it equals the default and only hasKey shows that the key was
// found.
Read readInt(std::string key, int want) { return {std::move(key), -1, want, -1.5f, -1.5f, true}; }
// The int read must give -7: a stored 0.35 is not converted to 0.
Read readFloat(std::string key, float want) { return {std::move(key), -7, -7, -1.5f, want, true}; }
Read readMissing(std::string key) { return {std::move(key), 42, 42, 2.5f, 2.5f, false}; }

struct Case {
  std::string name;
  std::vector<Write> writes;
  std::vector<Read> reads;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of dumping
// the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

constexpr float kInf = std::numeric_limits<float>::infinity();

// Each case starts from an empty store and applies its writes in order. A key holds one value of
// one type, so a later write replaces both: Level3 as int 1, then float 2.5, reads as 2.5 and no
// longer as an int. A refused write leaves the earlier value: "Kept" gets 2, then infinity, and
// still reads 2. "50%xoff" must be missing because SQL pattern matching would take it for
// "50%_off".
const std::vector<Case> kCases = {
    {"IntReadsBackFloatReadGivesDefault", {setI("Coins", 250)}, {readInt("Coins", 250)}},
    {"FloatReadsBackIntReadGivesDefault",
     {setF("Sensitivity", 0.35f)},
     {readFloat("Sensitivity", 0.35f)}},
    {"MissingKeyGivesDefaults", {setI("Coins", 1)}, {readMissing("Level3"), readMissing("")}},
    {"FloatOverIntTakesFloatType",
     {setI("Level3", 1), setF("Level3", 2.5f)},
     {readFloat("Level3", 2.5f)}},
    {"IntOverFloatTakesIntType",
     {setF("Volume", 0.8f), setI("Volume", 3)},
     {readInt("Volume", 3)}},
    {"LastWriteWins",
     {setI("Coins", 1), setI("Coins", 2), setF("Speed", 1.f), setF("Speed", 9.5f)},
     {readInt("Coins", 2), readFloat("Speed", 9.5f)}},
    {"KeysAreCaseSensitive",
     {setI("coins", 1), setI("Coins", 2), setI("COINS", 3)},
     {readInt("coins", 1), readInt("Coins", 2), readInt("COINS", 3), readMissing("cOins")}},
    {"IntExtremes",
     {setI("Min", std::numeric_limits<int>::min()), setI("Max", std::numeric_limits<int>::max()),
      setI("Zero", 0), setI("MinusOne", -1)},
     {readInt("Min", std::numeric_limits<int>::min()),
      readInt("Max", std::numeric_limits<int>::max()), readInt("Zero", 0),
      readInt("MinusOne", -1)}},
    {"FloatExtremesKeepEveryBit",
     {setF("Max", std::numeric_limits<float>::max()),
      setF("Lowest", std::numeric_limits<float>::lowest()),
      setF("Tiny", std::numeric_limits<float>::denorm_min()), setF("Tenth", 0.1f),
      setF("WholeNumber", 3.f), setF("NegZero", -0.f)},
     {readFloat("Max", std::numeric_limits<float>::max()),
      readFloat("Lowest", std::numeric_limits<float>::lowest()),
      readFloat("Tiny", std::numeric_limits<float>::denorm_min()), readFloat("Tenth", 0.1f),
      readFloat("WholeNumber", 3.f), readFloat("NegZero", -0.f)}},
    // The game never produces them, so a store never keeps them: a NaN
    // sensitivity would make the bus NaN from the first frame.
    {"NonFiniteFloatsAreNeverKept",
     {setF("Inf", kInf), setF("NegInf", -kInf), setF("NaN", std::numeric_limits<float>::quiet_NaN()),
      setF("Kept", 2.f), setF("Kept", kInf)},
     {readMissing("Inf"), readMissing("NegInf"), readMissing("NaN"), readFloat("Kept", 2.f)}},
    {"OddKeysAreJustKeys",
     {setI("", 5), setI("Player's Bus", 6), setI("50%_off", 7),
      setI("x'); DROP TABLE settings; --", 8), setI(std::string(1000, 'k'), 9)},
     {readInt("", 5), readInt("Player's Bus", 6), readInt("50%_off", 7),
      readInt("x'); DROP TABLE settings; --", 8), readInt(std::string(1000, 'k'), 9),
      readMissing("50%xoff"), readMissing("50%")}},
};

// Same value, bit for bit (so -0 differs from 0), or both NaN.
bool sameFloat(float a, float b) {
  // NaN has many bit patterns, so two NaNs could fail the comparison below.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  // With == the zeros 0 and -0 would be equal; their bits differ in the sign.
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

class SettingsStoreContract : public ::testing::TestWithParam<std::tuple<Backend, Case>> {
protected:
  Backend backend() const { return std::get<0>(GetParam()); }
  const Case& testCase() const { return std::get<1>(GetParam()); }

  // Returns void because the ASSERT macros need it. They leave only this function, so callers wrap
  // it in ASSERT_NO_FATAL_FAILURE to stop as well.
  void open() {
    // Closes the old store first; otherwise the new one would be opened while the old still had
    // the same file.
    store_.reset();
    if (backend() == Backend::Memory) {
      store_ = std::make_unique<MemoryStore>();
      return;
    }
    OpenReport report;
    store_ = SqliteStore::open(dir_.path() / "settings.db", &report);
    ASSERT_NE(store_, nullptr) << report.reason;
    // A store alone isn't enough: open() also returns one after setting a bad file aside and
    // starting fresh, and the status tells the two apart.
    ASSERT_EQ(report.status, OpenStatus::Ok) << report.reason;
  }

  // Declared first so it is destroyed last: the store closes its file before the folder and the
  // log capture go.
  TempDir dir_;
  LogCapture log_;
  std::unique_ptr<SettingsStore> store_;
};

TEST_P(SettingsStoreContract, ReadsGiveWhatWasLastWritten) {
  ASSERT_NO_FATAL_FAILURE(open());
  for (const Write& w : testCase().writes) {
    if (w.isFloat) {
      store_->setFloat(w.key, w.f);
    } else {
      store_->setInt(w.key, w.i);
    }
  }
  // Memory must not get here, as a second open() would give it a new, empty store.
  if (backend() == Backend::SqliteReopened) {
    ASSERT_NO_FATAL_FAILURE(open());
  }

  for (const Read& r : testCase().reads) {
    // Cut to 40 characters so the key of 1000 k's doesn't flood a failure message.
    SCOPED_TRACE("key \"" + r.key.substr(0, 40) + "\"");
    EXPECT_EQ(store_->getInt(r.key, r.intDef), r.wantInt);
    float got = store_->getFloat(r.key, r.floatDef);
    EXPECT_TRUE(sameFloat(got, r.wantFloat)) << "got " << got << ", want " << r.wantFloat;
    EXPECT_EQ(store_->hasKey(r.key), r.has);
  }
  // Closed before the log is read, so that warnings from closing count too. The refused infinities
  // and NaN must also pass without a warning or an error.
  store_.reset();
  EXPECT_TRUE(log_.at(spdlog::level::warn).empty());
  EXPECT_TRUE(log_.at(spdlog::level::err).empty());
}

// Three backends times eleven cases make 33 tests.
INSTANTIATE_TEST_SUITE_P(
    AllBackends, SettingsStoreContract,
    ::testing::Combine(::testing::Values(Backend::Memory, Backend::Sqlite, Backend::SqliteReopened),
                       ::testing::ValuesIn(kCases)),
    [](const ::testing::TestParamInfo<SettingsStoreContract::ParamType>& info) {
      // Gives names such as "Sqlite_IntExtremes". GoogleTest needs them unique and made of
      // letters, digits and underscores, so case names must keep to that.
      return backendName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
    });

}  // namespace
}  // namespace cb::test
