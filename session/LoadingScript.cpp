/*
 * Waits for the set delay after Start, then loads by build index, so reordering the build list
 * changes which scene opens.
 */
#include "session/LoadingScript.h"

#include "platform/core/Describe.h"
#include "platform/core/SceneManager.h"
#include "session/Scenes.h"

namespace cb {

void LoadingScript::Start() { Invoke("loadNextScene", delay); }

void LoadingScript::loadNextScene() { SceneManager::LoadScene(scenes::kFirstAfterSplash); }

void LoadingScript::describe(TypeBuilder<LoadingScript>& d) {
  d.field("delay", &LoadingScript::delay, "seconds of scaled time before the next scene loads");
  // Start passes this name to Invoke as a string, so the two spellings must match.
  d.method("loadNextScene", &LoadingScript::loadNextScene);
}

}  // namespace cb
