/*
 * Bakes glyphs of one TrueType font into square one-byte-per-pixel pages on demand, and turns text
 * into quads that point into those pages. load has to succeed before measure or layout give
 * results. layout splits the text into lines, measures them and places each glyph; both it and
 * measure go through size for the per-size table and glyph for the baked entry, which opens a new
 * page when the current one is full. Measuring therefore bakes glyphs too, and a page that gains
 * one is marked dirty.
 */
#include "platform/render/ui_font.h"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace sky {
namespace {
// Printable ASCII and Latin-1: what the game's texts and player names use.
constexpr int kFirst = 32;
// Covers code points 32 to 255; glyph swaps the rest for '?'.
constexpr int kCount = 224;
constexpr int kWhiteRows = 4;  // the bottom rows of page 0 are solid, for untextured shapes
constexpr int kMaxPixels = 200;
}  // namespace

struct GlyphInfo {
  stbtt_packedchar c{};
  int page = -1;  // -1: not baked yet, -2: does not fit a page
};

struct UiFont::Size {
  int pixels = 0;
  float scale = 1;  // font units to pixels
  GlyphInfo glyphs[kCount];
};

// info points into data_ and pack into the newest page's pixels, so neither buffer may be freed or
// reallocated while in use. packing is true between PackBegin and PackEnd, which keeps those calls
// paired.
struct UiFont::Impl {
  stbtt_fontinfo info;
  stbtt_pack_context pack;
  bool packing = false;
  int ascent = 0, descent = 0, gap = 0;
  int page = -1;  // the page being packed into
};

UiFont::UiFont() : impl_(std::make_unique<Impl>()) {}

UiFont::~UiFont() {
  if (impl_->packing) stbtt_PackEnd(&impl_->pack);
}

// A file that cannot be opened reads as empty and ends in the same error as one that is no font.
bool UiFont::load(const std::filesystem::path& file, std::string* error) {
  std::ifstream f(file, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (bytes.empty() || !stbtt_InitFont(&impl_->info, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0))) {
    if (error) *error = file.string() + ": not a TrueType font";
    return false;
  }
  data_ = std::move(bytes);
  // stb keeps a pointer into the data: point it at our copy.
  stbtt_InitFont(&impl_->info, data_.data(), stbtt_GetFontOffsetForIndex(data_.data(), 0));
  stbtt_GetFontVMetrics(&impl_->info, &impl_->ascent, &impl_->descent, &impl_->gap);
  return true;
}

// The v coordinate lies two rows from the end of the page, in the middle of the four white rows,
// so a filtered lookup blends only white texels.
Vec2 UiFont::white_uv() const {
  const float k = static_cast<float>(kPageSize);
  return {1.5f / k, (k - kWhiteRows * 0.5f) / k};
}

// Sizes outside 4 to 200 share the slot of the nearest limit. Each Size has its own allocation, so
// the returned reference stays good when sizes_ gains entries.
UiFont::Size& UiFont::size(int pixels) {
  pixels = std::clamp(pixels, 4, kMaxPixels);
  auto& slot = sizes_[pixels];
  if (!slot) {
    slot = std::make_unique<Size>();
    slot->pixels = pixels;
    slot->scale = stbtt_ScaleForPixelHeight(&impl_->info, static_cast<float>(pixels));
  }
  return *slot;
}

void UiFont::new_page() {
  // Ends only the packer's bookkeeping: the old page keeps its pixels and goes on serving its
  // glyphs, but gets no new ones.
  if (impl_->packing) stbtt_PackEnd(&impl_->pack);
  auto page = std::make_unique<Page>();
  page->pixels.assign(static_cast<size_t>(kPageSize) * kPageSize, 0);
  if (pages_.empty())
    std::fill(page->pixels.end() - static_cast<ptrdiff_t>(kWhiteRows) * kPageSize, page->pixels.end(), uint8_t{255});
  pages_.push_back(std::move(page));
  impl_->page = static_cast<int>(pages_.size()) - 1;
  // The height given to the packer leaves out the last rows, so no glyph can overwrite the white
  // ones. One pixel of padding keeps neighbours from bleeding into each other.
  stbtt_PackBegin(&impl_->pack, pages_.back()->pixels.data(), kPageSize, kPageSize - kWhiteRows, kPageSize, 1, nullptr);
  impl_->packing = true;
}

const GlyphInfo* UiFont::glyph(Size& s, uint32_t cp) {
  if (cp < kFirst || cp >= kFirst + kCount) cp = '?';
  GlyphInfo& g = s.glyphs[cp - kFirst];
  if (g.page >= 0) return &g;
  if (g.page == -2) return nullptr;  // could not be baked
  // Glyphs are baked when first drawn, so a page holds only the letters and sizes in use.
  if (pages_.empty()) new_page();
  // The first try uses the current page and the second a fresh one.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt == 1) new_page();
    if (stbtt_PackFontRange(&impl_->pack, data_.data(), 0, static_cast<float>(s.pixels), static_cast<int>(cp), 1, &g.c)) {
      g.page = impl_->page;
      pages_[g.page]->dirty = true;
      return &g;
    }
  }
  // Remembered as hopeless after failing on an empty page; otherwise every later use would add
  // another page.
  g.page = -2;
  return nullptr;
}

