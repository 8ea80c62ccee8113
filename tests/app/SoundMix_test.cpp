// The mix as the program wires it: the saved "sound" switch silences every
// effect while the music follows its own "music" switch, and a busy stop
// (engine, doors, indicator, horn, announcement, chatter, traffic, music)
// never reaches full scale.
#include <gtest/gtest.h>

#include "app/lib/SoundWiring.h"
#include "platform/audio/AudioSource.h"
#include "platform/car/CarController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/store/Prefs.h"
#include "route/CitySounds.h"
#include "session/SavedKeys.h"
#include "tests/support/SoundFixture.h"
#include "vehicle/Bus.h"

namespace cb {
namespace {

struct Switches {
  const char* name;
  int sound, music;  ///< saved values: sound 1 off, anything else on; music 0 on, anything else off
  bool effectsHeard, musicHeard;
};

class SoundSwitch : public test::SoundTest, public ::testing::WithParamInterface<Switches> {
 protected:
  float heard(const char* clip, AudioBus bus) {
    GameObject* g = GameObject::Create(clip);
    auto* s = g->AddComponent<AudioSource>();
    s->clip = AudioClip::load(clip);
    s->loop = true;
    s->bus = bus;
    s->Play();
    record(1.0);
    const float rms = loudnessOfLast(0.8).rms;
    engine->destroyNow(g);
    return rms;
  }
};

TEST_P(SoundSwitch, EffectsFollowSoundAndMusicFollowsMusic) {
  Prefs::SetInt(keys::Sound, GetParam().sound);
  Prefs::SetInt(keys::Music, GetParam().music);
  const float effect = heard("bus_door_open", AudioBus::Effects);
  const float announcement = heard("stop_announce", AudioBus::Voice);
  const float music = heard("level_music", AudioBus::Music);
  EXPECT_EQ(effect > 0.f, GetParam().effectsHeard) << effect;
  EXPECT_EQ(announcement > 0.f, GetParam().effectsHeard) << announcement;
  EXPECT_EQ(music > 0.f, GetParam().musicHeard) << music;
}

INSTANTIATE_TEST_SUITE_P(Cases, SoundSwitch,
                         ::testing::Values(Switches{"BothOn", 0, 0, true, true},
                                           Switches{"SoundOff", 1, 0, false, true},
                                           Switches{"MusicOff", 0, 1, true, false},
                                           Switches{"BothOff", 1, 1, false, false},
                                           Switches{"SoundTwoIsOn", 2, 0, true, true},
                                           Switches{"MusicThreeIsOff", 0, 3, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

class BusyStop : public test::SoundTest {};

TEST_F(BusyStop, NothingReachesFullScale) {
  std::string cars;
  for (int i = 0; i < 8; ++i)
    cars += R"(, {"prefab": "route/janta_car", "name": "Car)" + std::to_string(i) + R"(", "position": [)" +
            std::to_string(-12 + 3 * i) + R"(, 0, )" + std::to_string(4 + (i % 3)) + "]}";
  loadSceneText(R"({"objects": [
    {"prefab": "buses/bus2", "name": "Bus", "position": [0, 0, 0]},
    {"prefab": "route/pickup_stop", "name": "Stop", "position": [4, 1.5, 0]},
    {"name": "Music", "components": [{"type": "AudioSource",
       "fields": {"clip": "level_music", "loop": true, "volume": 1, "bus": 1, "playOnAwake": true}}]},
    {"name": "City", "components": [{"type": "CityAmbience", "fields": {"volume": 0.5}}]},
    {"name": "Tick", "components": [{"type": "AudioSource",
       "fields": {"clip": "bus_indicator", "loop": true, "playOnAwake": true}}]})" + cars + "]}");
  GameObject* bus = GameObject::Find("Bus");
  ASSERT_TRUE(bus);
  bus->GetComponent<Rigidbody>()->setKinematic(true);
  auto* car = bus->GetComponent<CarController>();
  car->StartEngine();
  car->NGear = true;
  car->SetExternalInputs(0, 1, 0, 0);  // revving hard at the stop
  record(1.0);
  // Doors open, horn, announcement and a hard knock all at once.
  Transform* door = bus->transform().Find("BusModel/BusChild_2/DoorOpen");
  ASSERT_TRUE(door);
  door->gameObject().SetActive(true);
  bus->GetComponentInChildren<Bus>()->HornPlay();
  auto* stopSource = GameObject::Find("Stop")->GetComponent<AudioSource>();
  stopSource->clip = AudioClip::load("stop_announce");
  stopSource->Play();
  Collision hit;
  hit.relativeVelocity = {0, 0, -20};
  hit.normal = {0, 0, 1};
  bus->dispatchCollisionEnter(hit);
  record(3.0);
  const Loudness l = measureLoudness(capture.samples(), 0, capture.frames());
  EXPECT_LT(l.peak, 0.9f);   // the limiter's ceiling, never full scale
  EXPECT_GT(l.rms, 0.08f);   // and the scene is loud, not silenced
}

}  // namespace
}  // namespace cb

namespace cb {
namespace {

// The listener hears from the camera the player looks through: switching
// cameras moves it, and a disabled camera is not it.
class ListenerAtCamera : public test::SoundTest {
 protected:
  ListenerAtCamera() { installSoundWiring(); }
};

TEST_F(ListenerAtCamera, SwitchingCamerasMovesTheListener) {
  loadSceneText(R"({"objects": [
    {"name": "Near", "position": [100, 0, 0], "components": [{"type": "Camera"}]},
    {"name": "Far", "position": [-300, 0, 0], "active": false, "components": [{"type": "Camera"}]},
    {"name": "Source", "position": [100, 0, 4], "components": [{"type": "AudioSource",
       "fields": {"clip": "level_music", "loop": true, "playOnAwake": true, "spatialBlend": 1}}]}]})");
  record(1.0);
  EXPECT_GT(loudnessOfLast(0.5).rms, 0.01f);
  GameObject::Find("Near")->SetActive(false);
  engine->forEachObject([](GameObject& g) {
    if (g.name == "Far") g.SetActive(true);
  });
  record(1.0);
  EXPECT_EQ(loudnessOfLast(0.5).rms, 0.f);  // 400 units away, beyond earshot
}

}  // namespace
}  // namespace cb
