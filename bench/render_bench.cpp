// CPU cost per frame of drawing a city: 2,000 mesh renderers and 100 UI
// widgets. Measures, per frame: building the draw lists (culling, LOD, UI
// layout and draw list) and submitting them to GL; and, for comparison, a
// bare loop submitting the same visible triangles pre-transformed in one
// draw call. Prints microseconds per frame and the ratio; it never fails.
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
  cam->transform().localPosition = {0, 25, -40};
  cam->transform().localRotation = quatFromEuler({20, 0, 0});
  GameObject::Create("Sun")->AddComponent<Light>();
  const char* meshes[] = {"box", "box", "cylinder", "box", "sphere"};
  for (int i = 0; i < 2000; ++i) {
    auto* g = GameObject::Create(fmt::format("Block{}", i));
    const int gx = i % 50, gz = i / 50;
    g->transform().localPosition = {(gx - 25) * 12.f, 4.f, gz * 12.f};
    g->transform().localScale = {6.f, 4.f + (i * 7) % 20, 6.f};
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
  std::printf("GL: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

  TypeRegistry& reg = TypeRegistry::instance();
  registerRenderTypes(reg);
  registerUiTypes(reg);
  registerInputTypes(reg);
  {
    Engine engine;
    buildCity();
    GlRenderer gl;
    gl.init();
    engine.step(0);
    auto* rs = engine.system<RenderSystem>();
    auto* ui = engine.system<UiSystem>();
    const int frames = 120;
    double build = 0, uiPass = 0, submit = 0;
    for (int f = 0; f < frames + 10; ++f) {
      const auto t0 = Wall::now();
      rs->render();
      const double b = usSince(t0);
      const auto t1 = Wall::now();
      ui->layout();
      const double u = usSince(t1);
      const auto t2 = Wall::now();
      gl.draw(rs->frame(), 1280, 720);
      const double s = usSince(t2);
      glFinish();  // keep the GPU's work out of the next frame's timing
      if (f >= 10) build += b, uiPass += u, submit += s;  // the first frames upload meshes
    }
    // The same visible triangles, already in world space, in one buffer.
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
    double bare = 0;
    for (int f = 0; f < frames + 10; ++f) {
      const auto t0 = Wall::now();
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glBindVertexArray(vao);
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(idx.size()), GL_UNSIGNED_INT, nullptr);
      const double s = usSince(t0);
      glFinish();
      if (f >= 10) bare += s;
    }
    const double ours = (build + uiPass + submit) / frames;
    std::printf("city: 2000 mesh renderers (%zu visible, %zu triangles), 100 UI widgets (%zu draw commands)\n",
                rs->frame().views.at(0).opaque.size(), idx.size() / 3, ui->widgets().cmds.size());
    std::printf("per frame: draw lists %.1f us, UI layout %.1f us, GL submission %.1f us (%d draw calls)\n",
                build / frames, uiPass / frames, submit / frames, gl.drawCalls());
    std::printf("per frame: total %.1f us; bare single draw call %.1f us; ratio %.1fx\n", ours, bare / frames,
                ours / std::max(bare / frames, 1e-3));
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
    glDeleteVertexArrays(1, &vao);
  }
  SDL_GL_DeleteContext(ctx);
  SDL_DestroyWindow(win);
  SDL_Quit();
  return 0;
}
