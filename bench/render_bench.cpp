// Cost per frame of drawing at 1280x720, in two scenes: the grey-box city
// (2,000 primitive mesh renderers and 100 UI widgets) and career level 0 of
// the shipped city with its modelled buses, cars and people. Each is drawn
// the old way (one draw call per renderer, no shadows, no multisampling) and
// the current way (instanced batches, sun shadows, 4x multisampling).
// Prints draw calls, triangles, the CPU time of building the draw lists and
// submitting them, and the whole frame with the GPU's work (glFinish); and,
// for the grey-box city, a bare loop submitting its visible triangles
// pre-transformed in one call. It never fails.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL2/SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/input/Register.h"
#include "platform/render/Camera.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Register.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Register.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "app/lib/AutopilotRun.h"
#include "app/lib/Registration.h"
#include "platform/core/Screen.h"
#include "session/Scenes.h"

using namespace cb;
using Wall = std::chrono::steady_clock;

namespace {

double usSince(Wall::time_point t0) {
  return std::chrono::duration<double, std::micro>(Wall::now() - t0).count();
}

void buildCity() {
  auto* cam = GameObject::Create("Camera");
  cam->tag = "MainCamera";
  cam->AddComponent<Camera>()->farClipPlane = 600;
  cam->transform().setLocalPosition({0, 25, -40});
  cam->transform().setLocalRotation(quatFromEuler({20, 0, 0}));
  GameObject::Create("Sun")->AddComponent<Light>();
  const char* meshes[] = {"box", "box", "cylinder", "box", "sphere"};
  for (int i = 0; i < 2000; ++i) {
    auto* g = GameObject::Create(fmt::format("Block{}", i));
    const int gx = i % 50, gz = i / 50;
    g->transform().setLocalPosition({(gx - 25) * 12.f, 4.f, gz * 12.f});
    g->transform().setLocalScale({6.f, 4.f + (i * 7) % 20, 6.f});
    auto* mr = g->AddComponent<MeshRenderer>();
    mr->mesh = meshes[i % 5];
    mr->material().color = {0.3f + (i % 7) * 0.1f, 0.5f, 0.4f + (i % 3) * 0.2f, 1};
  }
  auto* canvas = GameObject::Create("Canvas");
  canvas->AddComponent<Canvas>();
  for (int i = 0; i < 100; ++i) {
    auto* w = GameObject::Create(fmt::format("Widget{}", i), canvas);
    auto* rt = w->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0, 0};
    rt->anchoredPosition = {static_cast<float>((i % 10) * 125), static_cast<float>((i / 10) * 70)};
    rt->sizeDelta = {120, 60};
    if (i % 2)
      w->AddComponent<Image>()->color = {0.1f, 0.6f, 0.3f, 0.9f};
    else
      w->AddComponent<Text>()->text = fmt::format("Stop {}", i);
  }
}


struct Mode {
  const char* name;
  bool batching, shadows;
  int samples;
  int shadowBoxes = 2;
};
constexpr Mode kOld{"one call per renderer, no shadows, no MSAA", false, false, 1};
constexpr Mode kNew{"batched + instanced, shadows, 4x MSAA", true, true, 4};
// What a played frame uses on a GL that shades on the CPU (see DesktopRunner).
constexpr Mode kSoft{"batched + instanced, shadows, no MSAA", true, true, 1};
// The same with the near shadow box only (no shadows past 140 m).
constexpr Mode kSoftNear{"the same, near shadow box only", true, true, 1, 1};

struct Figures {
  int drawCalls = 0;
  long triangles = 0;
  size_t items = 0;
  double buildUs = 0, submitUs = 0, frameUs = 0;
};

// Frames of the current scene drawn with one mode; the first frames upload
// meshes and textures and are not counted.
Figures measure(Engine& engine, const Mode& m, int frames = 40) {
  auto* rs = engine.system<RenderSystem>();
  auto* ui = engine.system<UiSystem>();
  GlRenderer gl;
  gl.init();
  gl.batching = m.batching;
  gl.shadows = m.shadows;
  gl.msaaSamples = m.samples;
  gl.shadowBoxes = m.shadowBoxes;
  Figures f;
  for (int i = 0; i < frames + 5; ++i) {
    const auto t0 = Wall::now();
    rs->render();
    ui->layout();
    const double b = usSince(t0);
    const auto t1 = Wall::now();
    gl.draw(rs->frame(), 1280, 720);
    const double s = usSince(t1);
    glFinish();
    const double all = usSince(t0);
    if (i >= 5) f.buildUs += b, f.submitUs += s, f.frameUs += all;
  }
  f.buildUs /= frames, f.submitUs /= frames, f.frameUs /= frames;
  f.drawCalls = gl.stats().drawCalls;
  f.triangles = gl.stats().triangles;
  f.items = static_cast<size_t>(gl.stats().instances);
  return f;
}

