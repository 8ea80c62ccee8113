#pragma once
// The pause panel's line about the remote link: who is linked (the
// controller's address) or that the game is waiting for one, and a button
// that drops the link. Any controller on the network can take a free link, so
// the player must be able to see it and end it.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

template <class T>
class TypeBuilder;
class Text;

class RemoteLinkPanel : public Component {
 public:
  Ref<Text> status_;           ///< "Remote: 192.168.1.20" / "Remote: waiting on port 2002"
  Ref<GameObject> disconnect_; ///< the button, shown only while linked

  /// Drops the link (the button).
  void Disconnect();

  void Update() override;
  static void describe(TypeBuilder<RemoteLinkPanel>& d);
};

}  // namespace cb
