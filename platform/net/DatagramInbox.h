#pragma once
// Datagrams on their way from the receive thread to the main thread: a
// bounded first-in first-out queue under one lock. A datagram and its
// sender's address go in and come out as one item. When the queue is full a
// new datagram is dropped and counted, so a flood cannot grow memory.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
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

class DatagramInbox {
 public:
  /// 1024 datagrams: about 17 s of a controller streaming at 60 a second
  /// with the game stalled; a game that runs empties it one a frame.
  static constexpr size_t kDefaultCapacity = 1024;

  explicit DatagramInbox(size_t capacity = kDefaultCapacity) : capacity_(capacity) {}

  /// Any thread. False (and counted as dropped) when the queue is full.
  bool push(Datagram d);
  /// The oldest datagram, or nullopt.
  std::optional<Datagram> pop();
  size_t size() const;
  size_t capacity() const { return capacity_; }
  /// Datagrams refused because the queue was full, since it was made.
  uint64_t dropped() const;
  void clear();

 private:
  mutable std::mutex mu_;
  std::deque<Datagram> items_;
  size_t capacity_;
  uint64_t dropped_ = 0;
};

}  // namespace cb::net
