#pragma once
// A replay: everything a run of the game took from outside the simulation,
// frame by frame, so that the same build plays it again to the same state.
// The run's start (seed, the session's first selection, the ad network's
// settings, the save as it was when the program started), then every input
// writer call, frame time, window size and focus change tagged with the frame
// it preceded (only changes are stored), then the level it was written for
// (mode, number, result, time, the state hash at its end), the bus's path
// through the level and where each penalty was charged.
//
// The file is outside input (a player may swap or damage one): readReplay
// checks every byte against the limits below and answers with one line on
// anything it does not accept; it never plays a file half read.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/input/InputEvent.h"

namespace cb {

namespace replay_limits {
inline constexpr size_t kFileBytes = 64u << 20;      ///< a whole file
inline constexpr size_t kEvents = 16u << 20;         ///< input and frame events
inline constexpr size_t kSavedKeys = 4096;           ///< keys of the save at start
inline constexpr size_t kTrackSamples = 1u << 20;    ///< the bus path's samples
inline constexpr size_t kPenalties = 10000;
inline constexpr size_t kText = 256;                 ///< a scene or key name
inline constexpr int kJoysticks = 8;
}  // namespace replay_limits

/// What a frame event does besides the input writer calls.
struct ReplayEvent {
  enum class Op : unsigned char {
    Input = 1,   ///< `input`
    FrameTime,   ///< the real seconds of this and later frames: `seconds`
    Screen,      ///< the drawable size from this frame on: w x h
    Focus,       ///< the window gained (`on`) or lost focus
    Pause,       ///< the application went to the background (`on`) or came back
  };
  uint64_t frame = 0;  ///< applied before the engine steps from this frame count
  Op op = Op::Input;
  InputEvent input;
  double seconds = 0;
  int w = 0, h = 0;
  bool on = false;

  bool operator==(const ReplayEvent&) const = default;
};

/// The level a replay was written for.
enum class ReplayMode : unsigned char { Career = 0, Parking = 1, Event = 2 };
enum class ReplayResult : unsigned char { Completed = 0, Failed = 1, Left = 2, Unfinished = 3 };

struct SavedValue {
  std::string key;
  bool isFloat = false;
  int i = 0;
  float f = 0;
  bool operator==(const SavedValue&) const = default;
};

/// The bus at one moment of the level (seconds of game time since its engine first ran).
struct TrackSample {
  float t = 0, x = 0, y = 0, z = 0, yaw = 0;  ///< yaw in degrees
  bool operator==(const TrackSample&) const = default;
};

struct PenaltyMark {
  enum class Kind : unsigned char { RedLight = 0, TrafficHit = 1, Hurdle = 2 };  ///< as penalty_log::Kind
  float t = 0, x = 0, z = 0;  ///< seconds since the level loaded; where the bus was
  Kind kind = Kind::RedLight;
  bool operator==(const PenaltyMark&) const = default;
};

struct Replay {
  std::string build;  ///< the build's identity (see buildIdentity)
  uint64_t seed = 1;
  std::string scene;  ///< the first scene
  // The session's selection before the first scene (what the command line chose).
  bool classicMode = false, parkingMode = false, viewer = false, event = false, tutorial = false, music = false,
       sound = false;
  int controls = 0, careerLevel = 0, parkingLevel = 0;
  // The local ad network.
  float adFill = 1, adLatency = 0.5f, adInitLatency = 0.25f;
  uint64_t adSeed = 1;
  bool adsOff = false, adsTest = false, adAutoClose = true;
  int analyticsStatus = 0;
  std::vector<SavedValue> save;  ///< the save when the run started
  // The level.
  ReplayMode mode = ReplayMode::Career;
  int level = 0;
  ReplayResult result = ReplayResult::Completed;
  float seconds = 0;       ///< game seconds from the level's load to its end
  uint64_t frames = 0;     ///< frames of the run up to the level's end
  uint64_t stateHash = 0;  ///< the state after those frames
  uint64_t levelStartFrame = 0;
  std::vector<ReplayEvent> events;  ///< in frame order
  std::vector<TrackSample> track;
  std::vector<PenaltyMark> penalties;

  bool operator==(const Replay&) const = default;
};

std::vector<uint8_t> encodeReplay(const Replay& r);
/// The replay in `bytes`, or nullopt with `error` set to one line saying what is wrong.
std::optional<Replay> decodeReplay(const std::vector<uint8_t>& bytes, std::string& error);

/// Writes atomically (a temporary beside it, then a rename); empty on success, else why not.
std::string writeReplay(const std::filesystem::path& file, const Replay& r);
/// Reads and decodes `file`; a file over the size limit is not read.
std::optional<Replay> readReplay(const std::filesystem::path& file, std::string& error);

const char* modeName(ReplayMode m);
const char* resultName(ReplayResult r);

}  // namespace cb
