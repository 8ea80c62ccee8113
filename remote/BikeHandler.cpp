/*
 * Receives steering and throttle targets from the phone and eases the public values toward them
 * each frame. SendDataStream writes only the temp_ fields and Update only the smoothed ones, so
 * datagrams may come at any rate.
 */
#include "remote/BikeHandler.h"

#include <spdlog/spdlog.h>

#include <cmath>

#include "platform/core/Describe.h"
#include "platform/core/Time.h"
#include "remote/ProfileDecoding.h"

namespace cb {

void BikeHandler::SendDataStream(std::span<const uint8_t> bytes) {
  // Other sizes are ignored and leave both targets as they were.
  if (bytes.size() != 8 && bytes.size() != 4) return;
  if (auto s = remote::floatAt(bytes, 0); s && std::isfinite(*s)) {
    temp_steer = -*s;
    spdlog::info("Steer Data: {}", 4);
  }
  // A four-byte datagram keeps the last throttle target.
  if (bytes.size() == 8)
    if (auto a = remote::floatAt(bytes, 4); a && std::isfinite(*a)) {
      temp_accel = -*a;
      spdlog::info("Race Data: {}", 4);
    }
}

void BikeHandler::Update() {
  const float dt = Time::deltaTime();
  steering = remote::smoothToward(steering, temp_steer, 6.f, dt);
  accel_ = remote::smoothToward(accel_, temp_accel, 6.f, dt);
}

void BikeHandler::describe(TypeBuilder<BikeHandler>& d) {
  d.field("steering", &BikeHandler::steering, "smoothed steering")
      .field("accel_", &BikeHandler::accel_, "smoothed throttle")
      .field("temp_accel", &BikeHandler::temp_accel, "target throttle")
      .field("temp_steer", &BikeHandler::temp_steer, "target steering");
}

}  // namespace cb
