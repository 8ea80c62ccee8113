#pragma once
namespace cb {
/// Points the level scenes' ad and analytics port at GoogleAdMobController.
void installLevelPorts();
}  // namespace cb
