/*
 * Enters the link's components in the type registry, each under its class name, and puts the
 * link's static state back to its defaults. The two functions are independent of each other.
 * RemoteLinkSettings is a plain struct and not a component, so it is only reset, not registered.
 */
#include "remote/Register.h"

#include "platform/core/Describe.h"
#include "remote/BikeHandler.h"
#include "remote/BusController.h"
#include "remote/CarHandler.h"
#include "remote/GolfStick.h"
#include "remote/GyroGolf.h"
#include "remote/GyroHandler.h"
#include "remote/GyroTableTennis.h"
#include "remote/JoggingHandler.h"
#include "remote/NetworkHandler.h"
#include "remote/NewBall.h"
#include "remote/RemoteLinkPanel.h"
#include "remote/RemoteLinkSettings.h"
#include "remote/UdpReceiver.h"
#include "remote/UdpSender.h"
#include "remote/vrxConnection.h"

namespace cb {

void registerRemoteTypes(TypeRegistry& r) {
  r.add<NetworkHandler>("NetworkHandler");
  r.add<UdpSender>("UdpSender");
  r.add<UdpReceiver>("UdpReceiver");
  r.add<CarHandler>("CarHandler");
  r.add<BikeHandler>("BikeHandler");
  r.add<GyroHandler>("GyroHandler");
  r.add<GyroGolf>("GyroGolf");
  r.add<GyroTableTennis>("GyroTableTennis");
  r.add<JoggingHandler>("JoggingHandler");
  r.add<GolfStick>("GolfStick");
  r.add<NewBall>("NewBall");
  r.add<BusController>("BusController");
  r.add<vrxConnection>("vrxConnection");
  r.add<RemoteLinkPanel>("RemoteLinkPanel");
}

void resetRemoteStatics() {
  NetworkHandler::ResetStatics();
  // Assigns into the one shared object, so references obtained earlier from current() stay valid
  // and see the defaults.
  RemoteLinkSettings::current() = RemoteLinkSettings{};
}

}  // namespace cb
