// Must not compile: a game file reaching OpenGL directly.
#include <GL/gl.h>
