/*
 * Walks the items from the top down with a running edge, placing each active one by its pivot and
 * moving the edge below it.
 */
#include "platform/ui/vertical_stack.h"

#include "platform/engine/game_object.h"
#include "platform/engine/reflection.h"

namespace sky {

void VerticalStack::LateUpdate() {
  float edge = top;
  for (const Ref<RectTransform>& ref : items) {
    RectTransform* rt = ref.get();
    if (!rt || !rt->game_object().active_self()) continue;
    const float height = rt->sizeDelta.y;
    // The pivot sits (1 - pivot.y) of the height below the item's top edge.
    rt->set_anchoredPosition({rt->anchoredPosition().x, edge - (1 - rt->pivot.y) * height});
    // With top = 0, spacing = 6 and an item 40 high, the next top edge is at -46; skipped items
    // use up neither height nor spacing.
    edge -= height + spacing;
  }
}

void register_vertical_stack_type() {
  register_component<VerticalStack>("VerticalStack")
      .field("items", &VerticalStack::items, "the stacked widgets, top first; inactive ones take no room")
      .field("top", &VerticalStack::top, "where the first active item's top edge goes")
      .field("spacing", &VerticalStack::spacing, "reference pixels between two items");
}

}  // namespace sky
