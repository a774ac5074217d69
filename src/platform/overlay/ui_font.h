#pragma once
// The widgets' TrueType font: glyphs baked with stb_truetype at the exact
// pixel size they are drawn at (crisp at 720p and 1080p alike) into shared
// atlas pages, and text laid out into glyph quads inside a rectangle.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"

namespace sky {

/// One glyph to draw: its screen rectangle (pixels, y up) and where it sits in an atlas page.
struct GlyphQuad {
  UiRect rect;
  Vec2 uv_min, uv_max;  ///< uv of rect.min and rect.max
  int page = 0;
};

class UiFont {
public:
  static constexpr int kPageSize = 2048;
  UiFont();
  ~UiFont();
  UiFont(const UiFont&) = delete;
  UiFont& operator=(const UiFont&) = delete;

  /// Reads a .ttf file (a regular file, checked through before stb reads
  /// it); false with one message starting with `label`.
  bool load(const std::filesystem::path& file, const std::string& label, std::string* error);
  /// The same for bytes already read.
  bool load_bytes(std::vector<uint8_t> bytes, const std::string& label, std::string* error);
  bool loaded() const { return !data_.empty(); }

  /// Lays `text` out at `pixels` high glyphs in `box`: lines broken at spaces
  /// to fit the width (and at '\n'), placed by `alignment`. Appends to `out`.
  void layout(const std::string& text, float pixels, const UiRect& box, TextAnchor alignment, std::vector<GlyphQuad>& out);
  /// Width in pixels of one line of text.
  float measure(const std::string& text, float pixels);
  /// Distance between two lines' baselines at this size.
  float line_height(float pixels) const;

  /// Atlas pages as 8-bit coverage; a page changed since it was last uploaded is marked dirty.
  struct Page {
    std::vector<uint8_t> pixels;
    bool dirty = true;
  };
  const std::vector<std::unique_ptr<Page>>& pages() const { return pages_; }
  void mark_uploaded(int page) { pages_[page]->dirty = false; }
  /// Makes page 0 (with its solid rows) if no glyph has yet: shapes draw without a font too.
  void ensure_first_page();
  /// Where a fully covered texel lies on page 0 (solid shapes share the text batch).
  Vec2 white_uv() const;

private:
  struct Size;
  Size& size(int pixels);
  void new_page();
  const struct GlyphInfo* glyph(Size& s, uint32_t codepoint);
  std::vector<uint8_t> data_;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::map<int, std::unique_ptr<Size>> sizes_;
  std::vector<std::unique_ptr<Page>> pages_;
};

/// The next code point of UTF-8 text at `i` (advanced past it); U+FFFD for bad bytes.
uint32_t next_codepoint(const std::string& s, size_t& i);

}  // namespace sky
