#pragma once
// Scene-file form of a sound: its name under assets/sounds, or null.
#include "platform/audio/AudioClip.h"
#include "platform/core/Describe.h"

namespace cb {

template <>
struct Codec<AudioClipRef> {
  static void read(const json& in, AudioClipRef& out, LoadContext& ctx) {
    out.reset();
    if (in.is_null()) return;
    if (!in.is_string()) ctx.fail("expected a sound name, found " + jsonKind(in));
    out = AudioClip::load(in.get<std::string>());
    if (!out) ctx.fail("sound '" + in.get<std::string>() + "' cannot be loaded");
  }
  static json write(const AudioClipRef& c) { return c ? json(c->name) : json(nullptr); }
  static std::string name() { return "sound"; }
};

}  // namespace cb
