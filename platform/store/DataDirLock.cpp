/*
 * Claims a data folder through a non-blocking flock on a file inside it. The object handed back
 * owns the descriptor, and closing that gives the lock up.
 */
#include "platform/store/DataDirLock.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace cb {

std::unique_ptr<DataDirLock> DataDirLock::acquire(const std::filesystem::path& dir, std::string& why) {
  const std::filesystem::path file = dir / kLockFileName;
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return std::unique_ptr<DataDirLock>(new DataDirLock(-1));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    char pid[32] = {};
    // Reads at most 31 bytes, so the buffer keeps its final zero; a failed or empty read just
    // leaves the process out of the message.
    const ssize_t n = ::pread(fd, pid, sizeof pid - 1, 0);
    std::string holder(pid, n > 0 ? static_cast<size_t>(n) : 0);
    while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' ')) holder.pop_back();
    ::close(fd);
    why = fmt::format("another copy of the game{} is using the data folder {}; close it first, or give this one "
                      "its own with --data-dir",
                      holder.empty() ? "" : " (process " + holder + ")", dir.string());
    return nullptr;
  }
  const std::string me = std::to_string(::getpid()) + "\n";
  // Emptied only once the lock is held, so a refused copy can't wipe the holder's pid. Without
  // this, "99" written over "12345" would leave "45" behind it.
  if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, me.data(), me.size(), 0) < 0) {
    // the pid is only for the message; the lock is what counts
  }
  return std::unique_ptr<DataDirLock>(new DataDirLock(fd));
}

DataDirLock::~DataDirLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace cb
