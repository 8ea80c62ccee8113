#include "session/GameManager.h"

namespace cb {

GameManager& GameManager::Instance() {
  static GameManager* instance = new GameManager();  // lives until the process ends
  return *instance;
}

void GameManager::resetForTests() { *this = GameManager(); }

}  // namespace cb
