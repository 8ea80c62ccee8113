// libFuzzer target: the remote link's datagram handler, as the receive
// thread's datagrams reach it, with each controller profile. The first byte
// picks the profile the game expects (FPS, CAR, GOL, TAT, SHAKE, BIK, JOG);
// then records follow, each
//   flags (bits 0-1: sender, bit 2: run a frame after it, bit 3: the player
//   presses Disconnect after it), length, that many bytes.
// Senders 0-2 are loopback controllers; sender 3 is an address far away.
// Any input must leave the link and the profile's state sound: a stranger
// never takes a held link, only "Connect" links, and everything the
// profile's handler keeps is a finite number. A breach aborts.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "app/lib/Registration.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/store/MemoryStore.h"
#include "platform/store/Prefs.h"
#include "remote/BikeHandler.h"
#include "remote/CarHandler.h"
#include "remote/GyroGolf.h"
#include "remote/GyroHandler.h"
#include "remote/GyroTableTennis.h"
#include "remote/JoggingHandler.h"
#include "remote/NetworkHandler.h"
#include "remote/RemoteLinkSettings.h"

namespace {

using namespace cb;

constexpr const char* kSenders[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "203.0.113.9"};

[[noreturn]] void breach(const char* what) {
  std::fprintf(stderr, "remote_fuzz: %s\n", what);
  std::abort();
}

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void checkTransform(const GameObject* g) {
  if (!g) return;
  const Transform& t = g->transform();
  if (!finite(t.localPosition()) || !finite(t.localScale()) || !finite(t.localEulerAngles()))
    breach("a transform holds a non-finite number");
}

// Whatever each profile's handler keeps must stay a finite number.
void checkProfile(GameObject* pad) {
  if (auto* h = pad->GetComponent<CarHandler>())
    if (!std::isfinite(h->steering) || !std::isfinite(h->temp_steer)) breach("car steering is not finite");
  if (auto* h = pad->GetComponent<BikeHandler>())
    if (!std::isfinite(h->steering) || !std::isfinite(h->accel_) || !std::isfinite(h->temp_steer) ||
        !std::isfinite(h->temp_accel))
      breach("bike steering or throttle is not finite");
  if (auto* h = pad->GetComponent<GyroHandler>())
    if (!finite(h->angle_)) breach("gyro angles are not finite");
  if (auto* h = pad->GetComponent<GyroGolf>())  // the table-tennis racket too
    if (!finite(h->angle_) || !std::isfinite(h->force_) || !std::isfinite(h->force_temp))
      breach("club angles or force are not finite");
  checkTransform(pad);
  checkTransform(pad->parent());
}

// One engine for the whole run (a fresh physics world per input would cost
// more than the input); each input's objects are destroyed after it.
struct World {
  MemoryStore store;
  std::unique_ptr<Engine> engine;
  World() {
    registerAllTypes();
    // No socket is opened (the game is not in viewer mode) and nothing is logged.
    spdlog::set_level(spdlog::level::off);
    Prefs::install(&store);
    engine = std::make_unique<Engine>();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  if (size == 0) return 0;
  resetAllState();
  RemoteLinkSettings::current().listenAddress = "127.0.0.1";
  RemoteLinkSettings::current().announceAddress = "127.0.0.1";
  const auto profile = static_cast<ControlName>(data[0] % 7);
  {
    Engine& engine = *world.engine;
    GameObject* rig = GameObject::Create("Rig");
    GameObject* pad = GameObject::Create("Pad", rig);
    GameObject* target = GameObject::Create("Target");
    GameObject* volume = GameObject::Create("Volume", pad);
    volume->SetActive(false);
    switch (profile) {
      case ControlName::FPS: pad->AddComponent<GyroHandler>(); break;
      case ControlName::CAR: pad->AddComponent<CarHandler>(); break;
      case ControlName::GOl:
      case ControlName::TAT: {
        GyroGolf* club = profile == ControlName::GOl ? pad->AddComponent<GyroGolf>() : pad->AddComponent<GyroTableTennis>();
        club->rotation_obj = target;
        club->collider_ = volume;
        break;
      }
      case ControlName::BIK: pad->AddComponent<BikeHandler>(); break;
      case ControlName::JOG: pad->AddComponent<JoggingHandler>(); break;
      case ControlName::SHAKE: break;
    }
    GameObject* button = GameObject::Create("DisconnectBtn");
    button->SetActive(false);
    auto* link = GameObject::Create("Handler")->AddComponent<NetworkHandler>();
    link->controlSelect = profile;
    link->AppName = "Fuzz";
    link->obj_Name = "Pad";
    link->disconnect_btn = button;
    engine.step(1.0 / 60.0);

    bool linked = false;
    std::string holder;
    size_t i = 1;
    while (i + 2 <= size) {
      const uint8_t flags = data[i];
      const size_t len = std::min<size_t>(data[i + 1], size - i - 2);
      const std::span<const uint8_t> msg(data + i + 2, len);
      i += 2 + len;
      const std::string from = kSenders[flags & 3];
      const std::string_view text(reinterpret_cast<const char*>(msg.data()), msg.size());
      link->messageHandler(msg, from);
      // The model of the link: a free link goes to whoever says "Connect";
      // a held one changes only by its holder's "Disconnect".
      if (!linked && text == "Connect") {
        linked = true;
        holder = from;
      } else if (linked && from == holder && text == "Disconnect") {
        linked = false;
      }
      if (flags & 8) {
        link->PressDisconnect();
        linked = false;
      }
      if (link->connected_ != linked) breach("the link's state differs from what the datagrams asked");
      if (linked && link->client_ip != holder) breach("a stranger took a held link");
      if (flags & 4) engine.step(1.0 / 60.0);
      checkProfile(pad);
    }
    engine.step(1.0 / 60.0);
    checkProfile(pad);
    if (linked && !pad->activeSelf()) breach("the linked profile's object is not shown");
    while (!engine.roots().empty()) DestroyImmediate(engine.roots().back().get());
  }
  resetAllState();
  return 0;
}
