/*
 * The switch has no default: SHAKE and values outside the enum both reach the empty return at the
 * end.
 */
#include "remote/ControlName.h"

namespace cb {

std::string controlCode(ControlName c) {
  switch (c) {
    case ControlName::FPS: return "FPS";
    case ControlName::CAR: return "CAR";
    case ControlName::GOl: return "GOL";
    case ControlName::TAT: return "TAT";
    case ControlName::BIK: return "BIK";
    case ControlName::JOG: return "JOG";
    case ControlName::SHAKE: break;
  }
  return {};
}

}  // namespace cb
