/*
 * Sets up the program's default logger with a console and an optional file output, and lets a
 * LogCapture record messages in memory. A capture attaches to whichever logger is the default at
 * that moment, so setupLogging has to run before a capture is created, not during its lifetime.
 */
#include "platform/core/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <algorithm>

namespace cb {

void setupLogging(const std::filesystem::path& file, bool verbose) {
  std::vector<spdlog::sink_ptr> sinks;
  auto err = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
  err->set_level(verbose ? spdlog::level::debug : spdlog::level::warn);
  err->set_pattern("%^%l%$: %v");
  sinks.push_back(err);
  if (!file.empty()) {
    // The previous run's log (perhaps of a crash) stays as citybus.log.1.
    std::error_code ec;
    // With an error code a failed rename does not throw; logging then goes on and truncates the
    // old file.
    if (std::filesystem::exists(file, ec)) std::filesystem::rename(file, file.string() + ".1", ec);
    try {
      auto f = std::make_shared<spdlog::sinks::basic_file_sink_mt>(file.string(), true);
      f->set_level(spdlog::level::debug);
      sinks.push_back(f);
    } catch (const spdlog::spdlog_ex& e) {
      // Sent straight to the console sink because the new logger does not exist yet.
      err->log(spdlog::details::log_msg("citybus", spdlog::level::warn,
                                        std::string("log file unavailable: ") + e.what()));
    }
  }
  auto logger = std::make_shared<spdlog::logger>("citybus", sinks.begin(), sinks.end());
  // The logger filters before its sinks do, so it must let debug through for the file to receive
  // it.
  logger->set_level(spdlog::level::debug);
  logger->flush_on(spdlog::level::warn);
  spdlog::set_default_logger(logger);
}

LogCapture::LogCapture() {
  // Holds the latest 4096 messages; older ones are overwritten.
  auto ring = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(4096);
  ring->set_pattern("%v");
  sink_ = ring;
  auto logger = spdlog::default_logger();
  logger->sinks().push_back(sink_);
  logger->set_level(spdlog::level::debug);
}

LogCapture::~LogCapture() {
  auto& sinks = spdlog::default_logger()->sinks();
  sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
}

std::vector<std::string> LogCapture::lines() const {
  // The cast holds because the constructor stores exactly this sink type.
  return std::static_pointer_cast<spdlog::sinks::ringbuffer_sink_mt>(sink_)->last_formatted();
}

bool LogCapture::contains(const std::string& text) const {
  for (auto& l : lines())
    if (l.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace cb
