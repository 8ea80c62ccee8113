/*
 * Moves traffic cars and makes street objects react to the bus. Each frame a janta_car casts a ray
 * ahead, which sets its speed and stop flag, then steers towards its current waypoint and rolls
 * its wheels at that speed. An ai_car instead puts torque on its wheel colliders and leaves the
 * motion to physics. Both turn their wheel meshes through WheelSpin, which keeps the last rotation
 * for reuse. The remaining components handle the knocked-over pedestrian, a turning obstacle and
 * objects that face the player's vehicle.
 */
#include "route/Traffic.h"

#include <spdlog/spdlog.h>

#include <bit>
#include <cstdint>

#include "platform/audio/AudioSource.h"
#include "platform/car/CarController.h"
#include "platform/car/CarSettings.h"
#include "platform/core/Describe.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/audio/AudioClipCodec.h"
#include "route/RouteTags.h"

namespace cb {
namespace {
bool isCarOrBus(const std::string& name) {
  return name == "Car_Body" || name == "Car_Body_LOD1" || name == kBusBodyColliderName;
}

/// A hint to the memory: `t` will be read soon.
void prefetchPose(const Transform& t) {
  const char* at = reinterpret_cast<const char*>(&t);
  for (size_t line = 0; line < sizeof(Transform); line += 64) __builtin_prefetch(at + line);
}
}  // namespace

void WheelSpin::turn(const std::vector<Ref<GameObject>>& wheels, float deg) {
  // The bits are compared, not the values, so only an identical angle reuses the stored turn. The
  // starting pair, 0 degrees and the identity rotation, already match.
  if (std::bit_cast<uint32_t>(deg) != std::bit_cast<uint32_t>(deg_)) {
    deg_ = deg;
    turn_ = quatFromEuler({deg, 0, 0});
  }
  for (const Ref<GameObject>& w : wheels)
    if (GameObject* g = w.get()) {
      Transform& t = g->transform();
      // Multiplying on the right turns the wheel about its own axis; normalizing keeps rounding
      // errors from building up over many frames.
      t.setLocalRotation(glm::normalize(t.localRotation() * turn_));
    }
}

// janta_car -------------------------------------------------------------------------
void janta_car::stop_car() {
  aiwen_ = true;
  // drive halts on aiwen_, but spinWheels looks at speed alone, so both must change together.
  speed = 0.f;
}

void janta_car::go_car() {
  aiwen_ = false;
  speed = kGoSpeed;
}

void janta_car::Awake() {
  // These car models have their wheels mirrored: they roll about the other axis.
  mirrored_ = gameObject().name.find("Model_Car_Lingo") != std::string::npos;
  point_ = 0;
  waypoint_transform_.clear();
  if (waypoint_parent)
    for (size_t i = 0; i < waypoint_parent->childCount(); ++i) waypoint_transform_.push_back(waypoint_parent->child(i));
}

void janta_car::sense() {
  const float dt = Time::deltaTime();
  RaycastHit hit;
  const Vec3 origin = transform().position() + Vec3(0, 1, 0);
  if (!Physics::Raycast(origin, transform().forward(), hit, kSenseRange)) {
    // Clear time builds up to 1 s before the car goes, about 60 frames at 60 per second. It is not
    // reset on going, so go_car sets the speed to 12 on each further clear frame.
    if (mango_ >= kClearWait) {
      go_car();
      can_horn_ = false;
    } else {
      mango_ += dt;
    }
    return;
  }
  GameObject* g = hit.gameObject();
  if (g && isCarOrBus(g->name)) {
    mango_ = 0.f;
    stop_car();
    // One horn per wait: the flag drops only when the car goes again, so a gap in the traffic
    // shorter than 1 s brings no second horn.
    if (!can_horn_) {
      can_horn_ = true;
      if (auto* src = gameObject().GetComponent<AudioSource>(); src && horn) src->PlayOneShot(horn);
    }
  } else {
    go_car();  // a wall or anything else: no point waiting for it to move
    can_horn_ = false;
  }
}

void janta_car::drive(float dt) {
  if (aiwen_ || waypoint_transform_.empty()) return;
  if (point_ < 0 || point_ >= static_cast<int>(waypoint_transform_.size())) point_ = 0;
  GameObject* target = waypoint_transform_[point_].get();
  if (!target) return;
  Transform& t = transform();
  const Vec3 pos = t.position();
  const Vec3 tp = target->transform().position();
  // Height is left out: a point offset by (3, 9, 4) is 5 units away here, which just misses the
  // reach test below 5.
  distance_ = glm::length(Vec2(tp.x - pos.x, tp.z - pos.z));
  const Vec3 to = tp - pos;
  if (glm::length(to) > 1e-4f) {
    const Quat want = lookRotation(glm::normalize(to));
    // The turn covers a share of the remaining angle: at speed 12 and 1/60 s it is 12 * 0.25 / 60
    // = 0.05. The cap at 1 prevents overshooting when a frame lasts longer than 1/3 s.
    t.setRotation(glm::slerp(t.rotation(), want, std::min(1.f, speed * 0.25f * dt)));
  }
  // The step runs along the new heading: the world rotation the parent's and
  // the new local one make, the very product forward() would read, without
  // making the whole world pose once for the turn and again for the step.
  const Transform* parent = t.parent();
  const Quat heading = parent ? parent->rotation() * t.localRotation() : t.localRotation();
  t.setPosition(pos + heading * vec::forward * speed * dt);
  if (distance_ < kReachDistance) {
    if (point_ < static_cast<int>(waypoint_transform_.size()) - 1)
      ++point_;
    else if (loop)
      point_ = 0;
    else
      aiwen_ = true;
  }
}

// At speed 12 and 1/60 s the angle is 20 degrees, or -20 for mirrored wheels.
void janta_car::spinWheels(float dt) { spin_.turn(wheels, speed * 100.f * dt * (mirrored_ ? -1.f : 1.f)); }

void janta_car::prefetchForHook() const {
  // The point ahead (shared by the cars of its path) and the car's own parts
  // (told when the car moves) lie elsewhere in memory.
  if (point_ >= 0 && point_ < static_cast<int>(waypoint_transform_.size()))
    if (const GameObject* target = waypoint_transform_[point_].get()) prefetchPose(target->transform());
  const GameObject& self = gameObject();
  for (size_t i = 0; i < self.childCount(); ++i) prefetchPose(self.child(i)->transform());
}

void janta_car::Update() {
  const float dt = Time::deltaTime();
  // Sensing comes first so that a car seen in this frame stops the move and the wheel roll of the
  // same frame.
  sense();
  drive(dt);
  spinWheels(dt);
}

void janta_car::describe(TypeBuilder<janta_car>& d) {
  d.field("wheels", &janta_car::wheels, "four wheel meshes");
  d.field("waypoint_parent", &janta_car::waypoint_parent, "children are the path points");
  d.field("speed", &janta_car::speed, "units/s");
  d.field("loop", &janta_car::loop, "restart the path after its last point");
  d.field("horn", &janta_car::horn, "horn clip");
  d.method("stop_car", &janta_car::stop_car);
  d.method("go_car", &janta_car::go_car);
}

// ai_car -----------------------------------------------------------------------------
void ai_car::Awake() {
  // The torque is copied once on waking; later changes to temp_speed do not reach the wheels.
  speed_ = temp_speed;
  rb_ = gameObject().GetComponent<Rigidbody>();
}

void ai_car::Update() {
  for (size_t i = 0; i < wheel_colliders.size(); ++i) {
    WheelCollider* w = wheel_colliders[i].get();
    if (!w) continue;
    w->motorTorque = -speed_;
    // The slot index decides which wheels steer, so an empty slot is skipped without shifting the
    // others.
    if (i < 2) w->steerAngle = steer;
  }
  const float v = rb_ ? glm::length(rb_->velocity()) : 0.f;
  // The roll grows with both body speed and torque: 10 units/s at torque 200 gives about -33
  // degrees in 1/60 s.
  spin_.turn(wheels, -Time::deltaTime() * v * speed_);
}

void ai_car::describe(TypeBuilder<ai_car>& d) {
  d.field("temp_speed", &ai_car::temp_speed, "motor torque magnitude, N·m");
  d.field("wheels", &ai_car::wheels, "four wheel meshes");
  d.field("wheel_colliders", &ai_car::wheel_colliders, "four wheels, first two steer");
  d.field("steer", &ai_car::steer, "degrees");
}

// aam_janta --------------------------------------------------------------------------
void aam_janta::OnTriggerEnter(Collider* other) {
  if (!isBusBodyCollider(other)) return;
  const Vec3 at = transform().position();
  const Quat facing = transform().rotation();
  GameObject* fig = InstantiatePrefab(guria);
  // Without a figure the pedestrian still disappears. The push grows with bus speed: 10 units/s
  // gives a force of 500.
  if (fig) {
    fig->transform().setPosition(at);
    fig->transform().setRotation(facing);
    guriap = fig;
    if (fig->childCount() > 0)
      if (auto* rb = fig->child(0)->GetComponent<Rigidbody>())
        rb->AddForce(transform().forward() * kPushPerSpeed * colliderSpeed(other));
  }
  gameObject().SetActive(false);
}

void aam_janta::describe(TypeBuilder<aam_janta>& d) {
  d.field("guria", &aam_janta::guria, "prefab of the knocked-over figure");
  d.field("guriap", &aam_janta::guriap, "the figure made when hit");
}

// moveObstacle, LookAtPlayer -----------------------------------------------------------
void moveObstacle::Update() { transform().Rotate({0, speed * Time::deltaTime(), 0}, true); }

void moveObstacle::describe(TypeBuilder<moveObstacle>& d) {
  d.field("speed", &moveObstacle::speed, "degrees per second");
}

void LookAtPlayer::Update() {
  // The vehicle is looked up every frame, so a change of vehicle is followed; with none active the
  // rotation stays.
  if (CarController* car = CarSettings::activePlayerVehicle()) transform().LookAt(car->transform().position());
}

void LookAtPlayer::describe(TypeBuilder<LookAtPlayer>&) {}

}  // namespace cb
