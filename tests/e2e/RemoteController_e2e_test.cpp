// The real programs over loopback UDP: the game started in viewer mode
// headless (keeping real time) is found, linked and driven by citybus-remote
// with a script; the game's output shows where the bus went.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/UdpSocket.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A child program with its output in a file; no shell in between.
struct Child {
  pid_t pid = -1;
  fs::path out;
};

Child spawn(const std::vector<std::string>& args, const fs::path& out, const std::vector<std::string>& env = {}) {
  Child c;
  c.out = out;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> envText;
  for (char** e = environ; *e; ++e) envText.emplace_back(*e);
  envText.insert(envText.end(), env.begin(), env.end());
  std::vector<char*> envp;
  for (auto& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  if (posix_spawn(&c.pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) c.pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return c;
}

// Waits up to `seconds`; kills the child when it overruns. Returns its exit code or -1.
int finish(Child& c, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  while (waitpid(c.pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(c.pid, SIGKILL);
      waitpid(c.pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Pose {
  float x = 0, z = 0, heading = 0;
};
// The last "bus at (x, z) heading h" line of a run.
bool lastPose(const std::string& text, Pose& p) {
  static const std::regex re(R"(bus at \((-?[0-9.]+), (-?[0-9.]+)\) heading (-?[0-9]+))");
  bool found = false;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it) {
    p = {std::stof((*it)[1]), std::stof((*it)[2]), std::stof((*it)[3])};
    found = true;
  }
  return found;
}

// A port free on both loopback addresses the two programs use.
int freePort() {
  for (int i = 0; i < 20; ++i) {
    auto a = cb::net::UdpSocket::open(), b = cb::net::UdpSocket::open();
    if (!a.bind({*cb::net::parseIpv4("127.0.0.2"), 0})) continue;
    const uint16_t p = a.localEndpoint()->port;
    if (b.bind({*cb::net::parseIpv4("127.0.0.1"), p})) return p;
  }
  return 0;
}

TEST(RemoteControllerE2e, FindsTheGameLinksAndDrivesTheBusForwardAndRight) {
  const fs::path dir = fs::temp_directory_path() / ("citybus-remote-e2e-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const int port = freePort();
  ASSERT_NE(port, 0);
  const std::string addr = "127.0.0.1:" + std::to_string(port), announce = "127.0.0.2:" + std::to_string(port);

  // Where level 0 puts the bus, with nobody driving (as fast as the machine goes).
  Child still = spawn({CITYBUS_BIN, "--headless", "--level", "0", "--viewer", "--seconds", "8", "--data-dir",
                       (dir / "still").string(), "--remote-address", addr, "--remote-announce", announce},
                      dir / "still.out");
  ASSERT_EQ(finish(still, 60), 0) << slurp(dir / "still.out");
  Pose start;
  ASSERT_TRUE(lastPose(slurp(dir / "still.out"), start)) << slurp(dir / "still.out");

  // The game in real time, the controller beside it: the level lays out in about 5 s,
  // then 3 s straight ahead and 3 s to the right.
  Child game = spawn({CITYBUS_BIN, "--headless", "--realtime", "--level", "0", "--viewer", "--seconds", "16",
                      "--data-dir", (dir / "game").string()},
                     dir / "game.out", {"CITYBUS_REMOTE_ADDRESS=" + addr, "CITYBUS_REMOTE_ANNOUNCE=" + announce});
  ASSERT_GT(game.pid, 0);
  Child remote = spawn({CITYBUS_REMOTE_BIN, "--listen", "127.0.0.2", "--port", std::to_string(port), "--wait", "8",
                        "--script", "coast 0 5; accel 0 3; accel 0.8 3; brake 0 1"},
                       dir / "remote.out");
  const int remoteCode = finish(remote, 40);
  const int gameCode = finish(game, 40);
  const std::string gameOut = slurp(dir / "game.out"), remoteOut = slurp(dir / "remote.out");
  ASSERT_EQ(remoteCode, 0) << remoteOut << "\n--- game ---\n" << gameOut;
  ASSERT_EQ(gameCode, 0) << gameOut;

  EXPECT_NE(remoteOut.find("game 127.0.0.1 CAR CityBus"), std::string::npos) << remoteOut;
  EXPECT_NE(remoteOut.find("linked to 127.0.0.1"), std::string::npos) << remoteOut;
  EXPECT_NE(remoteOut.find("unlinked"), std::string::npos) << remoteOut;
  EXPECT_NE(gameOut.find("remote linked: 127.0.0.2"), std::string::npos) << gameOut;
  EXPECT_NE(gameOut.find("remote unlinked"), std::string::npos) << gameOut;

  Pose end;
  ASSERT_TRUE(lastPose(gameOut, end)) << gameOut;
  const float h = start.heading * 3.14159265f / 180.f;
  const float ahead = (end.x - start.x) * std::sin(h) + (end.z - start.z) * std::cos(h);
  EXPECT_GT(ahead, 10.f) << "forward from the start\n" << gameOut;
  EXPECT_GT(std::remainder(end.heading - start.heading, 360.f), 20.f) << "turned right\n" << gameOut;
  fs::remove_all(dir);
}

}  // namespace
