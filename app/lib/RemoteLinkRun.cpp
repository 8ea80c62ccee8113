/*
 * Turns the configured remote addresses into link settings and reports in text when a controller
 * links or leaves, with the bus's place at that moment.
 */
#include "app/lib/RemoteLinkRun.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/core/Config.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "remote/NetworkHandler.h"
#include "remote/RemoteLinkSettings.h"

namespace cb {

namespace {
// "A.B.C.D:PORT" (already checked by the configuration) into its parts.
void split(const std::string& text, std::string& address, int& port) {
  // Without a colon both outputs keep what the caller put in them, so the defaults stand.
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos) return;
  address = text.substr(0, colon);
  port = std::stoi(text.substr(colon + 1));
}
}  // namespace

void applyRemoteLinkConfig(const GameConfig& c) {
  RemoteLinkSettings s;
  split(c.remoteAddress, s.listenAddress, s.port);
  // Preset to the listening port, which therefore serves as the announce port when
  // "remote.announce" holds no port.
  int announcePort = s.port;
  split(c.remoteAnnounce, s.announceAddress, announcePort);
  s.announcePort = announcePort;
  RemoteLinkSettings::current() = s;
}

std::string busPoseText() {
  GameObject* bus = GameObject::FindWithTag("Player");
  if (!bus) return {};
  const Vec3 p = bus->transform().position();
  float heading = bus->transform().eulerAngles().y;
  // Gives headings on both sides of zero: 270 becomes -90.
  if (heading > 180.f) heading -= 360.f;
  // + 0.f turns -0 into 0 ("heading -0" reads as a fault).
  const auto clean = [](float v, float step) { return std::round(v / step) * step + 0.f; };
  return fmt::format("bus at ({:.1f}, {:.1f}) heading {:.0f}", clean(p.x, 0.1f), clean(p.z, 0.1f), clean(heading, 1.f));
}

void RemoteLinkEcho::frame(const Engine& engine, std::ostream& out) {
  NetworkHandler* h = NetworkHandler::instance.get();
  const bool linked = h && h->connected_;
  // Only a change since the last call prints, so a steady link adds no lines however many frames
  // pass.
  if (linked == linked_) return;
  linked_ = linked;
  const std::string pose = busPoseText();
  const std::string where = pose.empty() ? "" : ", " + pose;
  const double t = const_cast<Engine&>(engine).clock().unscaledTime;
  if (linked)
    out << fmt::format("[{:.2f}s] remote linked: {}{}\n", t, h->client_ip, where);
  else
    out << fmt::format("[{:.2f}s] remote unlinked{}\n", t, where);
  // Flushed at once so that a program reading the output through a pipe sees the change while the
  // run goes on.
  out.flush();
}

}  // namespace cb
