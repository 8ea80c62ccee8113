// Must compile: a game file using the platform layer (the check itself works).
#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/store/Prefs.h"

int layerProbeAllowed() { return cb::GameObject::Find("x") != nullptr; }
