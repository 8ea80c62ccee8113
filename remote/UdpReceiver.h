#pragma once
// Receives the link's datagrams: a background thread bound to (listen
// address, `listenPort`) hands each datagram with its sender's address to the
// main thread through the engine's hand-off, into a bounded queue; every
// frame at most one datagram is taken from it and given to the link handler,
// in arrival order. While a controller is linked, datagrams from every other
// address are dropped unread (on the thread, and any still queued from before
// the link), so strangers flooding the port cannot crowd the linked
// controller out of the queue. If the port cannot be bound the game plays on
// without the link. The socket is
// open only while the link is wanted (viewer mode) or a controller is linked.
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

namespace net {
class DatagramInbox;
class UdpListener;
}  // namespace net

template <class T>
class TypeBuilder;
class NetworkHandler;

class UdpReceiver : public Component {
 public:
  Ref<NetworkHandler> handler_;

  UdpReceiver();
  ~UdpReceiver() override;

  /// True once the socket is bound and the thread runs.
  bool listening() const;
  /// Datagrams waiting for the main thread.
  size_t pending() const;
  /// Datagrams dropped because the queue was full / because of their size
  /// (from the linked controller, or from anyone while not linked).
  uint64_t droppedFull() const;
  uint64_t droppedBySize() const;
  /// Datagrams dropped unread because another controller holds the link.
  uint64_t droppedFromOthers() const;
  /// The port actually bound (0 when not listening).
  int boundPort() const;

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;
  static void describe(TypeBuilder<UdpReceiver>& d);

 private:
  void shutdown();
  void open();

  bool tried_ = false;  // a bind was attempted while the link is wanted
  uint64_t reportedDrops_ = 0;  // drops already written to the log
  uint64_t discardedQueued_ = 0;  // queued before the link, from another address
  double lastDropReport_ = -1e9;

  std::shared_ptr<net::DatagramInbox> pQueue;
  std::unique_ptr<net::UdpListener> listener;
};

}  // namespace cb
