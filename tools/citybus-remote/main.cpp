// citybus-remote: drive a citybus game in viewer mode from a second computer.
// Hears the games' announcements on the local network, links to one and
// streams the CAR controller profile from the terminal keyboard, an SDL game
// pad or a script. Ctrl-C unlinks and exits.
#include <CLI/CLI.hpp>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <thread>

#include "tools/citybus-remote/DriveScript.h"
#include "tools/citybus-remote/GamePad.h"
#include "tools/citybus-remote/RemoteClient.h"
#include "tools/citybus-remote/Terminal.h"

namespace rc = cb::remote_client;

namespace {
// Read by the listening, linking and driving loops, so Ctrl-C lets them finish normally and an
// open link is still taken down before exit.
std::atomic<bool> g_stop{false};
extern "C" void onSignal(int) { g_stop = true; }

// Seconds since the first call. The steady clock keeps a change of the system time from stretching
// or cutting short a script step or a timeout.
double now() {
  using namespace std::chrono;
  static const auto start = steady_clock::now();
  return duration<double>(steady_clock::now() - start).count();
}

// What the controller asks for, sent when it changes and refreshed twice a second.
struct Intent {
  bool accelerate = false, brake = false;
  float steer = 0.f;
};

// Thins out the traffic, as the driving loops call update() every 10 to 20 ms. Pedal changes go
// out at once and steering changes at most every 0.05 s; the periodic refresh makes up for lost
// datagrams.
class Streamer {
 public:
  explicit Streamer(rc::RemoteClient& c) : c_(c) {}
  void update(const Intent& want, double t) {
    const bool pedals = want.accelerate != sent_.accelerate || want.brake != sent_.brake;
    // sent_.steer moves only when a value is sent, so small drifts add up: from 0, a move to 0.006
    // is held back, but a further one to 0.012 goes out. A change held back by the time limit
    // stays pending for a later call in the same way.
    const bool steer = std::fabs(want.steer - sent_.steer) > 0.01f && t - lastSteer_ >= 0.05;
    const bool refresh = t - lastRefresh_ >= 0.5;
    if (pedals || refresh) c_.sendPedals(want.accelerate, want.brake);
    if (steer || refresh) {
      c_.sendSteering(want.steer);
      lastSteer_ = t;
      sent_.steer = want.steer;
    }
    sent_.accelerate = want.accelerate;
    sent_.brake = want.brake;
    if (refresh) lastRefresh_ = t;
  }

 private:
  rc::RemoteClient& c_;
  Intent sent_;
  // Starting at -1 makes the first update() a refresh, since now() is at least 0, so the game gets
  // both pedals and steering even if nothing is pressed.
  double lastSteer_ = -1, lastRefresh_ = -1;
};

void status(const Intent& i, const std::string& game) {
  // The carriage return redraws the same line, and the padding covers what a longer text left
  // behind. Without a newline the output needs the explicit flush.
  std::printf("\r%s  throttle %-3s  brake %-3s  steer %+.2f   ", game.c_str(), i.accelerate ? "ON" : "off",
              i.brake ? "ON" : "off", i.steer);
  std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"citybus-remote - drive a citybus game started in viewer mode (citybus --level N --viewer)"};
  std::string listen = "0.0.0.0", game, script;
  int port = 2002;
  double wait = 10;
  bool list = false, pad = false;
  app.add_option("--listen", listen, "local IPv4 address to listen on (default 0.0.0.0: every interface)");
  app.add_option("--port", port, "UDP port of the link (default 2002)")->check(CLI::Range(1, 65535));
  app.add_option("--game", game, "link to the game at this IPv4 address without waiting for its announcement");
  app.add_option("--wait", wait, "seconds to listen for games (default 10)")->check(CLI::Range(0.1, 3600.0));
  app.add_flag("--list", list, "list the games heard during --wait seconds and exit");
  app.add_flag("--pad", pad, "drive with the first SDL game pad instead of the keyboard");
  app.add_option("--script", script, "drive by script: \"PEDAL STEER SECONDS; ...\", PEDAL accel|brake|coast");
  app.footer(
      "Keyboard: w or Up accelerate, s or Down brake, space coast, a/d or Left/Right steer in steps of 0.25,\n"
      "c centre the steering, q or Ctrl-C unlink and quit. Pad: left stick steers, right trigger or A\n"
      "accelerates, left trigger or B brakes. Exit codes: 0 done, 1 no game or no answer, 2 usage,\n"
      "3 the game ended the link during a script.");
  CLI11_PARSE(app, argc, argv);

