#pragma once
// The remote link's state and dispatch. One instance survives scene loads
// (`instance`); a second one destroys its whole object at once. While not
// connected the game announces itself; "Connect" from any controller takes
// the free link, and from then on only that controller's datagrams are read:
// control words change the link, anything else goes whole to the profile
// handler of `controlSelect`. Everything here runs on the main thread.
#include <cstdint>
#include <span>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "remote/ControlName.h"

namespace cb {

template <class T>
class TypeBuilder;
class UdpSender;
class UdpReceiver;
class GyroHandler;
class CarHandler;
class GyroGolf;
class GyroTableTennis;
class BikeHandler;
class JoggingHandler;

class NetworkHandler : public Component {
 public:
  static Ref<NetworkHandler> instance;

  ControlName controlSelect = ControlName::CAR;  ///< the profile this game expects
  std::string AppName;                           ///< appended to every announcement
  std::string Control_Name;                      ///< three-letter code, set from controlSelect at start
  Ref<GameObject> Control_obj;                   ///< carries the profile handler
  std::string obj_Name = "Gyro";                 ///< looked up while Control_obj is not set
  Ref<GameObject> disconnect_btn;                ///< shown only while connected
  int listenPort = 2002;                         ///< UDP port received on and sent to
  Ref<UdpSender> sender_;
  Ref<UdpReceiver> receiver_;
  bool connected_ = false;
  std::string client_ip;  ///< the linked controller ("null" after a disconnect; empty before the first)

  Ref<GyroHandler> cs_Fps;
  Ref<CarHandler> cs_car;
  Ref<GyroGolf> cs_golf;
  Ref<GyroTableTennis> cs_tabletennis;
  Ref<BikeHandler> cs_bike;
  Ref<JoggingHandler> cs_Jogging;

  /// One received datagram from `ip_` (main thread, from UdpReceiver).
  void messageHandler(std::span<const uint8_t> msg_bytes, const std::string& ip_);
  /// Tells the controller "Disconnect" and frees the link (button).
  void PressDisconnect();

  /// The link is open (listening, announcing) only in viewer mode, the one
  /// mode that reads a remote controller: elsewhere no port is opened and
  /// nothing is broadcast.
  static bool linkWanted();
  /// Where announcements go ("255.255.255.255" unless configured).
  const std::string& announceAddress() const { return announceAddress_; }
  /// The port announcements go to (the link's port unless configured).
  int announcePort() const { return announcePort_ > 0 ? announcePort_ : listenPort; }
  /// The announcement text: `Control_Name` followed by `AppName`.
  std::string announcement() const { return Control_Name + AppName; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;
  static void describe(TypeBuilder<NetworkHandler>& d);
  /// Forgets the surviving instance (test fixtures).
  static void ResetStatics();

 private:
  void findProfileHandler();
  void dispatchData(std::span<const uint8_t> bytes);
  void dropLink();

  std::string announceAddress_ = "255.255.255.255";
  int announcePort_ = 0;
  bool duplicate_ = false;
};

}  // namespace cb
