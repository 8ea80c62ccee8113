/*
 * Passes datagrams from any thread to a queue on the main thread. push() reserves a place in
 * held_, which stays taken until pop(), clear() or a stale arrival gives it back.
 */
#include "platform/net/DatagramInbox.h"

#include "platform/core/MainThread.h"

namespace cb::net {

std::shared_ptr<DatagramInbox> DatagramInbox::make(size_t capacity) {
  return std::shared_ptr<DatagramInbox>(new DatagramInbox(capacity));
}

bool DatagramInbox::push(Datagram d) {
  // Reserving before comparing keeps two simultaneous pushes from both taking the last place.
  if (held_.fetch_add(1) >= capacity_) {
    held_.fetch_sub(1);
    dropped_.fetch_add(1);
    return false;
  }
  const uint64_t gen = generation_.load();
  auto item = std::make_shared<Datagram>(std::move(d));
  MainThread::post([self = weak_from_this(), item, gen] {
    if (auto inbox = self.lock()) inbox->arrive(std::move(*item), gen);
  });
  return true;
}

void DatagramInbox::arrive(Datagram d, uint64_t generation) {
  if (generation != generation_.load()) {
    held_.fetch_sub(1);
    return;
  }
  arrived_.push_back(std::move(d));
}

std::optional<Datagram> DatagramInbox::pop() {
  if (arrived_.empty()) return std::nullopt;
  Datagram d = std::move(arrived_.front());
  arrived_.pop_front();
  held_.fetch_sub(1);
  return d;
}

void DatagramInbox::clear() {
  // Frees only the places of queued datagrams; those still in transit free theirs in arrive().
  held_.fetch_sub(arrived_.size());
  arrived_.clear();
  generation_.fetch_add(1);
}

}  // namespace cb::net
