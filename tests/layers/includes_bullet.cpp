// Must not compile: a game file reaching Bullet directly.
#include <btBulletDynamicsCommon.h>
