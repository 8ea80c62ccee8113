#pragma once
// Datagrams on their way from the receive thread to the main thread. The
// thread hands each datagram, with its sender's address as one item, to the
// main thread through the engine's hand-off (MainThread::post); there it
// waits in arrival order until the game takes it. At most `capacity`
// datagrams are held at once (handed over or waiting): a new one beyond that
// is dropped and counted, so a flood cannot grow memory.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/Ipv4.h"

namespace cb::net {

struct Datagram {
  std::vector<uint8_t> bytes;
  Endpoint from;
  std::string fromText;  ///< the sender's address as "a.b.c.d"
};

class DatagramInbox : public std::enable_shared_from_this<DatagramInbox> {
 public:
  /// 1024 datagrams: about 17 s of a controller streaming at 60 a second
  /// with the game stalled; a game that runs empties it one a frame.
  static constexpr size_t kDefaultCapacity = 1024;

  /// Made shared: work handed to the main thread holds it weakly.
  static std::shared_ptr<DatagramInbox> make(size_t capacity = kDefaultCapacity);

  /// Any thread. False (and counted as dropped) when `capacity` are held.
  bool push(Datagram d);
  /// Main thread: the oldest datagram that has arrived, or nullopt.
  std::optional<Datagram> pop();
  /// Datagrams held: handed over and not yet taken.
  size_t size() const { return held_.load(); }
  size_t capacity() const { return capacity_; }
  /// Datagrams refused because the inbox was full, since it was made.
  uint64_t dropped() const { return dropped_.load(); }
  /// Main thread: forgets what is held, and what is still being handed over.
  void clear();

 private:
  explicit DatagramInbox(size_t capacity) : capacity_(capacity) {}
  void arrive(Datagram d, uint64_t generation);

  const size_t capacity_;
  std::atomic<size_t> held_{0};
  std::atomic<uint64_t> dropped_{0};
  std::atomic<uint64_t> generation_{0};  // bumped by clear(): late arrivals of before are dropped
  std::deque<Datagram> arrived_;         // main thread only
};

}  // namespace cb::net
