// Path queries on the shipped city: loads "Environment" headless (its
// navigation mesh is built while the scene loads), then asks for paths
// between points of the roads picked at random (a fixed seed, so every run
// asks the same questions) and prints the time per query with its
// percentiles, how many were found, and the corners per path. It prints; it
// never fails.
// Run: build/bench/bench_nav [queries] (default 5000).
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

#include "app/lib/AppOptions.h"
#include "app/lib/Registration.h"
#include "app/lib/RunOutput.h"
#include "app/lib/Services.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/nav/NavMesh.h"
#include "platform/render/MeshRenderer.h"
#include "session/Scenes.h"

namespace {

using Clock = std::chrono::steady_clock;

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
  const int queries = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 5000;
  const auto dataDir = std::filesystem::temp_directory_path() / ("citybus_bench_nav_" + std::to_string(::getpid()));
  cb::AppOptions opt;
  opt.headless = true;
  opt.dataDir = dataDir;
  opt.ads.autoClose = true;
  cb::registerAllTypes();
  std::vector<double> each;
  size_t found = 0, corners = 0, ends = 0;
  int polygons = 0;
  double loadMs = 0;
  {
    auto services = cb::startServices(opt);
    cb::Engine engine(cb::EngineConfig{opt.assetsDir});
    cb::runWithoutWindow(engine);
    const auto l0 = Clock::now();
    if (std::string err = engine.scenes().loadNow(cb::scenes::Career); !err.empty()) {
      fmt::print("cannot load {}: {}\n", cb::scenes::Career, err);
      return 0;
    }
    loadMs = std::chrono::duration<double, std::milli>(Clock::now() - l0).count();
    engine.step(1.0 / 60);
    // The ends: points of the roads, found by snapping random points of the
    // roads' area to the mesh (a fixed seed: every run asks the same).
    cb::Vec3 lo(1e30f), hi(-1e30f);
    const cb::NavMeshSurface* surface = nullptr;
    for (cb::NavMeshSurface* s : cb::NavMeshSurface::active()) {
      if (!s->built()) continue;
      surface = s;
      polygons += s->data().polygonCount();
      for (cb::MeshRenderer* mr : s->gameObject().GetComponentsInChildren<cb::MeshRenderer>()) {
        const cb::Vec3 p = mr->transform().position(), sc = mr->transform().lossyScale();
        const float half = (mr->mesh == "plane" ? 5.f : 0.5f) * std::max(sc.x, sc.z);
        lo = glm::min(lo, p - cb::Vec3(half, 0, half));
        hi = glm::max(hi, p + cb::Vec3(half, 0, half));
      }
    }
    if (!surface) {
      fmt::print("the city has no navigation mesh to ask\n");
      return 0;
    }
    std::mt19937 pick(1);
    std::vector<cb::Vec3> pieces;
    std::uniform_real_distribution<float> ux(lo.x, hi.x), uz(lo.z, hi.z);
    for (int tries = 0; tries < 100000 && pieces.size() < 1024; ++tries) {
      cb::Vec3 on;
      if (surface->data().nearestPoint({ux(pick), (lo.y + hi.y) / 2, uz(pick)}, 4.f, on)) pieces.push_back(on);
    }
    ends = pieces.size();
    if (pieces.size() < 2) {
      fmt::print("no points found on the navigation mesh\n");
      return 0;
    }
    std::uniform_int_distribution<size_t> any(0, pieces.size() - 1);
    each.reserve(static_cast<size_t>(queries));
    cb::NavMeshPath path;
    for (int i = 0; i < queries; ++i) {
      const cb::Vec3 from = pieces[any(pick)], to = pieces[any(pick)];
      const auto q0 = Clock::now();
      const bool ok = cb::NavMesh::CalculatePath(from, to, cb::NavMeshAreas::AllAreas, path);
      each.push_back(std::chrono::duration<double, std::micro>(Clock::now() - q0).count());
      if (ok) ++found, corners += path.corners.size();
    }
  }
  std::filesystem::remove_all(dataDir);
  double total = 0;
  for (double t : each) total += t;
  fmt::print("bench_nav: {} path queries between {} points on the roads of \"{}\" ({} polygons; scene load {:.0f} ms)\n",
             queries, ends, cb::scenes::Career, polygons, loadMs);
  fmt::print("{:>10} {:>10} {:>10} {:>10} {:>10} {:>10} {:>14}\n", "mean us", "p50 us", "p90 us", "p99 us",
             "max us", "found", "corners/path");
  fmt::print("{:10.1f} {:10.1f} {:10.1f} {:10.1f} {:10.1f} {:9.1f}% {:14.1f}\n", total / queries,
             percentile(each, 0.5), percentile(each, 0.9), percentile(each, 0.99),
             *std::max_element(each.begin(), each.end()), 100.0 * found / queries,
             found ? double(corners) / found : 0.0);
  return 0;
}
