#include "platform/net/DatagramInbox.h"

namespace cb::net {

bool DatagramInbox::push(Datagram d) {
  std::lock_guard lock(mu_);
  if (items_.size() >= capacity_) {
    ++dropped_;
    return false;
  }
  items_.push_back(std::move(d));
  return true;
}

std::optional<Datagram> DatagramInbox::pop() {
  std::lock_guard lock(mu_);
  if (items_.empty()) return std::nullopt;
  Datagram d = std::move(items_.front());
  items_.pop_front();
  return d;
}

size_t DatagramInbox::size() const {
  std::lock_guard lock(mu_);
  return items_.size();
}

uint64_t DatagramInbox::dropped() const {
  std::lock_guard lock(mu_);
  return dropped_;
}

void DatagramInbox::clear() {
  std::lock_guard lock(mu_);
  items_.clear();
}

}  // namespace cb::net
