#pragma once
// Loads the scene a run starts in. The splash brings the single ad controller
// (which survives every later load); a run that starts elsewhere (--level,
// --scene) gets the same controller from its prefab, with its analytics
// check answered before the first frame, so ads and analytics work there too,
// with the banners the scene has when entered from the menu.
#include <string>

namespace cb {

class Engine;

/// Empty on success, else the load error.
std::string loadFirstScene(Engine& engine, const std::string& name);

}  // namespace cb
