/*
 * Runs the game in an SDL window, from opening it to the exit code. runDesktop sets up the window,
 * services, renderer, audio and engine in that order, loads the first scene, then loops: scripted
 * input, SDL events, one engine step, drawing, captures, buffer swap. The same loop serves three
 * kinds of run: played by the wall clock, stepped at a fixed rate for a screenshot, or driven by a
 * recorded replay that shuts out live input. drawFrame paints both the window and enlarged
 * captures, so the two show the same scene and UI.
 */
#include "app/lib/DesktopRunner.h"

// Has to come before the GL header, which declares newer functions such as glBindFramebuffer only
// when this is set.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <iostream>
#include <fmt/format.h>
#include <imgui.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>

#include "app/lib/DesktopInput.h"
#include "app/lib/DesktopPainter.h"
#include "app/lib/FirstScene.h"
#include "app/lib/Registration.h"
#include "app/lib/ReplayPlayer.h"
#include "app/lib/Ghost.h"
#include "app/lib/ReplayRecorder.h"
#include "route/RouteDebrief.h"
#include "app/lib/RunOutput.h"
#include "app/lib/Services.h"
#include "app/lib/SoundWiring.h"
#include "platform/audio/AudioCapture.h"
#include "platform/audio/SdlAudio.h"
#include "platform/core/Application.h"
#include "platform/core/Config.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/ScreenCapture.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "session/Scenes.h"

namespace cb {
namespace {

// The SDL window and its GL context, closed in the right order.
struct Window {
  SDL_Window* win = nullptr;
  SDL_GLContext gl = nullptr;
  // Set once both ImGui backends have started, so the destructor never shuts down one that did
  // not.
  bool imgui = false;
  // Undoes only what openWindow got done, in reverse: the ImGui backends free GL objects and need
  // the context, and the context belongs to the window.
  ~Window() {
    if (imgui) {
      ImGui_ImplOpenGL3_Shutdown();
      ImGui_ImplSDL2_Shutdown();
      ImGui::DestroyContext();
    }
    if (gl) SDL_GL_DeleteContext(gl);
    if (win) SDL_DestroyWindow(win);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
  }
};

// Returns an empty string on success, otherwise the reason. After a failure the handles made so
// far stay in `w` for its destructor to release.
std::string openWindow(Window& w, bool vsync) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0)
    return fmt::format("video cannot start ({})", SDL_GetError());
  // These attributes take effect when the window and context are created, so they must be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  const GameConfig& cfg = gameConfig();
  w.win = SDL_CreateWindow("City Bus", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, cfg.windowWidth,
                           cfg.windowHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w.win) return fmt::format("the window cannot be made ({})", SDL_GetError());
  w.gl = SDL_GL_CreateContext(w.win);
  if (!w.gl) return fmt::format("no OpenGL 3.3 context ({})", SDL_GetError());
  SDL_GL_MakeCurrent(w.win, w.gl);
  SDL_GL_SetSwapInterval(vsync ? 1 : 0);
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini in the player's folder
  ImGui::GetIO().LogFilename = nullptr;
  if (!ImGui_ImplSDL2_InitForOpenGL(w.win, w.gl) || !ImGui_ImplOpenGL3_Init("#version 330")) {
    // w.imgui is still false here, so the destructor would leave this context alone; it is
    // destroyed on the spot.
    ImGui::DestroyContext();
    return "the UI painter cannot start";
  }
  w.imgui = true;
  return {};
}

