/*
 * Draws the best earlier run of the current career or parking level as a pale copy of the player's
 * bus. Each scene load picks one recorded path or leaves the path empty; each rendered frame then
 * reads a pose from it and fills the render system's overlay list with the bus's meshes moved to
 * that pose. The two steps share the path and the clock time at which this run's engine started.
 */
#include "app/lib/Ghost.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "app/lib/AppOptions.h"
#include "app/lib/BuildIdentity.h"
#include "app/lib/ReplayLibrary.h"
#include "platform/car/CarController.h"
#include "platform/car/CarSettings.h"
#include "platform/core/Config.h"
#include "platform/core/GameObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/store/DataDir.h"
#include "session/GameManager.h"
#include "session/Scenes.h"

namespace cb {
namespace {
/// The ghost's look: the bus's own shapes in a pale, glowing blue, half see-through.
constexpr Color kGlow{0.55f, 0.8f, 1.f, 0.5f};
/// How much of the bus's own colour shows through the glow.
constexpr float kOwnColour = 0.35f;
}  // namespace

Ghost::Ghost(Engine& engine, std::filesystem::path library) : engine_(engine), library_(std::move(library)) {
  engine_.addSystem(this);
  sceneLoaded();  // the first scene may be a level
}

Ghost::~Ghost() {
  // The overlay list belongs to the render system, so the ghost's last items are taken out before
  // the ghost itself goes.
  if (auto* rs = engine_.system<RenderSystem>()) rs->overlay.clear();
  engine_.removeSystem(this);
}

void Ghost::sceneLoaded() {
  // Both are reset before the first early return, so a scene with no ghost cannot inherit the path
  // or the start time of the level before it.
  track_.clear();
  driveStart_ = -1;
  const std::string& scene = engine_.scenes().activeName();
  const GameManager& gm = GameManager::Instance();
  if (gm.isVRmode || (scene != scenes::Career && scene != scenes::Parking)) return;
  const ReplayMode mode = scene == scenes::Parking ? ReplayMode::Parking : ReplayMode::Career;
  const auto file = bestReplayPath(library_, mode, mode == ReplayMode::Parking ? gm.PLevel : gm.CLevel);
  // The error_code form does not throw. A level without a best run is an ordinary case and returns
  // without a log line.
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return;
  std::string error;
  auto best = readReplay(file, error);
  if (!best) {
    spdlog::warn("ghost: {}: {}", file.string(), error);
    return;
  }
  // Another build's path may not fit this build's city.
  if (best->build != buildIdentity(engine_.assetsDir())) {
    spdlog::info("ghost: {} was recorded by another build; no ghost", file.string());
    return;
  }
  track_ = std::move(best->track);
  spdlog::info("ghost: the best run of {} level {} ({:.1f} s) drives along", modeName(mode), best->level, best->seconds);
}

bool Ghost::poseAt(const std::vector<TrackSample>& track, float t, TrackSample& out) {
  if (track.empty()) return false;
  // These two returns hold the pose at the ends. Past them t lies strictly inside the path, so the
  // search below finds neither begin() nor end(), and `it - 1` is valid.
  if (t <= track.front().t) return out = track.front(), true;
  if (t >= track.back().t) return out = track.back(), true;
  // The first sample after t.
  const auto it = std::upper_bound(track.begin(), track.end(), t,
                                   [](float v, const TrackSample& s) { return v < s.t; });
  const TrackSample& b = *it;
  const TrackSample& a = *(it - 1);
  const float span = b.t - a.t;
  const float f = span > 0 ? (t - a.t) / span : 1.f;
  out.t = t;
  out.x = a.x + (b.x - a.x) * f;
  out.y = a.y + (b.y - a.y) * f;
  out.z = a.z + (b.z - a.z) * f;
  // From 350 to 10 degrees the difference is -340, which becomes +20: halfway the yaw is 360, not
  // 180.
  float turn = std::fmod(b.yaw - a.yaw, 360.f);  // the short way round
  if (turn > 180.f) turn -= 360.f;
  if (turn < -180.f) turn += 360.f;
  out.yaw = a.yaw + turn * f;
  return true;
}

void Ghost::render() {
  auto* rs = engine_.system<RenderSystem>();
  if (!rs) return;
  // Cleared before the early returns below, so switching the ghost off or losing the bus also
  // removes the previous frame's items.
  rs->overlay.clear();
  drawn_ = 0;
  if (!rs->buildDrawLists || track_.empty() || !gameConfig().ghostShow) return;
  CarController* car = CarSettings::activePlayerVehicle();
  if (!car) return;
  // The ghost waits at the start until this run's engine first runs, then sets off.
  if (driveStart_ < 0 && car->engineRunning) driveStart_ = engine_.clock().time;
  TrackSample pose;
  poseAt(track_, driveStart_ < 0 ? 0.f : static_cast<float>(engine_.clock().time - driveStart_), pose);
  // Each renderer of the player's bus, moved from the bus's pose to the ghost's.
  const Transform& bus = car->transform();
  Mat4 ghost = glm::mat4_cast(quatFromEuler(Vec3(0, pose.yaw, 0)));
  ghost[3] = Vec4(pose.x, pose.y, pose.z, 1);
  // Undoes the bus's own pose, then applies the ghost's. With equal headings, a bus at x = 10 and
  // a ghost at x = 14, a wheel at x = 11 is drawn at x = 15.
  const Mat4 fromBus = ghost * glm::inverse(bus.localToWorld());
  for (MeshRenderer* mr : car->gameObject().GetComponentsInChildren<MeshRenderer>()) {
    if (!mr->enabled() || !mr->gameObject().activeInHierarchy()) continue;
    MeshRef mesh = mr->sharedMesh();
    if (!mesh) continue;
    const Material& mat = mr->sharedMaterial();
    if (mat.color.a < 0.999f) continue;  // the windows: the ghost is see-through anyway
    // Each channel goes 35% of the way from the glow to the material: a red of 1 gives 0.55 + 0.45
    // * 0.35 = 0.7075. Alpha is the glow's 0.5 throughout.
    DrawItem item{mesh.get(),
                  fromBus * mr->gameObject().transform().localToWorld(),
                  Color{kGlow.r + (mat.color.r - kGlow.r) * kOwnColour, kGlow.g + (mat.color.g - kGlow.g) * kOwnColour,
                        kGlow.b + (mat.color.b - kGlow.b) * kOwnColour, kGlow.a},
                  {},
                  mat.mainTextureOffset,
                  mat.mainTextureScale,
                  true,
                  false};
    rs->overlay.push_back(std::move(item));
  }
  drawn_ = rs->overlay.size();
}

std::filesystem::path ghostDataDir(const AppOptions& opt) {
  return opt.dataDir.empty() ? defaultDataDir() : opt.dataDir;
}

std::unique_ptr<Ghost> startGhost(Engine& engine, const std::filesystem::path& dataDir) {
  if (dataDir.empty()) return nullptr;
  return std::make_unique<Ghost>(engine, replayFolder(dataDir));
}

}  // namespace cb
