#pragma once
// Shows whether a remote controller is linked: `connect_` while linked,
// `not_connect` while not.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

template <class T>
class TypeBuilder;
class NetworkHandler;

class vrxConnection : public Component {
 public:
  Ref<NetworkHandler> handler_;   ///< found on the object named "Handler" when not set
  Ref<GameObject> connect_;       ///< shown while linked
  Ref<GameObject> not_connect;    ///< shown while not linked

  void Start() override;
  void Update() override;
  static void describe(TypeBuilder<vrxConnection>& d);
};

}  // namespace cb
