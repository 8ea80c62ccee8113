#pragma once
// Logging goes through spdlog's default logger. The app points it at stderr
// and a file in the data directory; tests add a capturing sink.
#include <spdlog/spdlog.h>

#include <filesystem>
#include <string>
#include <vector>

namespace cb {

/// Sets up the default logger: stderr (warnings and up unless `verbose`) and,
/// when `file` is given, a log file with everything. An existing `file` (the
/// previous run's) is kept as "<file>.1". Warnings and errors are flushed at
/// once, so a crash right after one still has it in the file.
void setupLogging(const std::filesystem::path& file, bool verbose);

/// Collects every log line while it lives (tests).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  std::vector<std::string> lines() const;
  bool contains(const std::string& text) const;

 private:
  std::shared_ptr<spdlog::sinks::sink> sink_;
};

}  // namespace cb
