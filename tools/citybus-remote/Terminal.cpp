/*
 * Switches standard input to unbuffered, unechoed reading for the object's lifetime and turns
 * arrow-key sequences into single letters. The destructor restores the saved mode only if the
 * switch succeeded.
 */
#include "tools/citybus-remote/Terminal.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace cb::remote_client {

struct Terminal::Saved {
  termios mode;
};

Terminal::Terminal() {
  if (!isatty(STDIN_FILENO)) return;
  saved_ = new Saved;
  if (tcgetattr(STDIN_FILENO, &saved_->mode) != 0) return;
  termios raw = saved_->mode;
  raw.c_lflag &= ~(ICANON | ECHO);  // keys one by one, not echoed; Ctrl-C still signals
  // With both at 0, read() returns at once even without input, so the waiting is left to poll() in
  // key().
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  raw_ = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
}

Terminal::~Terminal() {
  if (raw_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_->mode);
  delete saved_;
}

std::optional<char> Terminal::key(int ms) {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  if (poll(&p, 1, ms) <= 0) return std::nullopt;
  char c = 0;
  if (read(STDIN_FILENO, &c, 1) != 1) return std::nullopt;
  if (c != 27) return c;
  // An arrow key: ESC [ A..D.
  char seq[2] = {0, 0};
  // The rest of an arrow key follows at once; a lone Escape brings nothing within 20 ms and is
  // returned as 27.
  if (poll(&p, 1, 20) <= 0 || read(STDIN_FILENO, &seq[0], 1) != 1 || seq[0] != '[') return c;
  if (poll(&p, 1, 20) <= 0 || read(STDIN_FILENO, &seq[1], 1) != 1) return c;
  switch (seq[1]) {
    case 'A': return 'U';
    case 'B': return 'D';
    case 'C': return 'R';
    case 'D': return 'L';
    default: return c;
  }
}

}  // namespace cb::remote_client
