/*
 * Keeps the state of the link with one remote controller and routes what it sends. Awake settles
 * which instance survives and applies the settings, Start derives the profile code, and Update
 * looks the profile's object up again once its reference is gone. messageHandler filters by
 * sender, handles control words itself and passes other data to dispatchData, which relies on the
 * reference cached by findProfileHandler. A received "Disconnect", the button and quitting all
 * free the link through dropLink.
 */
#include "remote/NetworkHandler.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <string_view>

#include "platform/core/Describe.h"
#include "platform/core/Engine.h"
#include "remote/BikeHandler.h"
#include "remote/CarHandler.h"
#include "remote/GyroGolf.h"
#include "remote/GyroHandler.h"
#include "remote/GyroTableTennis.h"
#include "remote/JoggingHandler.h"
#include "remote/RemoteLinkSettings.h"
#include "remote/UdpReceiver.h"
#include "remote/UdpSender.h"
#include "session/GameManager.h"

namespace cb {

Ref<NetworkHandler> NetworkHandler::instance;

void NetworkHandler::ResetStatics() {
  instance.reset();
  UdpSender::sent = false;
}

namespace {
// A control word is the whole datagram, byte for byte (ASCII, case-sensitive).
bool isWord(std::span<const uint8_t> b, std::string_view word) {
  // The sizes must match first: std::equal walks the datagram's length, so a longer one would read
  // past the end of the word. "Connect" plus a line feed is 8 bytes against 7 and so counts as
  // data.
  return b.size() == word.size() && std::equal(b.begin(), b.end(), word.begin(),
                                               [](uint8_t x, char c) { return x == uint8_t(c); });
}
void setActive(GameObject* g, bool on) {
  // Update calls this every frame, so SetActive is reached only when the state really changes.
  if (g && g->activeSelf() != on) g->SetActive(on);
}
}  // namespace

bool NetworkHandler::linkWanted() { return GameManager::Instance().isVRmode; }

void NetworkHandler::Awake() {
  if (instance && instance.get() != this) {
    // A copy in a re-entered scene: its object goes at once, so nothing of it runs.
    duplicate_ = true;
    gameObject().SetActive(false);
    Destroy(&gameObject());
    return;
  }
  instance = this;
  gameObject().DontDestroyOnLoad();
  const RemoteLinkSettings& s = RemoteLinkSettings::current();
  // A port outside 1..65535 leaves the scene's value in place: 0 or 70000 keeps 2002 if the scene
  // did not change it.
  if (s.port > 0 && s.port <= 65535) listenPort = s.port;
  announceAddress_ = s.announceAddress;
  if (s.announcePort > 0 && s.announcePort <= 65535) announcePort_ = s.announcePort;
  if (!sender_) sender_ = gameObject().GetComponent<UdpSender>();
  if (!receiver_) receiver_ = gameObject().GetComponent<UdpReceiver>();
  // Sender and receiver get their way back to this handler here, but a reference that is already
  // set wins.
  if (UdpSender* s2 = sender_.get(); s2 && !s2->handler_) s2->handler_ = this;
  if (UdpReceiver* r = receiver_.get(); r && !r->handler_) r->handler_ = this;
}

void NetworkHandler::Start() {
  if (duplicate_) return;
  // An empty code leaves Control_Name as the scene set it; the announcement text begins with it.
  if (std::string code = controlCode(controlSelect); !code.empty()) Control_Name = code;
  if (Control_obj) findProfileHandler();
}

// Fills only the reference that belongs to controlSelect, the same one dispatchData reads. SHAKE
// has no handler, so its data goes nowhere.
void NetworkHandler::findProfileHandler() {
  GameObject* g = Control_obj.get();
  if (!g) return;
  switch (controlSelect) {
    case ControlName::FPS: cs_Fps = g->GetComponent<GyroHandler>(); break;
    case ControlName::CAR: cs_car = g->GetComponent<CarHandler>(); break;
    case ControlName::GOl: cs_golf = g->GetComponent<GyroGolf>(); break;
    case ControlName::TAT: cs_tabletennis = g->GetComponent<GyroTableTennis>(); break;
    case ControlName::BIK: cs_bike = g->GetComponent<BikeHandler>(); break;
    case ControlName::JOG: cs_Jogging = g->GetComponent<JoggingHandler>(); break;
    case ControlName::SHAKE: break;
  }
}

void NetworkHandler::Update() {
  if (duplicate_) return;
  // The profile's object belongs to a level scene: found again after every load.
  if (!Control_obj) {
    if (GameObject* g = GameObject::Find(obj_Name)) {
      Control_obj = g;
      findProfileHandler();
    }
  }
  // Until the profile's object is found, the disconnect button is left as it is, even if a
  // controller is already linked.
  if (!Control_obj) return;
  if (connected_) {
    setActive(disconnect_btn.get(), true);
    // Linking switches the profile's object on; losing the link does not switch it off again here.
    setActive(Control_obj.get(), true);
  } else {
    setActive(disconnect_btn.get(), false);
  }
}

void NetworkHandler::messageHandler(std::span<const uint8_t> msg_bytes, const std::string& ip_) {
  // While linked, only the linked controller is heard ("Connect" from another included).
  if (connected_ && ip_ != client_ip) return;
  // The linked controller may repeat "Connect": it is acknowledged again, and only the log line is
  // skipped. The address is stored first because the reply is sent to it.
  if (isWord(msg_bytes, "Connect")) {
    client_ip = ip_;
    if (UdpSender* s = sender_.get()) s->SendNetworkMessage("Acknowledge", client_ip);
    if (!connected_) spdlog::info("Remote controller linked: {}", client_ip);
    connected_ = true;
    return;
  }
  if (isWord(msg_bytes, "Disconnect")) {
    // Not linked: nothing to undo.
    if (connected_) {
      spdlog::info("Remote controller {} disconnected", client_ip);
      dropLink();
    }
    return;
  }
  if (isWord(msg_bytes, "Shake")) {
    spdlog::info("Shake");
    return;
  }
  // Without a link only the control words above have an effect; data from an unlinked controller
  // stops here.
  if (!connected_) return;
  dispatchData(msg_bytes);
}

void NetworkHandler::dispatchData(std::span<const uint8_t> bytes) {
  // Each reference is tested before use, so data arriving while the profile's handler is not
  // available is dropped.
  switch (controlSelect) {
    case ControlName::FPS: if (auto* h = cs_Fps.get()) h->SendDataStream(bytes); break;
    case ControlName::CAR: if (auto* h = cs_car.get()) h->SendDataStream(bytes); break;
    case ControlName::GOl: if (auto* h = cs_golf.get()) h->SendDataStream(bytes); break;
    case ControlName::TAT: if (auto* h = cs_tabletennis.get()) h->SendDataStream(bytes); break;
    case ControlName::BIK: if (auto* h = cs_bike.get()) h->SendDataStream(bytes); break;
    case ControlName::JOG: if (auto* h = cs_Jogging.get()) h->SendDataStream(bytes); break;
    case ControlName::SHAKE: break;
  }
}

// Clearing connected_ also lets UdpSender resume its announcements, as its Update checks that
// flag.
void NetworkHandler::dropLink() {
  connected_ = false;
  client_ip = "null";
}

void NetworkHandler::PressDisconnect() {
  if (!connected_) return;
  // Sent at once rather than through the slot: a reply still in flight must
  // not swallow it, or the controller would go on thinking it is linked.
  if (UdpSender* s = sender_.get()) s->SendNow("Disconnect", client_ip);
  spdlog::info("Remote controller {} unlinked by the player", client_ip);
  dropLink();
}

void NetworkHandler::OnApplicationQuit() {
  if (duplicate_ || !connected_) return;
  if (UdpSender* s = sender_.get()) s->SendNow("Disconnect", client_ip);
  dropLink();
}

void NetworkHandler::OnDestroy() {
  // A duplicate is destroyed too, and it must not clear the reference to the survivor.
  if (instance.get() == this) instance.reset();
}

void NetworkHandler::describe(TypeBuilder<NetworkHandler>& d) {
  d.field("controlSelect", &NetworkHandler::controlSelect, "profile expected: 0 FPS, 1 CAR, 2 GOL, 3 TAT, 4 SHAKE, 5 BIK, 6 JOG")
      .field("AppName", &NetworkHandler::AppName, "text appended to every announcement")
      .field("Control_Name", &NetworkHandler::Control_Name, "three-letter profile code (set from controlSelect at start)")
      .field("Control_obj", &NetworkHandler::Control_obj, "object carrying the profile handler")
      .field("obj_Name", &NetworkHandler::obj_Name, "name looked up while Control_obj is not set")
      .field("disconnect_btn", &NetworkHandler::disconnect_btn, "button shown only while a controller is linked")
      .field("listenPort", &NetworkHandler::listenPort, "UDP port received on and sent to")
      .field("sender_", &NetworkHandler::sender_, "the sender (found on this object when not set)")
      .field("receiver_", &NetworkHandler::receiver_, "the receiver (found on this object when not set)")
      .method("PressDisconnect", &NetworkHandler::PressDisconnect);
}

}  // namespace cb
