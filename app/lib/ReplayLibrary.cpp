/*
 * Files each replay under a number that follows on from those on disk, copies a completed run over
 * its level's best if it is faster, then deletes the lowest numbers. The folder listing is the
 * only state and is read again on each call, so nothing is carried between runs.
 */
#include "app/lib/ReplayLibrary.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <system_error>
#include <vector>

namespace cb {
namespace {

constexpr const char* kExtension = ".cbreplay";

/// The number of a numbered replay's file name, or -1.
long numberOf(const std::filesystem::path& p) {
  // "000042-career-03-completed.cbreplay" gives 42; "best-career-03.cbreplay" fails at its first
  // letter and gives -1, which keeps best files out of the pruning.
  const std::string name = p.filename().string();
  if (p.extension() != kExtension || name.size() < 7) return -1;
  long n = 0;
  for (size_t i = 0; i < 6; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return -1;
    n = n * 10 + (name[i] - '0');
  }
  return name[6] == '-' ? n : -1;
}

std::vector<std::pair<long, std::filesystem::path>> numbered(const std::filesystem::path& folder) {
  std::vector<std::pair<long, std::filesystem::path>> out;
  // Through the error_code overloads, a folder that cannot be opened gives an empty list instead
  // of an exception.
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec))
    if (const long n = numberOf(it->path()); n >= 0 && it->is_regular_file(ec)) out.emplace_back(n, it->path());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

std::filesystem::path replayFolder(const std::filesystem::path& dataDir) { return dataDir / "replays"; }

std::filesystem::path bestReplayPath(const std::filesystem::path& folder, ReplayMode mode, int level) {
  return folder / fmt::format("best-{}-{:02}{}", modeName(mode), level, kExtension);
}

std::optional<std::filesystem::path> fileReplay(const std::filesystem::path& folder, const Replay& r,
                                                std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    error = fmt::format("{} cannot be made ({})", folder.string(), ec.message());
    return std::nullopt;
  }
  auto files = numbered(folder);
  const long next = files.empty() ? 1 : (files.back().first + 1) % 1000000;
  const auto path =
      folder / fmt::format("{:06}-{}-{:02}-{}{}", next, modeName(r.mode), r.level, resultName(r.result), kExtension);
  if (error = writeReplay(path, r); !error.empty()) return std::nullopt;
  files.emplace_back(next, path);
  if (r.result == ReplayResult::Completed) {
    // A missing or unreadable best counts as beaten; an equal time does not, so the earlier of two
    // equal runs stays.
    const auto best = bestReplayPath(folder, r.mode, r.level);
    std::string why;
    const auto kept = readReplay(best, why);
    // A best from another build cannot be played as a ghost any more: replaced.
    if (!kept || kept->build != r.build || kept->result != ReplayResult::Completed || r.seconds < kept->seconds)
      if (std::string e = writeReplay(best, r); !e.empty()) error = e;
  }
  std::sort(files.begin(), files.end());
  // With 20 files on disk the new one makes 21, and the lowest number goes. The entry is erased
  // even if the removal fails, so the loop ends.
  while (files.size() > static_cast<size_t>(kKeptReplays)) {
    std::filesystem::remove(files.front().second, ec);
    files.erase(files.begin());
  }
  return path;
}

}  // namespace cb
