#pragma once
// The terminal as a keyboard: raw mode while it lives (restored on exit),
// keys read without blocking. Arrow keys come as 'U', 'D', 'L', 'R'.
#include <optional>

namespace cb::remote_client {

class Terminal {
 public:
  Terminal();
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  /// True when standard input is a terminal now in raw mode.
  bool raw() const { return raw_; }
  /// The next key pressed, if any (waits at most `ms`).
  std::optional<char> key(int ms);

 private:
  bool raw_ = false;
  struct Saved;
  Saved* saved_ = nullptr;
};

}  // namespace cb::remote_client
