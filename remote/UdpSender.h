#pragma once
// Sends the link's messages: the announcement every `BroadCastTime` seconds
// of game time while no controller is linked, and the replies. One send is in
// flight at a time; a message asked for meanwhile is dropped. A send's
// completion is handed to the main thread (MainThread::post), where the
// sending routine sees it on a later frame, closes its socket and frees the slot.
#include <atomic>
#include <span>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace cb {

template <class T>
class TypeBuilder;
class NetworkHandler;

class UdpSender : public Component {
 public:
  Ref<NetworkHandler> handler_;
  float BroadCastTime = 2.f;  ///< seconds of game time between announcements
  float bcast_timer = 0.f;    ///< seconds since the last announcement
  /// The send in flight has completed (set from the completion, polled each frame).
  static std::atomic<bool> sent;

  /// Sends `msg` as ASCII to `ipclient_` at the link's port (or `port`), unless a send is in flight.
  void SendNetworkMessage(const std::string& msg, const std::string& ipclient_, int port = 0);
  /// Sends at once, ignoring the slot and waiting for nothing (the app is quitting).
  bool SendNow(const std::string& msg, const std::string& ipclient_);
  bool busy() const { return busy_; }
  /// Messages dropped because a send was in flight.
  int droppedWhileBusy() const { return dropped_; }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  static void describe(TypeBuilder<UdpSender>& d);

 private:
  Routine SendRoutine(std::string msg, std::string to, int port);
  int port() const;

  bool busy_ = false;
  int dropped_ = 0;
};

}  // namespace cb
