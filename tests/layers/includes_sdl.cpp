// Must not compile: a game file reaching SDL directly.
#include <SDL2/SDL.h>
