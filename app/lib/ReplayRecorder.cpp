#include "app/lib/ReplayRecorder.h"

#include <spdlog/spdlog.h>

#include <bit>
#include <cmath>

#include "app/lib/AutopilotRun.h"
#include "app/lib/BuildIdentity.h"
#include "app/lib/LevelHud.h"
#include "app/lib/ReplayLibrary.h"
#include "app/lib/ReplaySave.h"
#include "app/lib/SaveTransfer.h"
#include "platform/car/CarController.h"
#include "platform/car/CarSettings.h"
#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "session/GameManager.h"
#include "session/PenaltyLog.h"
#include "session/Scenes.h"

namespace cb {
namespace {

/// Seconds of game time between two samples of the bus's path.
constexpr double kSampleEvery = 0.1;

bool shown(const char* inHud) { return level_hud::find(inHud) != nullptr; }

/// The channel a writer call sets, for the calls whose repeat with the same
/// value changes nothing (a pointer moved to where it is, an axis held where
/// it is); empty for the calls always kept (keys and touches also move the
/// input's clocks, buttons make edges).
std::string channelOf(const InputEvent& e) {
  using K = InputEvent::Kind;
  switch (e.kind) {
    case K::Pointer: return "pointer";
    case K::Accel: return "accel";
    case K::Joysticks: return "pads";
    case K::AxisOverride: return "axis " + e.name;
    case K::JoyAxis: return "pad " + std::to_string(e.a) + " " + std::to_string(e.b);
    default: return {};
  }
}

bool sameBits(const InputEvent& a, const InputEvent& b) {
  return a.on == b.on && a.names == b.names && std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
         std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
         std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z);
}

}  // namespace

ReplayRecorder::ReplayRecorder(Engine& engine, Replay header, std::filesystem::path library)
    : engine_(engine), header_(std::move(header)), library_(std::move(library)) {
  engine_.addSystem(this);
  sceneChanged_ = true;  // the first scene is already loaded: it may be a level
  Input::setTap([this](const InputEvent& e) {
    if (const std::string ch = channelOf(e); !ch.empty()) {
      auto [it, fresh] = lastOnChannel_.try_emplace(ch, e);
      if (!fresh && sameBits(it->second, e)) return;
      it->second = e;
    }
    ReplayEvent r;
    r.op = ReplayEvent::Op::Input;
    r.input = e;
    add(std::move(r));
  });
}

ReplayRecorder::~ReplayRecorder() {
  Input::setTap({});
  engine_.removeSystem(this);
}

void ReplayRecorder::add(ReplayEvent e) {
  if (events_.size() >= replay_limits::kEvents) return;  // the replay of this run will be refused as too long
  e.frame = static_cast<uint64_t>(engine_.clock().frameCount);
  events_.push_back(std::move(e));
}

void ReplayRecorder::beforeStep(double dt) {
  if (engine_.clock().frameCount == 0) dt = 0;  // the engine's first frame runs at time 0 whatever it is given
  if (dt != lastDt_) {
    ReplayEvent e;
    e.op = ReplayEvent::Op::FrameTime;
    e.seconds = dt;
    add(e);
    lastDt_ = dt;
  }
  if (Screen::width != lastW_ || Screen::height != lastH_) {
    ReplayEvent e;
    e.op = ReplayEvent::Op::Screen;
    e.w = lastW_ = Screen::width;
    e.h = lastH_ = Screen::height;
    add(e);
  }
}

void ReplayRecorder::focus(bool focused) {
  ReplayEvent e;
  e.op = ReplayEvent::Op::Focus;
  e.on = focused;
  add(e);
}

void ReplayRecorder::pause(bool paused) {
  ReplayEvent e;
  e.op = ReplayEvent::Op::Pause;
  e.on = paused;
  add(e);
}

void ReplayRecorder::beginLevel() {
  const std::string& scene = engine_.scenes().activeName();
  const GameManager& gm = GameManager::Instance();
  inLevel_ = scene == scenes::Career || scene == scenes::Parking || scene == scenes::Event;
  written_ = false;
  track_.clear();
  // Penalties noted before this level are not its own.
  seenPenalty_ = penalty_log::entries().empty() ? 0 : penalty_log::entries().back().seq;
  penalties_.clear();
  if (!inLevel_) return;
  if (gm.isVRmode) {
    // A remote controller's datagrams are not recorded: such a level cannot be played back.
    inLevel_ = false;
    return;
  }
  mode_ = scene == scenes::Parking ? ReplayMode::Parking : scene == scenes::Event ? ReplayMode::Event : ReplayMode::Career;
  level_ = mode_ == ReplayMode::Parking ? gm.PLevel : mode_ == ReplayMode::Event ? 0 : gm.CLevel;
  levelStart_ = nextSample_ = engine_.clock().time;
  driveStart_ = -1;
  levelStartFrame_ = static_cast<uint64_t>(engine_.clock().frameCount);
}

