/*
 * Places the rig behind the active player vehicle in LateUpdate, easing a yaw and a height that
 * are kept between frames. A change of vehicle snaps both, so the rig does not swing across from
 * the old one.
 */
#include "platform/car/CarCamera.h"

#include <cmath>

#include "platform/car/CarController.h"
#include "platform/car/CarSettings.h"
#include "platform/core/Describe.h"
#include "platform/core/Time.h"

namespace cb {
namespace {
float yawOf(const Transform& t) {
  const Vec3 f = t.forward();
  return std::atan2(f.x, f.z) * kRad2Deg;
}
}  // namespace

// Sets just the eased values; the transform itself moves in LateUpdate.
void CarCamera::Snap() {
  CarController* car = target_.get();
  if (!car) return;
  yaw_ = yawOf(car->transform());
  y_ = car->transform().position().y + height;
}

void CarCamera::LateUpdate() {
  CarController* car = CarSettings::activePlayerVehicle();
  if (!car) return;
  if (target_.get() != car) {
    target_ = car;
    Snap();
  }
  const Transform& t = car->transform();
  const Vec3 carPos = t.position();
  const float dt = Time::deltaTime();
  // At 3 per second and a 0.02 s frame the yaw closes 6 % of the gap; the cap at 1 keeps a long
  // frame from overshooting.
  yaw_ += deltaAngle(yaw_, yawOf(t)) * std::min(1.f, rotationDamping * dt);
  y_ = lerp(y_, carPos.y + height, std::min(1.f, heightDamping * dt));
  const Vec3 back = quatFromEuler(Vec3(0, yaw_, 0)) * vec::forward * -distance;
  Vec3 pos = carPos + back;
  pos.y = y_;
  transform().setPosition(pos);
  transform().LookAt(carPos + Vec3(0, lookHeight, 0));
}

void CarCamera::describe(TypeBuilder<CarCamera>& d) {
  d.field("distance", &CarCamera::distance, "units behind");
  d.field("height", &CarCamera::height, "units above");
  d.field("lookHeight", &CarCamera::lookHeight, "units above the vehicle's origin");
  d.field("rotationDamping", &CarCamera::rotationDamping, "1/s");
  d.field("heightDamping", &CarCamera::heightDamping, "1/s");
  d.method("Snap", &CarCamera::Snap);
}

}  // namespace cb
