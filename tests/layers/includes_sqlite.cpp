// Must not compile: a game file reaching SQLite directly.
#include <sqlite3.h>
