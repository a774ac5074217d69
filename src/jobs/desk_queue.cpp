#include "jobs/desk_queue.h"

#include "platform/engine/reflection.h"

namespace sky {

void DeskQueue::OnEnable() {
  // The queue is switched on by the desk zone and goes off again at once, so the next visit switches it on anew.
  game_object().set_active(false);
  for (size_t i = 0; i < Clients.size() && i < Conversations.size(); ++i) {
    const GameObject* client = Clients[i].get();
    if (client && client->active_self()) {
      set_active(Conversations[i], true);
      return;
    }
  }
  if (!NobodyLeft) return;
  set_active(NobodyLeft, true);
  invoke("HideNobodyLeft", NobodyLeftSeconds);
}

void DeskQueue::HideNobodyLeft() { set_active(NobodyLeft, false); }

void register_desk_queue() {
  register_component<DeskQueue>("DeskQueue")
      .field("Clients", &DeskQueue::Clients, "the clients at the desk, in serving order")
      .field("Conversations", &DeskQueue::Conversations, "each client's conversation, index-parallel")
      .field("NobodyLeft", &DeskQueue::NobodyLeft, "shown for a moment when every client has been served")
      .field("NobodyLeftSeconds", &DeskQueue::NobodyLeftSeconds, "game seconds NobodyLeft stays up once every client has been served")
      .op("HideNobodyLeft", &DeskQueue::HideNobodyLeft);
}

}  // namespace sky