void print(const char* scene, const Mode& m, const Figures& f) {
  std::printf("%-14s %-44s %5d draw calls %8ld triangles %5zu items | lists %6.2f ms, submit %7.2f ms, frame %7.2f ms\n",
              scene, m.name, f.drawCalls, f.triangles, f.items, f.buildUs / 1000, f.submitUs / 1000,
              f.frameUs / 1000);
}

}  // namespace

int main() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::printf("render bench: no video (%s); skipped\n", SDL_GetError());
    return 0;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_Window* win = SDL_CreateWindow("render bench", 0, 0, 1280, 720, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext ctx = win ? SDL_GL_CreateContext(win) : nullptr;
  if (!ctx) {
    std::printf("render bench: no GL context (%s); skipped\n", SDL_GetError());
    return 0;
  }
  SDL_GL_SetSwapInterval(0);
  std::printf("GL: %s, 1280x720\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  Screen::width = 1280;
  Screen::height = 720;
  registerAllTypes();
  Figures greyOld, greyNew, careerOld, careerNew;
  {
    Engine engine;
    buildCity();
    engine.step(0);
    greyOld = measure(engine, kOld);
    greyNew = measure(engine, kNew);
    print("grey-box city", kOld, greyOld);
    print("grey-box city", kNew, greyNew);
    print("grey-box city", kSoft, measure(engine, kSoft));
    print("grey-box city", kSoftNear, measure(engine, kSoftNear));

    // The same visible triangles, already in world space, in one buffer.
    auto* rs = engine.system<RenderSystem>();
    rs->render();
    std::vector<float> verts;
    std::vector<uint32_t> idx;
    for (const DrawItem& it : rs->frame().views.at(0).opaque) {
      const auto base = static_cast<uint32_t>(verts.size() / 3);
      for (const Vec3& v : it.mesh->vertices) {
        const Vec4 w = it.model * Vec4(v, 1);
        verts.insert(verts.end(), {w.x, w.y, w.z});
      }
      for (uint32_t i : it.mesh->triangles) idx.push_back(base + i);
    }
    GLuint vao = 0, vbo = 0, ibo = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * 4), verts.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    const int frames = 40;
    double bare = 0;
    for (int f = 0; f < frames + 5; ++f) {
      const auto t0 = Wall::now();
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glBindVertexArray(vao);
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(idx.size()), GL_UNSIGNED_INT, nullptr);
      const double s = usSince(t0);
      glFinish();
      if (f >= 5) bare += s;
    }
    std::printf("grey-box city: bare single draw call submits in %.2f ms; batched submission is %.1fx that\n",
                bare / frames / 1000, greyNew.submitUs / std::max(bare / frames, 1e-3));
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
    glDeleteVertexArrays(1, &vao);
  }
  {
    Engine engine;
    selectCareerLevel(0);
    if (std::string err = engine.scenes().loadNow(scenes::Career); !err.empty()) {
      std::printf("render bench: career scene does not load (%s); skipped\n", err.c_str());
    } else {
      // The level lays itself out over its first seconds (bus, cameras, stops).
      for (int i = 0; i < 6 * 60; ++i) engine.step(1.0 / 60);
      careerOld = measure(engine, kOld);
      careerNew = measure(engine, kNew);
      // On a loaded machine one run says little: the two are measured in turn,
      // three times, and the fastest of each is kept.
      Figures careerSoft, careerNear;
      for (int round = 0; round < 3; ++round) {
        const Figures a = measure(engine, kSoft), b = measure(engine, kSoftNear);
        if (round == 0 || a.frameUs < careerSoft.frameUs) careerSoft = a;
        if (round == 0 || b.frameUs < careerNear.frameUs) careerNear = b;
      }
      print("career level 0", kOld, careerOld);
      print("career level 0", kNew, careerNew);
      print("career level 0", kSoft, careerSoft);
      print("career level 0", kSoftNear, careerNear);
      GlRenderer probe;
      probe.init();
      const Figures& played = probe.softwareRasterizer() ? careerSoft : careerNew;
      std::printf("career level 0 as played here (%s): %d draw calls (goal <= 300); frame %.2f ms against the "
                  "grey-box city's old frame %.2f ms: ratio %.2f\n",
                  probe.softwareRasterizer() ? "software GL, no MSAA" : "4x MSAA", played.drawCalls,
                  played.frameUs / 1000, greyOld.frameUs / 1000, played.frameUs / std::max(greyOld.frameUs, 1.0));
    }
  }
  SDL_GL_DeleteContext(ctx);
  SDL_DestroyWindow(win);
  SDL_Quit();
  return 0;
}