void ReplayRecorder::endLevel(ReplayResult result) {
  written_ = true;
  if (result == ReplayResult::Completed || result == ReplayResult::Failed) backUpSave();
  Replay r = header_;
  r.mode = mode_;
  r.level = level_;
  r.result = result;
  r.seconds = static_cast<float>(engine_.clock().time - levelStart_);
  r.frames = static_cast<uint64_t>(engine_.clock().frameCount);
  r.stateHash = stateHash(engine_);
  r.levelStartFrame = levelStartFrame_;
  r.events = events_;
  r.track = track_;
  r.penalties = penalties_;
  std::string error;
  if (auto path = fileReplay(library_, r, error)) {
    lastWritten_ = *path;
    spdlog::info("replay: {} {} {} written to {}", modeName(mode_), level_, resultName(result), path->string());
  } else {
    spdlog::warn("replay: the {} level {} replay was not kept: {}", modeName(mode_), level_, error);
  }
}

void ReplayRecorder::endFrame() {
  if (sceneChanged_) {
    sceneChanged_ = false;
    if (inLevel_ && !written_) endLevel(ReplayResult::Left);
    beginLevel();
  }
  if (!inLevel_ || written_) return;
  CarController* car = CarSettings::activePlayerVehicle();
  const double now = engine_.clock().time;
  if (car) {
    const Vec3 p = car->transform().position();
    // The path starts when the engine first runs (the level's clock starts with it), so a ghost
    // of this run sets off when a later run's driver starts theirs, however long the
    // instructions were read.
    if (driveStart_ < 0 && car->engineRunning) driveStart_ = nextSample_ = now;
    if (driveStart_ >= 0 && now + 1e-9 >= nextSample_) {
      track_.push_back({static_cast<float>(now - driveStart_), p.x, p.y, p.z, car->transform().eulerAngles().y});
      nextSample_ = now + kSampleEvery;
      if (track_.size() >= replay_limits::kTrackSamples) nextSample_ = 1e300;
    }
  }
  // Every penalty charged since the level loaded, as the rules noted it.
  for (const penalty_log::Entry& e : penalty_log::entries()) {
    if (e.seq <= seenPenalty_) continue;
    seenPenalty_ = e.seq;
    if (penalties_.size() >= replay_limits::kPenalties) continue;
    penalties_.push_back({static_cast<float>(e.time - levelStart_), e.at.x, e.at.z,
                          static_cast<PenaltyMark::Kind>(e.kind)});
  }
  const bool complete = shown(level_hud::LevelComplete) || shown(level_hud::GameComplete);
  if (complete || shown(level_hud::LevelFailed)) endLevel(complete ? ReplayResult::Completed : ReplayResult::Failed);
}

void ReplayRecorder::finish() {
  if (inLevel_ && !written_) endLevel(ReplayResult::Unfinished);
}

std::unique_ptr<ReplayRecorder> startRecording(Engine& engine, const AppOptions& opt,
                                               const std::filesystem::path& dataDir) {
  if (!opt.replay.empty() || opt.viewer) return nullptr;
  Replay h;
  h.build = buildIdentity(engine.assetsDir());
  h.seed = opt.seed;
  h.scene = opt.scene.empty() ? std::string(scenes::Splash) : opt.scene;
  const GameManager& gm = GameManager::Instance();
  h.classicMode = gm.isClassicMode, h.parkingMode = gm.isParkingMode, h.viewer = gm.isVRmode, h.event = gm.isEvent;
  h.tutorial = gm.isTutorial, h.music = gm.isMusic, h.sound = gm.isSound;
  h.controls = gm.Controls, h.careerLevel = gm.CLevel, h.parkingLevel = gm.PLevel;
  h.adFill = opt.ads.fillRate, h.adLatency = opt.ads.latency, h.adInitLatency = opt.ads.initLatency;
  h.adSeed = opt.ads.seed, h.adsOff = opt.ads.adsOff, h.adsTest = opt.ads.testMode, h.adAutoClose = opt.ads.autoClose;
  h.analyticsStatus = static_cast<int>(opt.analytics.status);
  h.save = saveSnapshot();
  return std::make_unique<ReplayRecorder>(engine, std::move(h), replayFolder(dataDir));
}

}  // namespace cb
