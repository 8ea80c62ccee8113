#include "platform/web/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <thread>

#include "platform/core/Log.h"

extern char** environ;

namespace cb::web {
namespace {

std::function<bool(const std::string&)>& launcher() {
  static std::function<bool(const std::string&)> l;
  return l;
}

bool xdgOpen(const std::string& url) {
  // argv only: the address is one argument, never parsed by a shell.
  std::string prog = "xdg-open";
  char* argv[] = {prog.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
    spdlog::warn("cannot start xdg-open to open {}", url);
    return false;
  }
  // Where no desktop is running, xdg-open runs a text browser in the
  // foreground until it quits: waiting here would freeze the game. The child
  // is reaped on a thread of its own, which touches nothing else.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace

bool isSafeWebUrl(std::string_view url) {
  if (url.size() > 2048) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c >= 0x7f || c == '"' || c == '\'' || c == '`' || c == '\\' || c == '<' || c == '>') return false;
  std::string_view rest;
  if (url.starts_with("https://")) rest = url.substr(8);
  else if (url.starts_with("http://")) rest = url.substr(7);
  else return false;
  const size_t end = rest.find_first_of("/?#");
  const std::string_view host = rest.substr(0, end);
  if (host.empty() || host.find('@') != std::string_view::npos) return false;
  return true;
}

bool openUrl(std::string_view url) {
  if (!isSafeWebUrl(url)) return false;
  const std::string u(url);
  if (launcher()) return launcher()(u);
  return xdgOpen(u);
}

void setUrlLauncher(std::function<bool(const std::string&)> l) { launcher() = std::move(l); }

}  // namespace cb::web
