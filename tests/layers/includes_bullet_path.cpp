// Must not compile: a game file reaching Bullet by its full path.
#include <bullet/btBulletDynamicsCommon.h>