// One frame into the bound framebuffer of `k` times the window's drawable
// size: the scene, then the widgets, then the immediate-mode pass. `ppp` is
// drawable pixels per window point (ImGui works in points).
void drawFrame(GlRenderer& gl, const Engine& engine, const UiFonts& fonts, int fbw, int fbh, float ppp, int k,
               const std::string& saveNotice = {}) {
  auto* rs = engine.system<RenderSystem>();
  const int tw = fbw * k, th = fbh * k;
  glViewport(0, 0, tw, th);
  if (!rs || rs->frame().views.empty()) {
    // No camera in the scene: the menu's flat backdrop.
    glClearColor(0.16f, 0.2f, 0.27f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  if (rs) gl.draw(rs->frame(), tw, th);
  // Both backends prepare the frame before ImGui::NewFrame, and the SDL one fills in display size,
  // scale and time from the window. The values below must therefore be set after it and before
  // NewFrame.
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGuiIO& io = ImGui::GetIO();
  // With fbw 1280, ppp 2 and k 2 the display is 640 points wide at scale 4, which gives the 2560
  // pixels of tw. The layout stays the same at any k; only the pixel density grows.
  io.DisplaySize = ImVec2(static_cast<float>(fbw) / ppp, static_cast<float>(fbh) / ppp);
  io.DisplayFramebufferScale = ImVec2(ppp * k, ppp * k);
  // ImGui refuses a frame time of zero, and an enlarged capture draws a second ImGui frame right
  // after the first.
  io.DeltaTime = std::max(io.DeltaTime, 1e-4f);
  ImGui::NewFrame();
  ImDrawList& dl = *ImGui::GetBackgroundDrawList();
  if (auto* ui = engine.system<UiSystem>()) {
    auto tex = [&](const std::string& n) { return gl.texture(n); };
    // A scratch copy in points. The UI's own lists must stay in pixels, because a capture can draw
    // them again in the same frame.
    UiDrawList points;
    // The order is the stacking order: the immediate pass lands on top of the widgets.
    for (const UiDrawList* l : {&ui->widgets(), &ui->immediate()}) {
      points.cmds = l->cmds;
      for (auto& c : points.cmds) {
        for (auto& p : c.corner) p /= ppp;
        c.fontSize /= ppp;
        c.clip = {c.clip.x / ppp, c.clip.y / ppp, c.clip.width / ppp, c.clip.height / ppp};
      }
      paintUi(dl, points, static_cast<float>(fbh) / ppp, fonts, tex);
    }
  }
  if (!saveNotice.empty()) {
    // A strip along the bottom edge, clear of the HUD's top banners.
    ImDrawList& fg = *ImGui::GetForegroundDrawList();
    const ImVec2 size = io.DisplaySize;
    fg.AddRectFilled(ImVec2(0, size.y - 30), size, IM_COL32(120, 30, 20, 230));
    fg.AddText(fonts.regular ? fonts.regular : ImGui::GetFont(), 16.f, ImVec2(12, size.y - 24),
               IM_COL32(255, 255, 255, 255), saveNotice.c_str());
  }
  // Added after the save notice, so this nearly opaque sheet covers the notice as well as the
  // game.
  if (const std::string& failed = engine.scenes().failedLoad(); !failed.empty()) {
    // The error screen: the game cannot go on from a scene that did not load.
    ImDrawList& fg = *ImGui::GetForegroundDrawList();
    const ImVec2 size = io.DisplaySize;
    fg.AddRectFilled(ImVec2(0, 0), size, IM_COL32(20, 24, 32, 240));
    ImFont* font = fonts.bold ? fonts.bold : ImGui::GetFont();
    // Leaves 60 points on either side: a display 800 wide wraps at 680. Narrow windows still get
    // 200.
    const float wrap = std::max(200.f, size.x - 120.f);
    fg.AddText(font, 30.f, ImVec2(60, size.y * 0.3f), IM_COL32(255, 255, 255, 255), "The game cannot go on");
    fg.AddText(fonts.regular ? fonts.regular : font, 18.f, ImVec2(60, size.y * 0.3f + 50), IM_COL32(230, 230, 230, 255),
               failed.c_str(), nullptr, wrap);
    fg.AddText(fonts.regular ? fonts.regular : font, 18.f, ImVec2(60, size.y * 0.3f + 110),
               IM_COL32(255, 210, 120, 255), "Press Escape or close the window to quit.");
  }
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

bool capture(GlRenderer& gl, const Engine& engine, const UiFonts& fonts, const ScreenCapture::Request& r,
             int fbw, int fbh, float ppp) {
  std::vector<unsigned char> px;
  const auto started = std::chrono::steady_clock::now();
  int w = fbw, h = fbh;
  GLint maxSide = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSide);
  // The driver's largest renderbuffer side limits the enlargement, so a request can come out
  // smaller than asked; the log line below tells when it does.
  const int superSize = ScreenCapture::fitSuperSize(r.superSize, fbw, fbh, maxSide);
  if (superSize < r.superSize)
    spdlog::info("screen capture: {}x asked, {}x taken ({}x{})", r.superSize, superSize, fbw * superSize,
                 fbh * superSize);
  if (superSize <= 1) {
    // At normal size the frame just drawn is read from the back buffer, so this has to run before
    // the swap, after which that buffer's content is undefined. A save notice on the screen ends
    // up in this picture.
    glReadBuffer(GL_BACK);
    px = GlRenderer::readPixels(w, h);
  } else {
    w = fbw * superSize;
    h = fbh * superSize;
    GlRenderer::Target t = GlRenderer::makeTarget(w, h);
    if (!t.fbo) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    // Draws the whole frame again into the larger target rather than stretching pixels, so text
    // and edges gain real detail. No saveNotice is passed, so enlarged pictures come without the
    // strip.
    drawFrame(gl, engine, fonts, fbw, fbh, ppp, superSize);
    px = GlRenderer::readPixels(w, h);
    // The window's framebuffer is bound again, since the next capture in the same batch may read
    // from it.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GlRenderer::freeTarget(t);
  }
  const auto drawn = std::chrono::steady_clock::now();
  const bool ok = writePng(r.path, w, h, px);
  using secs = std::chrono::duration<double>;
  spdlog::info("screen capture: {} ({}x{}): drawn in {:.2f} s, written in {:.2f} s", r.path, w, h,
               secs(drawn - started).count(), secs(std::chrono::steady_clock::now() - drawn).count());
  return ok;
}

// The --press keys due at `now`, fed to the input as the events a person's
// keyboard would send.
void playScript(const std::vector<ScriptedInput>& script, std::vector<int>& state, double now,
                DesktopInput& input, int fbh, float ppp) {
  // Each entry moves from 0 to 1 with its key down and from 1 to 2 with its key up, at most one
  // move per call, so press and release fall in different frames.
  for (size_t i = 0; i < script.size(); ++i) {
    const ScriptedInput& in = script[i];
    int& st = state[i];
    // The tiny margin lets a time summed from many frame steps count as reached when rounding left
    // it just short.
    if (st == 2 || now + 1e-9 < in.from) continue;
    SDL_Event e{};
    {
      const bool release = now + 1e-9 >= in.to;
      // A span already over when first looked at is marked done without events, so no release goes
      // out without its press.
      if (st == 0 && release) {
        st = 2;
        continue;
      }
      if (st == 1 && !release) continue;
      // The zeroed event has repeat at 0, which handle needs in order to accept it. It goes
      // straight to the input and not through SDL's queue, so the main loop's own Escape and F11
      // checks do not see it.
      e.type = st == 0 ? SDL_KEYDOWN : SDL_KEYUP;
      e.key.keysym.scancode = SDL_GetScancodeFromName(in.key.c_str());
      e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
    }
    input.handle(e, fbh, ppp);
    st += 1;
  }
}

// A scripted tap (--tap PATH@SECONDS) goes in as the mouse would: a press
// over the button's centre once the run reaches its time, the release on the
// next frame. "key:Escape" presses and releases the back key instead.
void pushScriptedTap(const AppOptions& opt, Engine& engine, size_t& next, bool& held, int fbh, float ppp,
                     std::ostream& out) {
  auto push = [&](Uint32 type, Vec2 at) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    // An ordinary mouse id: handle ignores mouse events marked as coming from touch.
    e.button.which = 0;
    e.button.x = static_cast<int>(at.x / ppp);
    // The reverse of the conversion in handle: at height 1440 and ppp 2, a y of 1240 becomes (1440
    // - 1240) / 2 = 100.
    e.button.y = static_cast<int>((static_cast<float>(fbh) - at.y) / ppp);
    // Goes through SDL's queue, so ImGui and the main loop meet it like a real click when they
    // poll later in the same frame.
    SDL_PushEvent(&e);
  };
  auto key = [](Uint32 type) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    e.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&e);
  };
  // Kept between calls so the release matches its press: the same kind, and the same point even if
  // the button has moved meanwhile.
  static Vec2 heldAt;
  static bool keyHeld = false;
  // The release takes the whole call, so a tap due at the same moment waits for the next frame.
  if (held) {
    if (keyHeld) key(SDL_KEYUP);
    else push(SDL_MOUSEBUTTONUP, heldAt);
    held = keyHeld = false;
    return;
  }
  // Taps are taken strictly in list order; one with an earlier time placed behind a later one
  // waits for it.
  if (next >= opt.taps.size() || engine.clock().unscaledTime + 1e-9 < opt.taps[next].second) return;
  // The tap is used up before its target is looked for, so one that is not on screen is reported
  // once and not tried again.
  const auto& [path, when] = opt.taps[next++];
  if (path == "key:Escape") {  // the back key
    key(SDL_KEYDOWN);
    held = keyHeld = true;
    out << fmt::format("[{:.2f}s] key Escape\n", engine.clock().unscaledTime);
    return;
  }
  GameObject* g = GameObject::Find(path);
  auto* rt = g ? g->GetComponent<RectTransform>() : nullptr;
  if (!rt || !g->activeInHierarchy()) {
    out << fmt::format("[{:.2f}s] tap {}: not on screen\n", engine.clock().unscaledTime, path);
    return;
  }
  heldAt = rt->screenRect().center();
  push(SDL_MOUSEBUTTONDOWN, heldAt);
  held = true;
  out << fmt::format("[{:.2f}s] tap {}\n", engine.clock().unscaledTime, path);
}

}  // namespace

