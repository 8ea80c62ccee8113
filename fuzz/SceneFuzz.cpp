// libFuzzer target: scene, prefab and material files as the loader reads
// them. The first byte chooses the reader; the rest is the file's text. Any
// input must end in objects or a LoadError, never a crash, a hang or a
// sanitizer report.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/lib/Registration.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneLoader.h"
#include "platform/render/Material.h"

namespace {

cb::Engine& engine() {
  static cb::Engine* e = [] {
    cb::registerAllTypes();
    return new cb::Engine(cb::EngineConfig{});  // the shipped assets: prefab instances resolve there
  }();
  return *e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  cb::Engine& e = engine();
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  cb::SceneLoader loader(e.assetsDir());
  try {
    switch (data[0] % 3) {
      case 0: loader.loadSceneText(text, "fuzz-scene.json"); break;
      case 1: loader.loadPrefabText(text, "fuzz-prefab.json"); break;
      default: {
        cb::Material m;
        cb::Material::readText(text, "fuzz-material.json", m);
        break;
      }
    }
  } catch (const cb::LoadError&) {
    // bad content: the expected outcome for most inputs
  }
  return 0;
}
