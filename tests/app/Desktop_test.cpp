// The desktop program end to end: a real window under Xvfb renders the
// showcase scene to a PNG, and without a display the program says so once
// and runs headless.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

namespace {

// Starts the built program through the shell and judges it from outside, by its exit code, its
// output and the picture it leaves behind. Each test has its own temporary folder, which serves as
// the data folder and takes the screenshot. The picture is decoded only after the program has
// ended, then checked for variety of colour and region by region. The tests without a display
// unset the display variables and compare the wording of the message.
struct RunResult {
  int code = -1;
  std::string out;
};

// Standard error is dropped, so a command whose errors matter must redirect them itself. The code
// stays -1 if the shell cannot be started or does not exit normally.
RunResult run(const std::string& cmd) {
  RunResult r;
  FILE* p = popen((cmd + " 2>/dev/null").c_str(), "r");
  if (!p) return r;
  std::array<char, 512> buf{};
  while (fgets(buf.data(), buf.size(), p)) r.out += buf.data();
  // Waits for the command to end, so files it wrote are complete when run returns.
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

bool haveXvfb() { return run("command -v xvfb-run").code == 0; }

// Four bytes per pixel, row after row from the top. Reading a pixel does not check its bounds;
// callers stay inside w and h.
struct Image {
  int w = 0, h = 0;
  std::vector<unsigned char> px;
  // Pixel at x, y from the top-left.
  std::array<int, 3> at(int x, int y) const {
    // In a picture 1280 wide, x = 2, y = 1 starts at byte (1280 + 2) * 4 = 5128.
    const size_t i = (static_cast<size_t>(y) * w + x) * 4;
    return {px[i], px[i + 1], px[i + 2]};
  }
};

class DesktopRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("citybus_desktop_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  // Also runs after a failed ASSERT or a skip, so the folder does not stay behind.
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

TEST_F(DesktopRun, ScreenshotShowsTheSceneAndItsUi) {
  if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
  const auto png = dir / "shot.png";
  // An inherited SDL_VIDEODRIVER could select a driver without a real window, so it is unset; the
  // dummy audio driver needs no sound device. The virtual screen has the size the region
  // coordinates assume.
  const RunResult r = run("env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 1280x720x24' " +
                    std::string(CITYBUS_BIN) + " --scene UiShowcase --seconds 2 --screenshot " + png.string() +
                    " --data-dir " + dir.string());
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("screenshot " + png.string() + " (1280x720)"), std::string::npos) << r.out;

  Image img;
  int n = 0;
  // The final 4 asks for RGBA whatever the file holds; n receives the file's own channel count.
  unsigned char* data = stbi_load(png.string().c_str(), &img.w, &img.h, &n, 4);
  ASSERT_NE(data, nullptr);
  img.px.assign(data, data + static_cast<size_t>(img.w) * img.h * 4);
  stbi_image_free(data);
  // Fatal on purpose: the regions below use fixed coordinates and would read outside a smaller
  // picture.
  ASSERT_EQ(img.w, 1280);
  ASSERT_EQ(img.h, 720);

  // Not blank: a rendered scene has many colours.
  std::set<int> colours;
  for (int y = 0; y < img.h; y += 7)
    for (int x = 0; x < img.w; x += 7) {
      const auto c = img.at(x, y);
      colours.insert((c[0] << 16) | (c[1] << 8) | c[2]);
    }
  EXPECT_GT(colours.size(), 100u);

  using Check = std::function<bool(std::array<int, 3>)>;
  // The inner lambda copies the colour and tolerance, because it is called after near has
  // returned.
  auto near = [](int r, int g, int b, int tol) {
    return Check([=](std::array<int, 3> c) {
      return std::abs(c[0] - r) <= tol && std::abs(c[1] - g) <= tol && std::abs(c[2] - b) <= tol;
    });
  };
  // The right and bottom edges are exclusive, so 920..960 by 565..585 is 40 * 20 = 800 pixels.
  struct Region {
    const char* what;
    int x0, y0, x1, y1;  // from the top-left
    Check ok;
    int atLeast;  // pixels of the region that must pass
  };
  // Plain areas must pass wholly or nearly so, as with all 800 pixels of the play button. Labels
  // need only enough pixels for their letters: 150 of the 7000 around PLAY.
  const Region regions[] = {
      // Widgets draw their exact colours.
      {"play button", 920, 565, 960, 585, near(0x15, 0x80, 0x3d, 3), 800},
      {"coin box", 30, 135, 50, 145, near(0xf5, 0xb7, 0x00, 3), 200},
      {"white PLAY label", 1000, 590, 1140, 640, near(255, 255, 255, 12), 150},
      {"white title", 500, 25, 780, 90, near(255, 255, 255, 12), 300},
      {"dark top bar", 60, 20, 300, 90, [](auto c) { return c[0] < 70 && c[1] < 70 && c[2] < 90; }, 16000},
      // The sky shows between the top bar and the horizon.
      {"sky", 560, 120, 720, 150, near(0x87, 0xb8, 0xeb, 4), 4500},
      // Lit boxes: colour ratios rather than exact values.
      {"red box", 470, 320, 560, 380, [](auto c) { return c[0] > 2 * c[1] && c[0] > 2 * c[2] && c[0] > 90; }, 5000},
      {"blue box", 720, 290, 800, 350, [](auto c) { return c[2] > c[0] + 40 && c[2] > c[1] + 20; }, 4500},
      {"green ground", 60, 300, 160, 360, [](auto c) { return c[1] > c[0] && c[1] > c[2] && c[1] > 50; }, 5500},
  };
  for (const Region& reg : regions) {
    int pass = 0;
    for (int y = reg.y0; y < reg.y1; ++y)
      for (int x = reg.x0; x < reg.x1; ++x) pass += reg.ok(img.at(x, y)) ? 1 : 0;
    // Serves only the failure message; the verdict rests on the count.
    const auto mid = img.at((reg.x0 + reg.x1) / 2, (reg.y0 + reg.y1) / 2);
    EXPECT_GE(pass, reg.atLeast) << reg.what << ": centre pixel " << mid[0] << "," << mid[1] << "," << mid[2];
  }
}

TEST_F(DesktopRun, WithoutADisplayAScreenshotIsRefusedInOneLine) {
  // The braces merge standard error into the output before run's own redirect can discard it.
  const RunResult r = run("{ env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + std::string(CITYBUS_BIN) +
                          " --scene UiShowcase --seconds 0.5 --screenshot " + (dir / "none.png").string() +
                          " --data-dir " + dir.string() + " 2>&1; }");
  EXPECT_EQ(r.code, 2) << r.out;
  EXPECT_EQ(r.out, "citybus: --screenshot: no display found (DISPLAY and WAYLAND_DISPLAY are unset)\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "none.png"));
}

TEST_F(DesktopRun, WithoutADisplayItSaysSoOnceAndRunsHeadless) {
  // Standard error is discarded here, so the notice has to arrive on standard output.
  const RunResult r = run("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + std::string(CITYBUS_BIN) +
                    " --scene UiShowcase --seconds 0.5 --data-dir " + dir.string());
  ASSERT_EQ(r.code, 0) << r.out;
  const std::string first = r.out.substr(0, r.out.find('\n'));
  EXPECT_EQ(first, "no display found (DISPLAY and WAYLAND_DISPLAY are unset): running headless");
  // The search starts after the first line, which itself contains the word.
  EXPECT_EQ(r.out.find("headless", first.size()), std::string::npos) << "more than one notice:\n" << r.out;
  EXPECT_NE(r.out.find("scene UiShowcase"), std::string::npos) << r.out;
  EXPECT_FALSE(std::filesystem::exists(dir / "none.png"));
}

}  // namespace