std::string missingDisplay() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && std::string(driver) == "offscreen") return {};
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  // A variable that is set but empty counts as missing.
  if ((x && *x) || (wl && *wl)) return {};
  return "no display found (DISPLAY and WAYLAND_DISPLAY are unset)";
}

// Returns std::nullopt with the reason in `whyNot` when the display, window or renderer cannot
// start. Otherwise the result is the exit code: 2 for a first scene or scripted key that is
// refused, kDataDirInUse when the services do not start, 3 for a failed scene or screenshot, 4 for
// a failed audio capture, or the replay's own code.
std::optional<int> runDesktop(const AppOptions& opt, std::ostream& out, std::string& whyNot, const Replay* replay) {
  whyNot = missingDisplay();
  if (!whyNot.empty()) return std::nullopt;
  // Declared before the renderer and the input, so it is destroyed after them and the GL context
  // outlives whatever they still hold.
  Window w;
  const bool shooting = !opt.screenshot.empty();
  // Vsync is off for a screenshot run, which has no reason to wait for the monitor.
  whyNot = openWindow(w, !shooting);
  if (!whyNot.empty()) return std::nullopt;

  registerAllTypes();
  std::string busy;
  auto services = replay ? startReplayServices(opt, *replay) : startServices(opt, &busy);
  if (!services) {
    std::cerr << "citybus: " << busy << "\n";
    return kDataDirInUse;
  }
  GlRenderer gl;
  if (!gl.init()) {
    whyNot = "the renderer's shaders do not compile on this GL";
    return std::nullopt;
  }

  const UiFonts fonts = loadUiFonts();
  DesktopInput input;
  SdlAudio audio;
  Engine engine(EngineConfig{opt.assetsDir});
  // Sound is optional: if the device does not open, the game runs on without this system.
  if (audio.open()) engine.addSystem(&audio);
  auto audioCapture = startAudioCapture(engine, opt);
  if (auto* rs = engine.system<RenderSystem>()) rs->hasDisplay = true;
  echoSceneLoads(engine, out);
  const std::string first = opt.scene.empty() ? std::string(scenes::Splash) : opt.scene;
  if (std::string err = loadFirstScene(engine, first); !err.empty()) {
    out << "cannot start: " << err << "\n";
    // Taken out before the return destroys them. The capture is declared after the engine and so
    // goes first, which would leave the engine holding a dead pointer.
    engine.removeSystem(&audio);
    if (audioCapture) engine.removeSystem(audioCapture.get());
    return 2;
  }

  auto recorder = startRecording(engine, opt, services->dataDir);
  // In a replay run the ghost's folder comes from the options, not from the replay's services.
  auto ghost = startGhost(engine, opt.replay.empty() ? services->dataDir : ghostDataDir(opt));
  std::optional<ReplayPlayer> player;
  if (replay) {
    player.emplace(*replay);
    out << "replay: " << describeReplay(*replay) << "\n";
  }
  bool replayDone = false;
  int replayCode = 0;

  using clock = std::chrono::steady_clock;
  auto last = clock::now();
  const auto started = last;
  // The configured full screen is ignored for screenshots, so the picture keeps the window's
  // configured size.
  bool quit = false, fullscreen = gameConfig().fullscreen && !shooting, minimised = false;
  if (fullscreen) SDL_SetWindowFullscreen(w.win, SDL_WINDOW_FULLSCREEN_DESKTOP);
  int exitCode = 0;
  bool shotTaken = false;
  std::string saveNotice;  // shown at the top while saving has a problem
  // What the played frames cost (after the first second of loading), told
  // when the run ends.
  double frameMsSum = 0, rendererMsSum = 0;
  long timedFrames = 0;
  auto frameStart = clock::now();
  // A screenshot run steps a fixed 1/60 s so the picture shows the same moment
  // on any machine; a played run follows the wall clock.
  std::vector<int> scriptState(opt.script.size(), 0);  // 0 waiting, 1 key held / button down, 2 done
  // Checked before the first frame because playScript would send an unknown name as a key that the
  // input silently drops.
  for (const ScriptedInput& in : opt.script)
    if (SDL_GetScancodeFromName(in.key.c_str()) == SDL_SCANCODE_UNKNOWN) {
      out << "cannot start: --press: no key named '" << in.key << "'\n";
      return 2;
    }
  size_t nextTap = 0;
  bool tapHeld = false;
  for (long frame = 0; !quit; ++frame) {
    int fbw = 0, fbh = 0, ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(w.win, &fbw, &fbh);
    SDL_GetWindowSize(w.win, &ww, &wh);
    // Worked out anew each frame, as the window can be resized or moved to a display of another
    // density.
    const float ppp = ww > 0 ? static_cast<float>(fbw) / ww : 1.f;
    playScript(opt.script, scriptState, engine.clock().unscaledTime, input, fbh, ppp);
    // Must run before the polling below, so that the pushed events are handled in this frame.
    pushScriptedTap(opt, engine, nextTap, tapHeld, fbh, ppp, out);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      ImGui_ImplSDL2_ProcessEvent(&e);
      if (e.type == SDL_QUIT) quit = true;
      if (player) {
        // A replay plays what was recorded: the window only stops it.
        if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) quit = true;
        continue;
      }
      input.handle(e, fbh, ppp);
      // Quits only on the error screen; at other times Escape is left to the game, which has just
      // received it through the input.
      if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_ESCAPE &&
          !engine.scenes().failedLoad().empty())
        quit = true;
      if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_F11 && !e.key.repeat) {
        fullscreen = !fullscreen;
        SDL_SetWindowFullscreen(w.win, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
      }
      if (e.type == SDL_WINDOWEVENT) {
        switch (e.window.event) {
          case SDL_WINDOWEVENT_MINIMIZED:
            minimised = true;
            // Pausing loses focus first and then pauses; restoring runs the other way round. The
            // recorder is told in the same order as the engine.
            if (recorder) recorder->focus(false), recorder->pause(true);
            engine.applicationFocus(false);
            engine.applicationPause(true);
            break;
          case SDL_WINDOWEVENT_RESTORED:
            // SDL also reports a restore when a maximised window shrinks back, so this undoes only
            // a pause that a minimise began.
            if (minimised) {
              minimised = false;
              if (recorder) recorder->pause(false), recorder->focus(true);
              engine.applicationPause(false);
              engine.applicationFocus(true);
            }
            break;
          default:
            break;
        }
      }
    }
    if (quit) break;
    const auto now = clock::now();
    double dt = shooting ? 1.0 / 60.0 : std::chrono::duration<double>(now - last).count();
    last = now;
    // After a stall of 2 s the game moves on by 0.1 s, not by one huge step.
    dt = std::min(dt, 0.1);
    bool finalShot = false;
    if (player && replayDone) {
      dt = 0;  // the replayed level stays as it ended, on its debrief map
    } else if (player) {
      // False means the recording is over. The result is kept for the exit code, and later frames
      // take the branch above with dt 0.
      if (!player->beforeStep(engine, dt)) {
        replayDone = true;
        replayCode = player->finish(engine, out);
        // The level just replayed, on its debrief map, until the window is closed.
        for (Component* c : engine.componentsOfType<RouteDebrief>())
          if (c->gameObject().activeInHierarchy()) static_cast<RouteDebrief*>(c)->Open();
        if (shooting) {
          ScreenCapture::CaptureScreenshot(opt.screenshot.string());
          finalShot = true;
        }
        dt = 0;
      }
      // The recorded pace: a frame is not shown before its time (a screenshot run goes as fast as it can).
      if (!shooting)
        std::this_thread::sleep_until(started + std::chrono::duration_cast<clock::duration>(
                                                  std::chrono::duration<double>(player->recordedTime())));
      // In a replay the window follows Screen; in a played run, below, Screen follows the window.
      if (Screen::width != fbw || Screen::height != fbh) SDL_SetWindowSize(w.win, Screen::width, Screen::height);
    } else {
      input.update(static_cast<float>(dt));
      // Never below 1, even if the drawable reports a size of 0.
      Screen::width = std::max(1, fbw);
      Screen::height = std::max(1, fbh);
    }
    // Gets the same step as engine.step below, including the 0 of the first frame, and has to be
    // called before it.
    if (recorder) recorder->beforeStep(frame == 0 ? 0.0 : dt);
    // Looks ahead to the end of this step: with opt.seconds at 2 and dt 1/60, the frame that
    // begins at 119/60 s is the last. Once a replay is done the limit no longer applies, and the
    // window stays until it is closed.
    const bool lastFrame = finalShot || (opt.seconds && !replayDone && engine.clock().unscaledTime + dt + 1e-9 >= *opt.seconds);
    if (lastFrame && shooting && !finalShot) ScreenCapture::CaptureScreenshot(opt.screenshot.string());
    engine.step(frame == 0 ? 0.0 : dt);
    services->tick(engine.clock().frameCount);
    // Asked for every 30th frame; between those the last answer stays on screen.
    saveNotice = frame % 30 == 0 ? services->saveNotice() : saveNotice;
    if (Application::quitRequested()) quit = true;
    // The state is compared first, so SDL is called only when it has to change.
    const bool saverOn = SDL_IsScreenSaverEnabled() == SDL_TRUE;
    if (Application::keepScreenOn && saverOn) SDL_DisableScreenSaver();
    if (!Application::keepScreenOn && !saverOn) SDL_EnableScreenSaver();
    // A replay pictured by --screenshot: only the captured frame is drawn (the rest only simulated).
    if (player && shooting && !lastFrame) continue;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // On a GL that shades on the CPU, 4x multisampling quadruples the cost of
    // every frame: only a frame being captured gets it.
    if (gl.softwareRasterizer()) gl.msaaSamples = ScreenCapture::pending() ? 4 : 1;
    drawFrame(gl, engine, fonts, fbw, fbh, ppp, 1, saveNotice);
    // Runs between drawing and the swap because capture may read the back buffer. A failed capture
    // is logged, but only the run's own screenshot counts towards the exit code.
    for (const auto& r : ScreenCapture::take()) {
      const bool ok = capture(gl, engine, fonts, r, fbw, fbh, ppp);
      if (!ok) spdlog::error("screen capture: {} cannot be written", r.path);
      if (shooting && r.path == opt.screenshot.string()) {
        shotTaken = ok;
        out << (ok ? fmt::format("screenshot {} ({}x{})\n", r.path, fbw, fbh)
                   : fmt::format("screenshot {} failed\n", r.path));
      }
    }
    SDL_GL_SwapWindow(w.win);
    const auto frameEnd = clock::now();
    if (frame >= 60) {
      // Measured from swap to swap, so it includes simulation and any vsync wait; the renderer's
      // figure covers just its own calls.
      frameMsSum += std::chrono::duration<double, std::milli>(frameEnd - frameStart).count();
      rendererMsSum += gl.stats().cpuMs;
      ++timedFrames;
    }
    frameStart = frameEnd;
    if (lastFrame) break;
  }
  if (recorder) recorder->finish();
  // A missing screenshot gives 3 and takes precedence over the replay's code, which is used only
  // while exitCode is still 0. A failed scene load then sets 3 whatever came before.
  if (shooting && !shotTaken) exitCode = 3;
  if (player && replayDone && exitCode == 0) exitCode = replayCode;
  if (!engine.scenes().failedLoad().empty()) {
    out << engine.scenes().failedLoad() << "\n";
    exitCode = 3;
  }
  out << fmt::format("[{:.2f}s] stopped after {} frames in scene {}\n", engine.clock().unscaledTime,
                     engine.clock().frameCount, engine.scenes().activeName());
  // Runs too short to reach the timed frames print no averages, which also avoids dividing by
  // zero.
  if (timedFrames > 0)
    out << fmt::format("frames: {} timed, {:.1f} ms a frame on average ({:.1f} ms of it in the renderer's calls); "
                       "the last one {} draw calls, {} triangles\n",
                       timedFrames, frameMsSum / static_cast<double>(timedFrames),
                       rendererMsSum / static_cast<double>(timedFrames), gl.stats().drawCalls, gl.stats().triangles);
  // Comes before the audio is removed, so whatever reacts to quitting still finds the engine's
  // systems in place.
  engine.applicationQuit();
  engine.removeSystem(&audio);
  // The call stands first in the condition so that the capture is finished even when exitCode is
  // already set; its failure shows as 4 only if nothing else went wrong.
  if (!finishAudioCapture(engine, std::move(audioCapture), opt, out) && exitCode == 0) exitCode = 4;
  return exitCode;
}

}  // namespace cb
