#include "parking/Register.h"

#include "parking/CameraMirrorOn.h"
#include "parking/ParkingController.h"
#include "parking/PlayerParkingMode.h"
#include "platform/core/Describe.h"

namespace cb {

void registerParkingTypes(TypeRegistry& r) {
  r.add<ParkingController>("ParkingController");
  r.add<PlayerParkingMode>("PlayerParkingMode");
  r.add<CameraMirrorOn>("CameraMirrorOn");
}

}  // namespace cb
