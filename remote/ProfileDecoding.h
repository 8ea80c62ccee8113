#pragma once
// Decoding of the profiles' data datagrams. Every reader checks the length
// first: nothing reads past the datagram.
#include <cstdint>
#include <optional>
#include <span>

#include "platform/core/Math.h"

namespace cb::remote {

using Bytes = std::span<const uint8_t>;

/// Bytes [offset, offset + 4) as a little-endian IEEE-754 float, or nullopt
/// when the datagram is too short.
std::optional<float> floatAt(Bytes b, size_t offset);
/// The first two bytes are "R" as one UTF-16 little-endian character (0x52 0x00).
bool isReset(Bytes b);
/// Rounds to the nearest integer, halves to even (as the controller packs).
double roundHalfEven(double v);
/// FPS and GOL: f = pitch * 1,000,000 + yaw * 1,000 -> (pitch, yaw, 0).
Vec3 decodePitchYaw(float f);
/// TAT: three angles in steps of 3.6 degrees packed as a.ccdd * 10,000.
Vec3 decodeThreeAngles(float f);
/// value <- value + (target - value) * min(1, rate * dt); finite values stay
/// finite however far apart they are.
float smoothToward(float value, float target, float rate, float dt);

}  // namespace cb::remote
