#pragma once
// A bound UDP socket read by a background thread. The thread only receives:
// each datagram whose size is within the limits goes into a DatagramInbox with
// its sender's address; while onlyFrom() names an address, every datagram
// from any other is dropped (counted) on the thread before anything looks at
// its bytes or allocates for it, and so are empty and oversized datagrams.
// The thread sleeps in poll() until a datagram arrives, reads what waits and
// pauses a millisecond, so a flood is read in batches about a thousand times a
// second rather than at every datagram. stop() (or the destructor) wakes the
// thread, joins it and closes the socket. Nothing thrown on the thread
// escapes it: an unexpected error ends the thread and is kept in error().
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/DatagramInbox.h"
#include "platform/net/Ipv4.h"
#include "platform/net/UdpSocket.h"

namespace cb::net {

class UdpListener {
 public:
  /// Longest datagram taken; anything longer is dropped whole.
  static constexpr size_t kDefaultMaxDatagram = 512;
  /// The receive thread's name (as top -H and /proc show it).
  static constexpr const char* kThreadName = "citybus-udp";
  /// The socket's receive buffer asked of the kernel.
  static constexpr int kReceiveBufferBytes = 1 << 20;

  UdpListener() = default;
  ~UdpListener();
  UdpListener(const UdpListener&) = delete;
  UdpListener& operator=(const UdpListener&) = delete;

  /// Binds `local` and starts the thread feeding `inbox`. False, with the
  /// reason in error(), when the socket cannot be bound.
  [[nodiscard]] bool start(const Endpoint& local, std::shared_ptr<DatagramInbox> inbox,
                           size_t maxDatagram = kDefaultMaxDatagram);
  void stop();
  bool running() const { return running_.load(); }
  /// The bound end point (port resolved when 0 was asked for).
  Endpoint local() const { return local_; }
  std::string error() const;

  /// From now on only datagrams from `address` are taken; 0 takes them from
  /// every address again. Any thread.
  void onlyFrom(uint32_t address) { onlyFrom_.store(address); }

  uint64_t received() const { return received_.load(); }
  /// Empty or longer than the limit.
  uint64_t droppedBySize() const { return droppedBySize_.load(); }
  /// From another address than the one onlyFrom() named.
  uint64_t droppedFromOthers() const { return droppedFromOthers_.load(); }

 private:
  void run();
  /// One receive call for up to kBatch datagrams; how many it read.
  size_t receiveBatch();
  void setError(std::string e);

  static constexpr size_t kBatch = 64;      // datagrams a receive call
  static constexpr size_t kBurst = 1024;    // datagrams a wake-up, at most
  static constexpr int kPauseMs = 1;        // after a read, the next waits this long
  std::vector<uint8_t> buffer_;  // kBatch slots of maxDatagram_ + 1 bytes (thread only)

  UdpSocket socket_;
  int wakeFd_ = -1;
  std::thread thread_;
  std::shared_ptr<DatagramInbox> inbox_;
  size_t maxDatagram_ = kDefaultMaxDatagram;
  Endpoint local_;
  std::atomic<bool> running_{false};
  std::atomic<uint64_t> received_{0};
  std::atomic<uint64_t> droppedBySize_{0};
  std::atomic<uint64_t> droppedFromOthers_{0};
  std::atomic<uint32_t> onlyFrom_{0};
  mutable std::mutex errorMu_;
  std::string error_;
};

}  // namespace cb::net
