#pragma once
// What a bus stop does to the bus and the screen while it holds the bus: the
// body model's children by role, the tinted glass, the minimap's canvas and
// the stop's sounds. Shared by the career stops and the event route's stops.

#include <vector>

#include "platform/audio/AudioClipCodec.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"

namespace cb {

/// Child `i` of the bus body model ("BusChild": 0 stop view, 1 open door,
/// 2 closed door, 3 hidden at event stops, 4 glass), or null.
GameObject* busBodyChild(const Ref<GameObject>& body, size_t i);

/// Tints the body's glass for the stop view (`dark`), keeping its colour in
/// `saved`, or puts the saved colour back.
void tintBusGlass(const Ref<GameObject>& body, bool dark, Color& saved);

/// Shows or hides the minimap's drawing canvas (child 1 of the "minimap" object).
void showMinimapCanvas(const Ref<GameObject>& miniMap, bool on);

/// Plays clip `index` of `clips` on `source` (the source's own clip when the
/// index is out of range); nothing without a source.
void playStopClip(const Ref<AudioSource>& source, const std::vector<AudioClipRef>& clips, int index);

}  // namespace cb
