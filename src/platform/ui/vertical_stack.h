#pragma once
// Stacks widgets that come and go (prompts, notices) from a top line down,
// one under the other, so several never pile up in one spot and the column
// closes up when one goes. Each item keeps its parent, its x and its size; only
// its y is set: every frame after Update, the active items in list order hang
// from `top` (reference pixels from the anchors, as the items' own y is), with
// `spacing` between them.
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/ui/rect_transform.h"

namespace sky {

class VerticalStack : public Behaviour {
public:
  std::vector<Ref<RectTransform>> items;
  float top = 0;      ///< where the first active item's top edge goes
  float spacing = 6;  ///< reference pixels between two items

  void LateUpdate() override;
};

void register_vertical_stack_type();

}  // namespace sky
