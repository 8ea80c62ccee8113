#pragma once
// One copy of the game per data folder. Two copies on one folder would each
// keep the save in memory and overwrite the other's coins with their own, so
// the second copy is refused: the first holds an exclusive lock on
// "<data folder>/citybus.lock" (released by the system when it exits, however
// it exits, so a crash never leaves a stale lock behind).
#include <filesystem>
#include <memory>
#include <string>

namespace cb {

inline constexpr const char* kLockFileName = "citybus.lock";

class DataDirLock {
public:
  /// Takes the folder's lock. Returns null with the reason in `why` when
  /// another copy holds it. A folder where no lock file can be made (read
  /// only) gives a lock that holds nothing: nothing can be written there.
  static std::unique_ptr<DataDirLock> acquire(const std::filesystem::path& dir, std::string& why);
  ~DataDirLock();
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;

private:
  explicit DataDirLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace cb
