/*
 * Switches between two objects, one for linked and one for not linked, by polling the link
 * handler. Start sets the not-linked state, and Update changes it only when the handler's state
 * differs from what is shown.
 */
#include "remote/vrxConnection.h"

#include "platform/core/Describe.h"
#include "remote/NetworkHandler.h"

namespace cb {

namespace {
void setActive(GameObject* g, bool on) {
  if (g) g->SetActive(on);
}
}  // namespace

void vrxConnection::Start() {
  setActive(connect_.get(), false);
  setActive(not_connect.get(), true);
}

void vrxConnection::Update() {
  // The lookup repeats every frame until a handler is found.
  if (!handler_)
    if (GameObject* g = GameObject::Find("Handler")) handler_ = g->GetComponent<NetworkHandler>();
  NetworkHandler* h = handler_.get();
  if (!h) return;
  GameObject* on = connect_.get();
  // What is shown is read from the object itself, so no separate flag can drift from it.
  const bool shown = on && on->activeSelf();
  if (h->connected_ && !shown) {
    setActive(on, true);
    setActive(not_connect.get(), false);
  } else if (!h->connected_ && shown) {
    setActive(on, false);
    setActive(not_connect.get(), true);
  }
}

void vrxConnection::describe(TypeBuilder<vrxConnection>& d) {
  d.field("handler_", &vrxConnection::handler_, "the link handler (object \"Handler\" when not set)")
      .field("connect_", &vrxConnection::connect_, "shown while a controller is linked")
      .field("not_connect", &vrxConnection::not_connect, "shown while no controller is linked");
}

}  // namespace cb
