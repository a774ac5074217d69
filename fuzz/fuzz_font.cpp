// Feeds any bytes to the widgets' font reader, then lays out and measures
// every code point the game draws at a small and a large size (baking each
// glyph through stb_truetype), as drawing a screen does.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/overlay/ui_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sky::UiFont font;
  std::string error;
  if (!font.load_bytes(std::vector<uint8_t>(data, data + size), "fonts/fuzz.ttf", &error)) return 0;
  static const std::string text = [] {
    std::string all;
    for (int c = 32; c < 127; ++c) all += static_cast<char>(c);
    for (int c = 0xA0; c < 0x100; ++c) {
      all += static_cast<char>(0xC0 | (c >> 6));
      all += static_cast<char>(0x80 | (c & 0x3F));
    }
    return all + "\xE2\x82\xAC\n\xFF";
  }();
  std::vector<sky::GlyphQuad> quads;
  for (const float pixels : {9.0f, 64.0f}) {
    font.layout(text, pixels, sky::UiRect{{0, 0}, {800, 600}}, sky::TextAnchor::MiddleCenter, quads);
    (void)font.measure(text, pixels);
    (void)font.line_height(pixels);
  }
  return 0;
}