  // The script and the address are checked before the socket opens, so a usage mistake ends with
  // code 2 before anything is sent.
  std::vector<rc::DriveStep> steps;
  if (!script.empty()) {
    std::string err;
    auto parsed = rc::parseDriveScript(script, err);
    if (!parsed) {
      std::cerr << "citybus-remote: --script: " << err << "\n";
      return 2;
    }
    steps = *parsed;
  }
  if (!game.empty() && !cb::net::parseIpv4(game)) {
    std::cerr << "citybus-remote: --game: expected an IPv4 address A.B.C.D, got '" << game.substr(0, 40) << "'\n";
    return 2;
  }
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);

  rc::RemoteClient client;
  if (!client.open(listen, port)) {
    std::cerr << "citybus-remote: cannot listen on " << listen << ":" << port << " (" << client.error() << ")\n";
    return 1;
  }
  std::cout << "listening for games on " << listen << ":" << port << std::endl;

  // Games heard.
  const double until = now() + wait;
  // With --list this runs for the whole wait, even if --game is given. Otherwise the loop ends as
  // soon as `game` is set: a --game value skips it, and the first CAR game heard stops it.
  while (!g_stop && now() < until && (list || game.empty())) {
    if (client.poll(now()) == rc::Event::GameHeard) {
      const rc::GameHeard& g = client.games().back();
      std::cout << "game " << g.address << " " << g.profile << " " << g.appName
                << (g.profile == "CAR" ? "" : " (not a bus game)") << std::endl;
      if (!list && g.profile == "CAR") game = g.address;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Comes before the g_stop check, so Ctrl-C during --list still prints the count.
  if (list) {
    std::cout << client.games().size() << " game(s) heard" << std::endl;
    return 0;
  }
  // No link has been requested yet, so there is nothing to take down.
  if (g_stop) return 0;
  if (game.empty()) {
    std::cerr << "citybus-remote: no bus game heard in " << wait << " s (is it in viewer mode? try --game ADDRESS)\n";
    return 1;
  }

  // Link: "Connect" until "Acknowledge".
  client.connect(game, now());
  // At one request every 0.5 s this allows about 20 tries.
  const double linkUntil = now() + 10;
  while (!g_stop && !client.linked() && now() < linkUntil) {
    client.poll(now());
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (g_stop) {
    client.disconnect();
    return 0;
  }
  if (!client.linked()) {
    // The acknowledgement itself may have been lost, so the game is told even though no link was
    // seen here.
    client.disconnect();
    std::cerr << "citybus-remote: no answer from " << game << ":" << port << "\n";
    return 1;
  }
  std::cout << "linked to " << game << std::endl;

  Streamer stream(client);
  Intent intent;
  int code = 0;
  bool gameLeft = false;
  // Shared condition of the three driving loops: it handles the waiting datagrams, then tells
  // whether driving may go on. gameLeft is kept apart from g_stop because the two end differently:
  // only a stop from this side still owes the game a "Disconnect".
  const auto pollLink = [&] {
    if (client.poll(now()) == rc::Event::Unlinked) gameLeft = true;
    return !gameLeft && !g_stop;
  };

  if (!steps.empty()) {
    for (size_t i = 0; i < steps.size() && pollLink(); ++i) {
      const rc::DriveStep& s = steps[i];
      std::printf("step %zu/%zu: %s steer %+.2f for %.1f s\n", i + 1, steps.size(),
                  s.accelerate ? "accel" : s.brake ? "brake" : "coast", s.steer, s.seconds);
      std::fflush(stdout);
      intent = {s.accelerate, s.brake, s.steer};
      // Each step is timed from its own start, so the few milliseconds by which one overruns delay
      // the following steps instead of shortening them.
      const double end = now() + s.seconds;
      while (now() < end && pollLink()) {
        // Called throughout the step, not just at its start: the refresh has to continue during a
        // long step, and a steering change held back by the rate limit needs a later call to go
        // out.
        stream.update(intent, now());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    // Only a script reports this as a failure, because its remaining steps were not driven; in the
    // other modes the code stays 0. Ctrl-C during a script also leaves 0.
    if (gameLeft) code = 3;
  } else if (pad) {
    rc::GamePad gp;
    std::string err;
    if (!gp.open(err)) {
      std::cerr << "citybus-remote: no game pad support: " << err << "\n";
      client.disconnect();
      return 1;
    }
    bool announced = false;
    while (pollLink()) {
      const rc::PadState p = gp.read();
      // Prints only when the state changes, since this loop runs about 50 times a second.
      if (p.present != announced) {
        std::cout << (p.present ? "\ngame pad connected" : "\nwaiting for a game pad") << std::endl;
        announced = p.present;
      }
      // The brake wins when both pedals are pressed. Without a pad, read() returns the default
      // state, so unplugging it releases the pedals and centres the steering while the link stays
      // up.
      intent = {p.accelerate && !p.brake, p.brake, p.steer};
      stream.update(intent, now());
      status(intent, game);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  } else {
    // Created only in this branch, so script and pad runs leave the terminal mode alone. It is
    // destroyed at the end of the branch, which restores the mode before the closing messages.
    rc::Terminal term;
    if (!term.raw()) {
      std::cerr << "citybus-remote: standard input is not a terminal: use --script or --pad\n";
      client.disconnect();
      return 2;
    }
    std::cout << "w/Up accelerate  s/Down brake  space coast  a,d/Left,Right steer  c centre  q quit" << std::endl;
    bool quit = false;
    while (!quit && pollLink()) {
      // The wait of up to 20 ms also paces the loop, so no separate sleep is needed.
      if (auto k = term.key(20)) {
        switch (*k) {
          // A terminal reports key presses but not releases, so a pedal stays on until another key
          // changes it. Setting one pedal clears the other.
          case 'w': case 'U': intent.accelerate = true; intent.brake = false; break;
          case 's': case 'D': intent.brake = true; intent.accelerate = false; break;
          case ' ': intent.accelerate = intent.brake = false; break;
          // Four presses from the centre reach -1 and a fifth changes nothing. Steps of 0.25 are
          // exact in a float, so the same number of presses back gives exactly 0.
          case 'a': case 'L': intent.steer = std::fmax(-1.f, intent.steer - 0.25f); break;
          case 'd': case 'R': intent.steer = std::fmin(1.f, intent.steer + 0.25f); break;
          case 'c': intent.steer = 0.f; break;
          case 'q': quit = true; break;
          default: break;
        }
      }
      stream.update(intent, now());
      status(intent, game);
    }
    std::cout << std::endl;
  }

  // If the game ended the link, poll() has already cleared the target. A finished script, q and
  // Ctrl-C come through the other branch, which tells the game.
  if (gameLeft) {
    std::cout << "the game ended the link" << std::endl;
  } else {
    client.disconnect();
    std::cout << "unlinked" << std::endl;
  }
  return code;
}
