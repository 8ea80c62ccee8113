#include "remote/UdpReceiver.h"

#include <spdlog/spdlog.h>

#include "platform/core/Describe.h"
#include "platform/core/Time.h"
#include "platform/net/DatagramInbox.h"
#include "platform/net/UdpListener.h"
#include "remote/NetworkHandler.h"
#include "remote/RemoteLinkSettings.h"

namespace cb {

UdpReceiver::UdpReceiver()
    : pQueue(net::DatagramInbox::make()), listener(std::make_unique<net::UdpListener>()) {}

UdpReceiver::~UdpReceiver() { shutdown(); }

bool UdpReceiver::listening() const { return listener && listener->running(); }
size_t UdpReceiver::pending() const { return pQueue ? pQueue->size() : 0; }
uint64_t UdpReceiver::droppedFull() const { return pQueue ? pQueue->dropped() : 0; }
uint64_t UdpReceiver::droppedBySize() const { return listener ? listener->droppedBySize() : 0; }
uint64_t UdpReceiver::droppedFromOthers() const {
  return discardedQueued_ + (listener ? listener->droppedFromOthers() : 0);
}
int UdpReceiver::boundPort() const { return listening() ? listener->local().port : 0; }

void UdpReceiver::Start() {
  if (!handler_) handler_ = gameObject().GetComponent<NetworkHandler>();
}

void UdpReceiver::open() {
  tried_ = true;
  NetworkHandler* h = handler_.get();
  if (!h) return;
  const std::string& address = RemoteLinkSettings::current().listenAddress;
  const auto addr = net::parseIpv4(address);
  if (!addr || h->listenPort <= 0 || h->listenPort > 65535) {
    spdlog::warn("Remote link: cannot listen on {}:{} (not an IPv4 address and port); playing without it",
                 address.substr(0, 40), h->listenPort);
    return;
  }
  if (!listener->start({*addr, uint16_t(h->listenPort)}, pQueue))
    spdlog::warn("Remote link: cannot listen ({}); playing without it", listener->error());
  else
    spdlog::info("Remote link: listening on {}", net::toString(listener->local()));
}

void UdpReceiver::Update() {
  NetworkHandler* link = handler_.get();
  const bool wanted = NetworkHandler::linkWanted();
  if (wanted && !tried_) open();
  if (!wanted && tried_ && !(link && link->connected_)) {
    shutdown();
    pQueue->clear();
    tried_ = false;
  }
  // While linked, only the linked controller's datagrams are taken.
  uint32_t holder = 0;
  if (link && link->connected_) holder = net::parseIpv4(link->client_ip).value_or(0);
  listener->onlyFrom(holder);
  // Drops are counted on the receive thread; the log hears of them at most
  // once a second. A stranger's datagrams while linked go without a log line
  // (a flood of them writes nothing).
  if (const uint64_t drops = droppedFull() + droppedBySize();
      drops > reportedDrops_ && Time::unscaledTime() - lastDropReport_ >= 1.0) {
    spdlog::warn("Remote link: {} datagram(s) dropped ({} queue full, {} empty or over {} bytes)",
                 drops - reportedDrops_, droppedFull(), droppedBySize(), net::UdpListener::kDefaultMaxDatagram);
    reportedDrops_ = drops;
    lastDropReport_ = Time::unscaledTime();
  }
  // One datagram a frame; the rest wait in order. Those from another address
  // than the linked one (queued before the link) go unread.
  while (auto d = pQueue->pop()) {
    if (holder != 0 && d->from.address != holder) {
      ++discardedQueued_;
      continue;
    }
    if (NetworkHandler* h = handler_.get()) h->messageHandler(d->bytes, d->fromText);
    break;
  }
}

void UdpReceiver::shutdown() {
  if (listener) listener->stop();
}

void UdpReceiver::OnApplicationQuit() { shutdown(); }
void UdpReceiver::OnDestroy() { shutdown(); }

void UdpReceiver::describe(TypeBuilder<UdpReceiver>& d) {
  d.field("handler_", &UdpReceiver::handler_, "the link handler (found on this object when not set)");
}

}  // namespace cb
