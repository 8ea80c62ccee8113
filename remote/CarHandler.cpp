/*
 * Decodes car datagrams into pedal bytes and a steering target, which Update smooths into the
 * value BusController reads. The pedals are taken over unsmoothed.
 */
#include "remote/CarHandler.h"

#include <cmath>

#include "platform/core/Describe.h"
#include "platform/core/Time.h"
#include "remote/NetworkHandler.h"
#include "remote/ProfileDecoding.h"

namespace cb {

void CarHandler::SendDataStream(std::span<const uint8_t> bytes) {
  // Size alone tells pedals from steering, so a pedal datagram returns before the float is tried.
  if (bytes.size() == 2) {
    race_ = bytes[0];
    break_ = bytes[1];
    return;
  }
  // A steering value that is not a finite number is dropped: it would reach the wheels as NaN.
  if (auto f = remote::floatAt(bytes, 0); f && std::isfinite(*f)) temp_steer = -*f;
}

NetworkHandler* CarHandler::link() {
  // Looked up on demand, so the link may come up later than this component. The result can still
  // be null, and callers must check it.
  if (!handler_) handler_ = NetworkHandler::instance;
  return handler_.get();
}

void CarHandler::Update() { steering = remote::smoothToward(steering, temp_steer, 6.f, Time::deltaTime()); }

void CarHandler::describe(TypeBuilder<CarHandler>& d) {
  d.field("steering", &CarHandler::steering, "smoothed steering (the phone's value, sign inverted)")
      .field("race_", &CarHandler::race_, "accelerate byte of the last two-byte datagram")
      .field("break_", &CarHandler::break_, "brake byte of the last two-byte datagram")
      .field("handler_", &CarHandler::handler_, "the link handler (the surviving one when not set)")
      .field("temp_steer", &CarHandler::temp_steer, "target steering");
}

}  // namespace cb
