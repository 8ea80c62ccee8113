/*
 * Mirrors the link's state into a text line and a button, polling the surviving handler every
 * frame. The button's action goes to that handler's PressDisconnect, and the panel shows the
 * result at its next Update.
 */
#include "remote/RemoteLinkPanel.h"

#include "platform/core/Describe.h"
#include "platform/ui/Text.h"
#include "remote/NetworkHandler.h"
#include "remote/UdpReceiver.h"

namespace cb {

void RemoteLinkPanel::Update() {
  NetworkHandler* h = NetworkHandler::instance.get();
  // False without a handler, so the branches below read client_ip only when there is one.
  const bool linked = h && h->connected_;
  // Only viewer mode drives from a remote; elsewhere the line says nothing.
  const bool shown = linked || NetworkHandler::linkWanted();
  if (Text* t = status_.get(); t && t->gameObject().activeSelf() != shown) t->gameObject().SetActive(shown);
  if (Text* t = status_.get()) {
    // Order matters: the handler is ruled out first, then a link, and only then is the receiver
    // asked for its port.
    if (!h) t->text = "Remote: off";
    else if (linked) t->text = "Remote: " + h->client_ip;
    else if (h->receiver_ && h->receiver_->listening())
      t->text = "Remote: waiting on port " + std::to_string(h->receiver_->boundPort());
    else t->text = "Remote: not available";
  }
  if (GameObject* b = disconnect_.get(); b && b->activeSelf() != linked) b->SetActive(linked);
}

void RemoteLinkPanel::Disconnect() {
  if (NetworkHandler* h = NetworkHandler::instance.get()) h->PressDisconnect();
}

void RemoteLinkPanel::describe(TypeBuilder<RemoteLinkPanel>& d) {
  d.field("status_", &RemoteLinkPanel::status_, "text telling who is linked")
      .field("disconnect_", &RemoteLinkPanel::disconnect_, "button that drops the link, shown while linked")
      .method("Disconnect", &RemoteLinkPanel::Disconnect);
}

}  // namespace cb
