/*
 * Moves the save between the installed store and a JSON text. Export lists the store with
 * saveSnapshot() and replaces the target file by a rename. Import checks each entry into a list
 * first and writes that list in one batch afterwards, so a refused text leaves the store as it
 * was. The file functions wrap the text functions, and an empty string means success while other
 * text is the reason for failure.
 */
#include "app/lib/SaveTransfer.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "app/lib/ReplaySave.h"
#include "platform/core/AssetPath.h"
#include "platform/store/Prefs.h"
#include "platform/store/SqliteStore.h"
#include "session/SavedKeys.h"

namespace cb {
namespace {
constexpr size_t kMaxFileBytes = 1u << 20;
constexpr size_t kMaxKeys = 4096;
}  // namespace

std::string exportSaveText() {
  nlohmann::ordered_json keys = nlohmann::ordered_json::object();
  for (const SavedValue& v : saveSnapshot()) {
    if (v.isFloat)
      keys[v.key] = v.f;
    else
      keys[v.key] = v.i;
  }
  nlohmann::ordered_json doc = {{"game", "citybus"}, {"save", 1}, {"keys", keys}};
  return doc.dump(1) + "\n";
}

std::string exportSave(const std::filesystem::path& file) {
  const std::string text = exportSaveText();
  std::error_code ec;
  // Written beside and renamed over: only ever onto a plain file (never a link or a device).
  if (const auto st = std::filesystem::symlink_status(file, ec);
      std::filesystem::exists(st) && !std::filesystem::is_regular_file(st))
    return "is not a plain file";
  // The suffix goes after the whole name (save.json becomes save.json.part), which keeps the
  // temporary file in the target's folder, where a rename can replace the target without copying.
  // If the write fails, the old file is still whole.
  std::filesystem::path tmp = file;
  tmp += ".part";
  std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  // Tested after close(), so an error while the last buffered bytes are flushed counts as a
  // failure too.
  if (!out) {
    std::filesystem::remove(tmp, ec);
    return "cannot be written";
  }
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    return fmt::format("cannot be written ({})", ec.message());
  }
  return {};
}

std::string importSaveText(const std::string& text, SettingsStore& store) {
  // The false argument turns exceptions off: a syntax error comes back as a discarded value,
  // tested next.
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return "not a save file (not a JSON object)";
  for (const auto& [name, value] : doc.items())
    if (name != "game" && name != "save" && name != "keys")
      return fmt::format("not a save file: unknown field \"{}\"", clipText(name, 40));
  // The null default makes a missing field fail the comparison like a wrong one.
  if (doc.value("game", nlohmann::json()) != "citybus") return "not a save file of this game (\"game\" is not \"citybus\")";
  if (!doc.contains("save") || doc["save"] != 1) return "a save file of another version (\"save\" is not 1)";
  const auto keys = doc.find("keys");
  if (keys == doc.end() || !keys->is_object()) return "not a save file: \"keys\" is not an object";
  if (keys->size() > kMaxKeys) return fmt::format("more than {} keys", kMaxKeys);
  std::vector<SavedValue> values;
  for (const auto& [key, value] : keys->items()) {
    const std::string shown = clipText(key, 40);
    if (!value.is_number())
      return fmt::format("key \"{}\": expected a number, got {}", shown, clipText(value.dump(), 40));
    const bool isFloat = value.is_number_float();
    const double v = value.get<double>();
    // An empty answer means the value is accepted; other text says what was expected. One exact
    // wording stands for an unknown key, so the string compared here has to match what checkValue
    // returns.
    if (std::string allowed = keys::checkValue(key, v, isFloat); !allowed.empty())
      return allowed == "not a key of the game's save"
                 ? fmt::format("key \"{}\" is not a key of the game's save", shown)
                 : fmt::format("key \"{}\": expected {}, got {}", shown, allowed, clipText(value.dump(), 40));
    SavedValue s;
    s.key = key;
    // The type comes from the key table, not from how the number was written. lookup() is used
    // without a null test because unknown keys were turned away just above.
    s.isFloat = keys::lookup(key)->type == keys::KeyType::Float;
    if (s.isFloat)
      s.f = static_cast<float>(v);
    else
      s.i = static_cast<int>(v);
    values.push_back(std::move(s));
  }
  store.beginBatch();
  for (const SavedValue& s : values) {
    if (s.isFloat)
      store.setFloat(s.key, s.f);
    else
      store.setInt(s.key, s.i);
  }
  store.commitBatch();
  return {};
}

std::string importSave(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return "no such file";
  // When the size cannot be read, file_size returns the largest value of its type, so that case is
  // refused here as well.
  if (std::filesystem::file_size(file, ec) > kMaxFileBytes) return "larger than 1 MB: not a save file";
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  SettingsStore* store = Prefs::installed();
  if (!store) return "no save to import into";
  // The save as it was stays among the backups.
  if (auto* sq = dynamic_cast<SqliteStore*>(store))
    if (std::string why = sq->backUp(); !why.empty()) return "the save as it is could not be backed up first: " + why;
  return importSaveText(text.str(), *store);
}

void backUpSave() {
  auto* sq = dynamic_cast<SqliteStore*>(Prefs::installed());
  if (!sq) return;
  if (std::string why = sq->backUp(); !why.empty()) spdlog::warn("saved settings: {}", why);
}

}  // namespace cb
