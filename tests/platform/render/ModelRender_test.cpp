// Draws a bus and a car offscreen with the real GL renderer: the silhouette
// of each model covers its collider seen from the side and no more than its
// mirrors and roof stick out, and switching the bus's lamps on changes the
// pixels where the lamps are. Skipped where no GL context can be made.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "platform/core/SceneLoader.h"
#include "platform/core/Screen.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/RenderSystem.h"
#include "tests/support/EngineFixture.h"
#include "app/lib/AutopilotRun.h"
#include "session/GameManager.h"
#include "session/Scenes.h"
#include "vehicle/BusLights.h"

namespace cb::test {
namespace {

constexpr int kW = 640, kH = 360;
constexpr float kHalfHeight = 4.f;  // metres: the orthographic view is 8 m tall
const Color kBackground{0.2f, 0.4f, 0.6f, 1};

class ModelRender : public EngineTest {
 protected:
  void SetUp() override {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no video: " << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    win_ = SDL_CreateWindow("model render test", 0, 0, kW, kH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ctx_ = win_ ? SDL_GL_CreateContext(win_) : nullptr;
    if (!ctx_) GTEST_SKIP() << "no GL 3.3 context: " << SDL_GetError();
    gl_ = std::make_unique<GlRenderer>();
    ASSERT_TRUE(gl_->init());
    gl_->shadows = false;  // flat, repeatable pictures
    gl_->msaaSamples = 1;
    target_ = GlRenderer::makeTarget(kW, kH);
    ASSERT_NE(target_.fbo, 0u);
    Screen::width = kW;
    Screen::height = kH;
    GameObject::Create("Sun")->AddComponent<Light>();
    cam_ = GameObject::Create("Camera")->AddComponent<Camera>();
    cam_->gameObject().tag = "MainCamera";
    cam_->orthographic = true;
    cam_->orthographicSize = kHalfHeight;
    cam_->nearClipPlane = 0.1f;
    cam_->farClipPlane = 100.f;
    cam_->backgroundColor = kBackground;
  }
  void TearDown() override {
    if (target_.fbo) GlRenderer::freeTarget(target_);
    gl_.reset();
    engine.reset();  // meshes are uploaded per renderer; nothing GL survives it
    if (ctx_) SDL_GL_DeleteContext(ctx_);
    if (win_) SDL_DestroyWindow(win_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  /// Looks from `eye` towards `target` (level) and draws one frame.
  std::vector<unsigned char> shoot(Vec3 eye, float yaw) {
    cam_->transform().setLocalPosition(eye);
    cam_->transform().setLocalRotation(quatFromEuler({0, yaw, 0}));
    auto* rs = engine->system<RenderSystem>();
    rs->render();
    glBindFramebuffer(GL_FRAMEBUFFER, target_.fbo);
    gl_->draw(rs->frame(), kW, kH);
    glBindFramebuffer(GL_FRAMEBUFFER, target_.fbo);
    auto px = GlRenderer::readPixels(kW, kH);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return px;
  }
  static bool background(const std::vector<unsigned char>& px, int x, int y) {
    const unsigned char* p = &px[(static_cast<size_t>(y) * kW + x) * 4];
    return std::abs(p[0] - 51) <= 2 && std::abs(p[1] - 102) <= 2 && std::abs(p[2] - 153) <= 2;
  }
  /// Metres per pixel of the orthographic view.
  static float metres() { return 2 * kHalfHeight / kH; }

  // The silhouette's box in metres, in the view's own right and up, and how
  // much of a box (same units) it covers.
  struct Box {
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
  };
  static Box silhouette(const std::vector<unsigned char>& px) {
    Box b;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (!background(px, x, y)) {
          const float mx = (x + 0.5f - kW / 2.f) * metres(), my = (kH / 2.f - y - 0.5f) * metres();
          b.x0 = std::min(b.x0, mx), b.x1 = std::max(b.x1, mx), b.y0 = std::min(b.y0, my), b.y1 = std::max(b.y1, my);
        }
    return b;
  }
  static float covered(const std::vector<unsigned char>& px, const Box& want) {
    int in = 0, all = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const float mx = (x + 0.5f - kW / 2.f) * metres(), my = (kH / 2.f - y - 0.5f) * metres();
        if (mx < want.x0 || mx > want.x1 || my < want.y0 || my > want.y1) continue;
        ++all;
        in += background(px, x, y) ? 0 : 1;
      }
    return all ? static_cast<float>(in) / all : 0.f;
  }

  Camera* cam_ = nullptr;
  std::unique_ptr<GlRenderer> gl_;
  GlRenderer::Target target_;
  SDL_Window* win_ = nullptr;
  SDL_GLContext ctx_ = nullptr;
};

struct Shot {
  const char* prefab;
  const char* collider;  // object holding the model's box collider
  float stickOutSide;    // metres the silhouette may exceed the box along it (mirrors)
  float stickOutUp;      // and above it (roof pods, taxi sign), and below (tyres)
  float coverage;        // share of the box the model fills (a car is no box)
};

class ModelSilhouette : public ModelRender, public ::testing::WithParamInterface<Shot> {};

TEST_P(ModelSilhouette, CoversItsColliderSeenFromTheSide) {
  const Shot& s = GetParam();
  GameObject* root = InstantiatePrefab(s.prefab);
  ASSERT_NE(root, nullptr);
  // The bus's own cameras stay off: this view only.
  for (auto* c : root->GetComponentsInChildren<Camera>()) c->gameObject().SetActive(false);
  auto* box = root->findChild(s.collider)->GetComponent<BoxCollider>();
  ASSERT_NE(box, nullptr);
  // From the right (+x) looking left: screen right is the model's front (+z).
  const auto px = shoot({30, box->center().y, box->center().z}, -90.f);
  const Box sil = silhouette(px);
  const Vec3 lo = box->center() - box->size() * 0.5f, hi = box->center() + box->size() * 0.5f;
  const float cy = box->center().y;
  const Box want{lo.z - box->center().z, hi.z - box->center().z, lo.y - cy, hi.y - cy};
  const float tol = 2 * metres();
  EXPECT_LE(sil.x0, want.x0 + tol);
  EXPECT_GE(sil.x0, want.x0 - s.stickOutSide - tol);
  EXPECT_GE(sil.x1, want.x1 - tol);
  EXPECT_LE(sil.x1, want.x1 + s.stickOutSide + tol);
  EXPECT_GE(sil.y1, want.y1 - tol);
  EXPECT_LE(sil.y1, want.y1 + s.stickOutUp + tol);
  EXPECT_LE(sil.y0, want.y0 + tol);
  EXPECT_GE(sil.y0, want.y0 - s.stickOutUp - tol);
  // Solid where the collider is (windows are glazed, arches hold tyres).
  EXPECT_GT(covered(px, want), s.coverage);
}

INSTANTIATE_TEST_SUITE_P(Models, ModelSilhouette,
                         ::testing::Values(Shot{"buses/bus0", "ve_Bus_SP_collider_base", 0.35f, 0.5f, 0.93f},
                                           Shot{"buses/bus2", "ve_Bus_SP_collider_base", 0.35f, 0.5f, 0.93f},
                                           Shot{"route/janta_car", "Car_Body", 0.05f, 0.35f, 0.75f},
                                           Shot{"route/janta_car_van", "Car_Body", 0.05f, 0.35f, 0.85f},
                                           Shot{"route/janta_car_taxi", "Car_Body", 0.05f, 0.35f, 0.65f}),
                         [](const auto& info) {
                           std::string n = info.param.prefab;
                           for (char& c : n)
                             if (c == '/') c = '_';
                           return n;
                         });

TEST_F(ModelRender, LampsLightUpWhenSwitchedOn) {
  GameObject* bus = InstantiatePrefab("buses/bus0");
  ASSERT_NE(bus, nullptr);
  for (auto* c : bus->GetComponentsInChildren<Camera>()) c->gameObject().SetActive(false);
  auto* lamps = bus->GetComponentInChildren<BusLights>();
  ASSERT_NE(lamps, nullptr);
  // The lamps are set by hand: no frame runs, so the bus does not fall.
  lamps->Update();
  // From ahead, looking back at the front; then from behind at the back.
  auto front = [&] { return shoot({0, 1.6f, 30}, 180.f); };
  auto back = [&] { return shoot({0, 1.6f, -30}, 0.f); };
  const auto frontOff = front(), backOff = back();
  lamps->SetHeadlights(1);
  lamps->Update();
  const auto frontOn = front(), backOn = back();
  auto changed = [](const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, float& lowest) {
    int n = 0;
    lowest = 1e9f;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const size_t i = (static_cast<size_t>(y) * kW + x) * 4;
        const int d = std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]);
        if (d > 60) ++n, lowest = std::min(lowest, static_cast<float>(y));
      }
    return n;
  };
  float topRow = 0;
  // Two headlamps of 0.32 x 0.22 m are about 280 pixels at this scale.
  EXPECT_GT(changed(frontOff, frontOn, topRow), 150);
  EXPECT_GT(topRow, kH / 2.f) << "the headlamps sit low on the front";
  EXPECT_GT(changed(backOff, backOn, topRow), 100);  // tail lamps with them
  // Off again: the picture is the dark one.
  lamps->SetHeadlights(0);
  lamps->Update();
  EXPECT_EQ(changed(frontOff, front(), topRow), 0);
}

// The career level as it starts, drawn with shadows: repeated meshes share
// instanced calls, so the whole frame stays far below one call per object.
// The render bench measured 122 calls for about 1,200 drawn objects.
TEST_F(ModelRender, TheCareerLevelDrawsInAFewHundredCallsAtMost) {
  selectCareerLevel(0);
  ASSERT_EQ(engine->scenes().loadNow(scenes::Career), "");
  advance(6.0, 1.0 / 60);  // the level lays itself out (bus, cameras, stops)
  gl_->shadows = true;
  auto* rs = engine->system<RenderSystem>();
  rs->render();
  glBindFramebuffer(GL_FRAMEBUFFER, target_.fbo);
  gl_->draw(rs->frame(), kW, kH);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  const auto& st = gl_->stats();
  EXPECT_GT(st.instances, 600) << "the city is drawn";
  EXPECT_LE(st.drawCalls, 200);
  // Without batching the same frame is one call per object.
  gl_->batching = false;
  gl_->draw(rs->frame(), kW, kH);
  EXPECT_GT(gl_->stats().drawCalls, st.instances);
  GameManager::Instance().resetForTests();
}

}  // namespace
}  // namespace cb::test
