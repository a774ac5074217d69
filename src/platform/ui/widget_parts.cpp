#include "platform/ui/widget_parts.h"

#include "platform/engine/reflection.h"

namespace sky {
namespace {

struct Kinds {
  const TypeInfo *rect, *canvas, *image, *raw_image, *text, *button, *slider, *joystick, *touch_button;
  bool complete() const { return rect && canvas && image && raw_image && text && button && slider && joystick && touch_button; }
};

/// The widget types as registered; looked up again until they all are (before that, dynamic_cast answers).
const Kinds* kinds() {
  static Kinds k{};
  static bool ready = false;
  if (!ready) {
    const TypeRegistry& r = TypeRegistry::instance();
    k = {r.of<RectTransform>(), r.of<Canvas>(), r.of<Image>(), r.of<RawImage>(), r.of<Text>(),
         r.of<Button>(),        r.of<Slider>(), r.of<Joystick>(), r.of<TouchButton>()};
    ready = k.complete();
  }
  return ready ? &k : nullptr;
}

template <class T> void keep_first(T*& slot, Component* c) {
  if (!slot) slot = static_cast<T*>(c);
}

template <class T> bool keep_cast(T*& slot, Component* c) {
  T* t = dynamic_cast<T*>(c);
  if (t && !slot) slot = t;
  return t != nullptr;
}

}  // namespace

WidgetParts::WidgetParts(const GameObject& object) {
  const Kinds* k = kinds();
  for (const auto& owned : object.components()) {
    Component* c = owned.get();
    const TypeInfo* t = c->type_info();
    if (!k || !t) {
      // A type that never registered: ask the language.
      keep_cast(rect, c) || keep_cast(canvas, c) || keep_cast(image, c) || keep_cast(raw_image, c) || keep_cast(text, c) ||
          keep_cast(button, c) || keep_cast(slider, c) || keep_cast(joystick, c) || keep_cast(touch_button, c);
      continue;
    }
    // is_a walks the registered bases, so a registered subclass of a widget counts as that widget.
    if (t->is_a(*k->rect)) keep_first(rect, c);
    else if (t->is_a(*k->image)) keep_first(image, c);
    else if (t->is_a(*k->button)) keep_first(button, c);
    else if (t->is_a(*k->text)) keep_first(text, c);
    else if (t->is_a(*k->canvas)) keep_first(canvas, c);
    else if (t->is_a(*k->raw_image)) keep_first(raw_image, c);
    else if (t->is_a(*k->slider)) keep_first(slider, c);
    else if (t->is_a(*k->joystick)) keep_first(joystick, c);
    else if (t->is_a(*k->touch_button)) keep_first(touch_button, c);
  }
}

}  // namespace sky
