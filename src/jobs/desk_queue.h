#pragma once
// The sales desk's queue: when the player walks up to the desk, the first
// client still waiting there is served (their conversation opens). A client
// leaves the desk when their conversation ends, so after "Back to the floor"
// the desk serves the next one, and with nobody left it says so.
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/ui/widgets.h"

namespace sky {

class DeskQueue : public Behaviour {
public:
  std::vector<Ref<GameObject>> Clients;        ///< the clients at the desk, in serving order
  std::vector<Ref<GameObject>> Conversations;  ///< each client's conversation, index-parallel
  Ref<GameObject> NobodyLeft;                  ///< shown for a moment when every client has been served
  float NobodyLeftSeconds = 3;

  /// The desk zone was entered: opens the first waiting client's conversation.
  void OnEnable() override;
  void HideNobodyLeft();
};

void register_desk_queue();

}  // namespace sky
