#include "app/lib/SoundWiring.h"

#include <fmt/format.h>

#include "platform/audio/AudioCapture.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/render/Camera.h"
#include "platform/store/Prefs.h"
#include "session/SavedKeys.h"

namespace cb {
namespace {

// The camera the player looks through: the enabled perspective camera with
// the largest view, drawn last. Looked up again every half second (or when
// it goes), so the listener costs no world walk on most frames.
class ListenerCamera {
 public:
  bool locate(Vec3& pos, Quat& rot) {
    Engine* e = Engine::tryGet();
    if (!e) return false;
    Camera* cam = camera_.get();
    const bool usable = cam && cam->enabled() && cam->gameObject().activeInHierarchy();
    if (!usable || e->clock().frameCount >= nextLook_) {
      cam = find(*e);
      camera_ = cam ? Ref<Camera>(cam) : Ref<Camera>();
      nextLook_ = e->clock().frameCount + 30;
    }
    if (!cam) return false;
    pos = cam->transform().position();
    rot = cam->transform().rotation();
    return true;
  }

 private:
  static Camera* find(Engine& e) {
    Camera* best = nullptr;
    float bestArea = 0.f;
    e.forEachObject([&](GameObject& g) {
      if (!g.activeInHierarchy()) return;
      for (Camera* c : g.GetComponents<Camera>()) {
        if (!c->enabled() || c->orthographic) continue;
        const float area = c->rect.z * c->rect.w;
        if (!best || area > bestArea + 1e-3f || (area >= bestArea - 1e-3f && c->depth >= best->depth)) {
          best = c;
          bestArea = area;
        }
      }
    });
    return best;
  }
  Ref<Camera> camera_;
  int64_t nextLook_ = 0;
};

// Before the mix each frame, by the menu's rules: "sound" 1 silences the
// effects (any other value lets them through), "music" 0 lets the music
// through (any other value silences it).
class SoundSwitches : public System {
 public:
  int order() const override { return -100; }
  void afterUpdate() override {
    AudioListener::effectsVolume = Prefs::GetInt(keys::Sound, 0) != 1 ? 1.f : 0.f;
    AudioListener::musicVolume = Prefs::GetInt(keys::Music, 0) == 0 ? 1.f : 0.f;
  }
};

}  // namespace

void installSoundWiring() {
  static ListenerCamera listener;
  AudioListener::follow = [](Vec3& p, Quat& r) { return listener.locate(p, r); };
  Engine::addStandardSystem("sound-switches", [](Engine&) { return std::make_unique<SoundSwitches>(); });
}

std::unique_ptr<AudioCapture> startAudioCapture(Engine& engine, const AppOptions& opt) {
  if (opt.audioCapture.empty()) return nullptr;
  auto capture = std::make_unique<AudioCapture>();
  engine.addSystem(capture.get());
  return capture;
}

bool finishAudioCapture(Engine& engine, std::unique_ptr<AudioCapture> capture, const AppOptions& opt,
                        std::ostream& out) {
  if (!capture) return true;
  engine.removeSystem(capture.get());
  std::string err;
  const double seconds = static_cast<double>(capture->frames()) / capture->rate();
  if (!capture->writeWav(opt.audioCapture, err)) {
    out << fmt::format("audio capture {} cannot be written: {}\n", opt.audioCapture.string(), err);
    return false;
  }
  out << fmt::format("audio capture {} ({:.2f} s, {} Hz stereo)\n", opt.audioCapture.string(), seconds,
                     capture->rate());
  return true;
}

}  // namespace cb