// Decodes one UTF-8 character and moves i past it; i must be below s.size(). For the bytes C3 A9
// the lead gives 3 and one byte to follow, so the result is 3 * 64 + 0x29 = 0xE9.
uint32_t next_codepoint(const std::string& s, size_t& i) {
  const auto b = static_cast<uint8_t>(s[i++]);
  if (b < 0x80) return b;
  int more = (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
  if (more < 0) return 0xFFFD;
  uint32_t cp = b & (0x3F >> more);
  for (; more > 0; --more) {
    // The byte that breaks the sequence is not consumed, so it is read next as the start of its
    // own character.
    if (i >= s.size() || (static_cast<uint8_t>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<uint8_t>(s[i++]) & 0x3F);
  }
  return cp;
}

float UiFont::line_height(float pixels) const {
  if (!loaded()) return pixels;
  const float scale = stbtt_ScaleForPixelHeight(&impl_->info, pixels);
  // stb gives descent as a negative number, so subtracting it adds the part below the baseline.
  return std::round(static_cast<float>(impl_->ascent - impl_->descent + impl_->gap) * scale);
}

float UiFont::measure(const std::string& text, float pixels) {
  if (!loaded()) return 0;
  Size& s = size(static_cast<int>(std::lround(pixels)));
  float w = 0;
  for (size_t i = 0; i < text.size();)
    if (const GlyphInfo* g = glyph(s, next_codepoint(text, i))) w += g->c.xadvance;
  return w;
}

// Appends to out without clearing it. Runs of spaces shrink to one, and a word wider than the box
// is not split but sticks out.
void UiFont::layout(const std::string& text, float pixels, const UiRect& box, TextAnchor alignment, std::vector<GlyphQuad>& out) {
  if (!loaded() || text.empty()) return;
  const int px = std::clamp(static_cast<int>(std::lround(pixels)), 4, kMaxPixels);
  Size& s = size(px);
  const float width = box.size().x;

  // Lines: break at '\n', and at the last space that keeps a line inside the box.
  std::vector<std::string> lines;
  std::string line, word;
  auto fits = [&](const std::string& t) { return measure(t, static_cast<float>(px)) <= width + 0.5f; };
  auto flush_word = [&] {
    if (word.empty()) return;
    const std::string joined = line.empty() ? word : line + " " + word;
    if (!line.empty() && !fits(joined)) {
      lines.push_back(line);
      line = word;
    } else {
      line = joined;
    }
    word.clear();
  };
  for (char c : text) {
    if (c == '\n') {
      flush_word();
      // Pushed even when empty, so two newlines in a row leave a blank line.
      lines.push_back(line);
      line.clear();
    } else if (c == ' ') {
      flush_word();
    } else {
      word += c;
    }
  }
  flush_word();
  lines.push_back(line);

  const float scale = s.scale;
  const float ascent = std::round(static_cast<float>(impl_->ascent) * scale);
  const float lh = line_height(static_cast<float>(px));
  const float block = lh * static_cast<float>(lines.size());
  // The anchor's value is row * 3 + column: 5 gives column 2 and row 1, right and middle.
  const int col = static_cast<int>(alignment) % 3;  // 0 left, 1 centre, 2 right
  const int row = static_cast<int>(alignment) / 3;  // 0 upper, 1 middle, 2 lower
  // With a box from 0 to 100 and two lines of 20, the top is 100 for upper, 70 for middle and 40
  // for lower.
  float top = row == 0 ? box.max.y : row == 1 ? box.center().y + block * 0.5f : box.min.y + block;
  top = std::round(top);
  const float inv = 1.0f / static_cast<float>(kPageSize);
  for (size_t li = 0; li < lines.size(); ++li) {
    const std::string& l = lines[li];
    const float w = measure(l, static_cast<float>(px));
    float pen = col == 0 ? box.min.x : col == 1 ? box.center().x - w * 0.5f : box.max.x - w;
    pen = std::round(pen);  // whole pixels: glyphs baked at this size stay sharp
    const float baseline = top - ascent - lh * static_cast<float>(li);
    for (size_t i = 0; i < l.size();) {
      const GlyphInfo* g = glyph(s, next_codepoint(l, i));
      if (!g) continue;
      const stbtt_packedchar& c = g->c;
      // A glyph without pixels, such as a space, only moves the pen.
      if (c.x1 > c.x0) {
        GlyphQuad q;
        q.page = g->page;
        // stb's offsets grow downwards; ours grow upwards.
        q.rect.min = {pen + c.xoff, baseline - c.yoff2};
        q.rect.max = {pen + c.xoff2, baseline - c.yoff};
        // The v values are swapped because bitmap rows run downwards: y1, the glyph's lowest row,
        // belongs to the quad's bottom edge.
        q.uv_min = {c.x0 * inv, c.y1 * inv};
        q.uv_max = {c.x1 * inv, c.y0 * inv};
        out.push_back(q);
      }
      pen += c.xadvance;
    }
  }
}

}  // namespace sky
