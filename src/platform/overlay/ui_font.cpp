/*
 * Turns text into textured quads using a TrueType font. load_bytes checks the file's structure,
 * then gives the bytes to stb_truetype and keeps them for as long as the font is used. layout
 * breaks text into lines, measures them and places their glyphs; each glyph is baked into a shared
 * page of pixels the first time it is needed at a given pixel size. Pages are filled one after
 * another, and one that receives a glyph is marked dirty. Until a font is loaded, measure returns
 * 0 and layout adds nothing.
 */
#include "platform/overlay/ui_font.h"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "platform/engine/json_file.h"

namespace sky {
namespace {
// Printable ASCII and Latin-1: what the game's texts and player names use.
constexpr int kFirst = 32;
// Code points 32 to 255. The font check, the glyph arrays and the fallback in glyph all depend on
// this one range.
constexpr int kCount = 224;
constexpr int kWhiteRows = 4;  // the bottom rows of page 0 are solid, for untextured shapes
constexpr int kMaxPixels = 200;
// Also stops a compound glyph that contains itself: a glyph is marked as checked only after its
// parts pass, so the recursion ends at this depth.
constexpr int kMaxCompoundDepth = 8;

// stb_truetype trusts every offset, count and index in the file. Before a
// font reaches it, this walks what stb will read for the code points the
// game draws (the table directory, the tables it finds, the character map
// it picks, the metrics and the outline of each glyph, compound parts
// included) and checks each read against the file's size. It reads in the
// same order and arithmetic as stb, so a font that passes cannot send stb
// outside the bytes.
class TrueTypeCheck {
public:
  explicit TrueTypeCheck(const std::vector<uint8_t>& bytes) : b_(bytes) {}

  /// Empty when the font is safe to hand to stb, otherwise why not.
  std::string problem() {
    // The header is 12 bytes; the table directory follows it.
    if (b_.size() < 12) return "too short for a font";
    const uint32_t version = u32(0);
    if (version == tag("ttcf")) return "a font collection, not a single font";
    if (version == tag("OTTO")) return "an OpenType font with CFF outlines, not TrueType outlines";
    if (version != 0x00010000 && version != tag("true")) return "not a TrueType font";
    const uint32_t tables = u16(4);
    // Each directory record takes 16 bytes: tag, checksum, offset and length. The product is
    // computed in 64 bits so it cannot wrap.
    if (!has(12, 16ull * tables)) return "its table directory runs past the end of the file";
    for (uint32_t i = 0; i < tables; ++i) {
      const uint64_t record = 12 + 16ull * i;
      const uint32_t t = u32(record), offset = u32(record + 8), length = u32(record + 12);
      if (!has(offset, length)) return "the '" + name(t) + "' table runs past the end of the file";
      found_.emplace(t, Table{offset, length});  // stb takes the first of a tag
    }
    for (const char* required : {"cmap", "head", "hhea", "hmtx", "loca", "glyf", "maxp"})
      if (!found_.count(tag(required))) return std::string("it has no '") + required + "' table";
    const Table head = table("head"), hhea = table("hhea"), maxp = table("maxp"), hmtx = table("hmtx");
    // These minimum lengths cover the fields read below: head up to byte 52, hhea up to 36 and
    // maxp up to 6.
    if (head.length < 54 || hhea.length < 36 || maxp.length < 6) return "its head, hhea or maxp table is too short";
    loc_format_ = u16(head.offset + 50);
    if (loc_format_ > 1) return "its glyph locations have an unknown format";
    glyphs_ = u16(maxp.offset + 4);
    const uint32_t long_metrics = u16(hhea.offset + 34);
    if (glyphs_ == 0 || long_metrics == 0) return "it has no glyphs or no metrics";
    // Sizes are scaled by the line's height in font units: none gives an infinite scale.
    if (i16(hhea.offset + 4) - i16(hhea.offset + 6) < 16) return "its line height is not positive";
    // The first glyphs have 4 bytes each, advance and bearing, and the rest only a 2-byte bearing:
    // 100 glyphs with 10 long records need 40 + 180 = 220 bytes.
    const uint64_t metrics = 4ull * long_metrics + 2ull * (glyphs_ > long_metrics ? glyphs_ - long_metrics : 0);
    if (hmtx.length < metrics) return "its hmtx table is shorter than its glyphs need";
    const Table loca = table("loca");
    const uint64_t entry = loc_format_ == 0 ? 2 : 4;
    // There is one entry more than there are glyphs, because a glyph ends where the next one
    // starts.
    if (loca.length < entry * (glyphs_ + 1ull)) return "its loca table is shorter than its glyphs need";
    if (std::string why = pick_map(); !why.empty()) return why;
    for (uint32_t cp = kFirst; cp < kFirst + kCount; ++cp) {
      // A character the font lacks leaves this at 0, so the outline of glyph 0 is checked as well.
      uint32_t glyph = 0;
      if (!map(cp, glyph)) return "its character map runs past its table";
      if (glyph >= glyphs_) return "its character map names glyph " + std::to_string(glyph) + " of " + std::to_string(glyphs_);
      if (std::string why = check_glyph(glyph, 0); !why.empty()) return why;
    }
    return {};
  }

private:
  struct Table {
    uint32_t offset = 0, length = 0;
  };
  // Packs four letters with the first one highest, the order u32 reads them in: "cmap" becomes
  // 0x636D6170. The casts to uint8_t prevent sign extension.
  static uint32_t tag(const char* t) {
    return static_cast<uint32_t>(static_cast<uint8_t>(t[0])) << 24 | static_cast<uint32_t>(static_cast<uint8_t>(t[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(t[2])) << 8 | static_cast<uint8_t>(t[3]);
  }
  // Unprintable bytes become '?', so a damaged tag cannot put control characters into the message.
  static std::string name(uint32_t t) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
      const char c = static_cast<char>((t >> shift) & 0xFF);
      out += (c >= 32 && c < 127) ? c : '?';
    }
    return out;
  }
  // Compares by subtraction because at + n could wrap; the first test keeps the subtraction from
  // going below zero.
  bool has(uint64_t at, uint64_t n) const { return at <= b_.size() && n <= b_.size() - at; }
  // Callers have checked the bytes are there.
  uint32_t u16(uint64_t at) const { return static_cast<uint32_t>(b_[at]) << 8 | b_[at + 1]; }
  // Going through int16_t restores the sign: 0xFFFE becomes -2.
  int32_t i16(uint64_t at) const { return static_cast<int16_t>(u16(at)); }
  uint32_t u32(uint64_t at) const { return u16(at) << 16 | u16(at + 2); }
  // at() throws for an absent tag, so this is for the required tables only, after problem() has
  // found them all.
  Table table(const char* t) const { return found_.at(tag(t)); }
  // Whether [at, at + n) lies inside `t`.
  static bool inside(const Table& t, uint64_t at, uint64_t n) {
    return at >= t.offset && n <= t.length && at - t.offset <= t.length - n;
  }

  // The last encoding record stb understands wins, as in stb.
  std::string pick_map() {
    // On success returns an empty string and leaves map_ and format_ set for map(), which must not
    // run before that.
    const Table cmap = table("cmap");
    if (cmap.length < 4) return "its cmap table is too short";
    const uint32_t records = u16(cmap.offset + 2);
    if (!inside(cmap, cmap.offset + 4, 8ull * records)) return "its cmap records run past their table";
    uint64_t chosen = 0;
    for (uint32_t i = 0; i < records; ++i) {
      const uint64_t r = cmap.offset + 4 + 8ull * i;
      const uint32_t platform = u16(r), encoding = u16(r + 2);
      // Platform 3 with encoding 1 or 10 is Windows Unicode, and platform 0 is Unicode itself. The
      // offset in the record counts from the start of cmap.
      if ((platform == 3 && (encoding == 1 || encoding == 10)) || platform == 0) chosen = cmap.offset + uint64_t{u32(r + 4)};
    }
    if (chosen == 0) return "it has no Unicode character map";
    if (!inside(cmap, chosen, 2)) return "its character map lies outside its cmap table";
    map_ = chosen;
    format_ = u16(map_);
    const auto need = [&](uint64_t n) { return inside(cmap, map_, n); };
    switch (format_) {
      case 0: return need(6) ? "" : "its character map is too short";
      case 6: return need(10) ? "" : "its character map is too short";
      case 4: {
        if (!need(14)) return "its character map is too short";
        // The file stores twice the number of segments. Each segment has four 2-byte values, hence
        // 8 bytes, and the fixed 16 are a 14-byte header and 2 bytes of padding.
        const uint64_t segments = u16(map_ + 6) >> 1;
        if (segments == 0 || !need(16 + 8 * segments)) return "its character map's segments run past their table";
        return "";
      }
      case 12:
      case 13: {
        if (!need(16)) return "its character map is too short";
        if (!need(16 + 12ull * u32(map_ + 12))) return "its character map's groups run past their table";
        return "";
      }
      default: return "its character map has format " + std::to_string(format_) + ", which stb does not read";
    }
  }

  // stbtt_FindGlyphIndex, with every read checked against the cmap table.
  bool map(uint32_t cp, uint32_t& glyph) const {
    const Table cmap = table("cmap");
    const auto at = [&](uint64_t p, uint64_t n) { return inside(cmap, p, n); };
    // Returning true with glyph 0 means the character is not mapped; false means a read would have
    // left the table.
    glyph = 0;
    if (format_ == 0) {
      const uint32_t bytes = u16(map_ + 2);
      // The stored length includes a 6-byte header, so 262 covers codes 0 to 255. Signed
      // arithmetic makes a length below 6 negative instead of huge.
      if (static_cast<int64_t>(cp) < static_cast<int64_t>(bytes) - 6) {
        if (!at(map_ + 6 + cp, 1)) return false;
        glyph = b_[map_ + 6 + cp];
      }
      return true;
    }
    if (format_ == 6) {
      const uint32_t first = u16(map_ + 6), count = u16(map_ + 8);
      if (cp >= first && cp < first + count) {
        if (!at(map_ + 10 + 2ull * (cp - first), 2)) return false;
        glyph = u16(map_ + 10 + 2ull * (cp - first));
      }
      return true;
    }
    if (format_ == 4) {
      // stb keeps these in 16 bits and its search positions in 32.
      const uint16_t segcount = static_cast<uint16_t>(u16(map_ + 6) >> 1);
      auto search_range = static_cast<uint16_t>(u16(map_ + 8) >> 1);
      auto entry_selector = static_cast<uint16_t>(u16(map_ + 10));
      const auto range_shift = static_cast<uint16_t>(u16(map_ + 12) >> 1);
      const uint32_t end_count = static_cast<uint32_t>(map_) + 14;
      uint32_t search = end_count;
      if (!at(search + range_shift * 2u, 2)) return false;
      if (cp >= u16(search + range_shift * 2u)) search += range_shift * 2u;
      search -= 2;
      for (int guard = 0; entry_selector; ++guard) {
        // The selector comes from the file, so the loop is bounded: a selector above 17 is
        // refused.
        if (guard > 16) return false;
        search_range = static_cast<uint16_t>(search_range >> 1);
        if (!at(uint64_t{search} + search_range * 2u, 2)) return false;
        if (cp > u16(uint64_t{search} + search_range * 2u)) search += search_range * 2u;
        --entry_selector;
      }
      search += 2;
      const auto item = static_cast<uint16_t>((search - end_count) >> 1);
      // The arrays follow one another: end codes, 2 bytes of padding, start codes, deltas, range
      // offsets. That is why the multiples of segcount here are 2, 4 and 6.
      const uint64_t start_at = map_ + 14 + segcount * 2ull + 2 + 2ull * item;
      const uint64_t last_at = end_count + 2ull * item;
      if (!at(start_at, 2) || !at(last_at, 2)) return false;
      const uint32_t start = u16(start_at), last = u16(last_at);
      // The character falls in a gap between segments, so it stays at glyph 0.
      if (cp < start || cp > last) return true;
      const uint64_t offset_at = map_ + 14 + segcount * 6ull + 2 + 2ull * item;
      const uint64_t delta_at = map_ + 14 + segcount * 4ull + 2 + 2ull * item;
      if (!at(offset_at, 2) || !at(delta_at, 2)) return false;
      const uint32_t offset = u16(offset_at);
      if (offset == 0) {
        // The sum is kept to 16 bits, as the format defines it: cp 65 with a delta of -36 gives
        // glyph 29.
        glyph = static_cast<uint16_t>(cp + static_cast<uint32_t>(i16(delta_at)));
        return true;
      }
      // A range offset counts from its own position in the file, not from the start of the table.
      const uint64_t p = uint64_t{offset} + (cp - start) * 2ull + offset_at;
      if (!at(p, 2)) return false;
      glyph = u16(p);
      return true;
    }
    // 12 and 13: a binary search over groups that pick_map proved are inside.
    int64_t low = 0, high = u32(map_ + 12);
    while (low < high) {
      const int64_t mid = low + ((high - low) >> 1);
      const uint64_t g = map_ + 16 + 12ull * static_cast<uint64_t>(mid);
      const uint32_t start_char = u32(g), end_char = u32(g + 4);
      if (cp < start_char) high = mid;
      else if (cp > end_char) low = mid + 1;
      else {
        const uint64_t start_glyph = u32(g + 8);
        // Format 12 numbers a group's glyphs in sequence, so a group starting at 65 with glyph 36
        // maps 67 to 38; format 13 gives the whole group one glyph.
        const uint64_t out = format_ == 12 ? start_glyph + cp - start_char : start_glyph;
        // A result too large for 32 bits is held at the maximum, which problem() then refuses as
        // beyond the glyph count.
        glyph = out > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(out);
        return true;
      }
    }
    return true;
  }

  // The glyph's bytes in glyf, as stb finds them through loca (empty: no outline).
  bool locate(uint32_t glyph, uint64_t& first, uint64_t& end) const {
    const Table loca = table("loca"), glyf = table("glyf");
    // The short format stores half the offset, so a stored 100 means byte 200. Reading the entry
    // after the glyph is covered by the loca length check.
    const uint64_t g1 = loc_format_ == 0 ? 2ull * u16(loca.offset + 2ull * glyph) : u32(loca.offset + 4ull * glyph);
    const uint64_t g2 = loc_format_ == 0 ? 2ull * u16(loca.offset + 2ull * glyph + 2) : u32(loca.offset + 4ull * glyph + 4);
    first = glyf.offset + g1;
    end = glyf.offset + g2;
    // stb makes these ints: the glyph's place must fit one.
    return g1 <= g2 && g2 <= glyf.length && end <= 0x7FFFFFFF;
  }

  // Checks a glyph and, through check_compound, the parts it is built from. Glyphs that pass are
  // remembered, so a part shared by many letters is walked once.
  std::string check_glyph(uint32_t glyph, int depth) {
    if (checked_.count(glyph)) return {};
    if (depth > kMaxCompoundDepth) return "its compound glyphs nest deeper than " + std::to_string(kMaxCompoundDepth);
    const std::string which = "glyph " + std::to_string(glyph);
    uint64_t first = 0, end = 0;
    if (!locate(glyph, first, end)) return which + " lies outside its glyf table";
    if (first != end) {
      if (end - first < 10) return which + " is too short";
      // The 10-byte glyph header starts with the contour count; a negative count marks a compound
      // glyph.
      const int32_t contours = i16(first);
      std::string why = contours >= 0 ? check_simple(first, end, contours) : check_compound(first, end, depth);
      if (!why.empty()) return which + " " + why;
    }
    checked_.insert(glyph);
    return {};
  }

  std::string check_simple(uint64_t first, uint64_t end, int32_t contours) const {
    if (contours == 0) return {};
    const auto in = [&](uint64_t p, uint64_t n) { return p <= end && n <= end - p; };
    if (!in(first + 10, 2ull * contours + 2)) return "has contour ends past its data";
    int64_t previous = -1;
    for (int32_t c = 0; c < contours; ++c) {
      const int64_t last = u16(first + 10 + 2ull * c);
      // Contour ends must rise strictly, so the last one plus 1 is the number of points, at most
      // 65536, and no contour is empty.
      if (last <= previous) return "has contours that do not move forward";
      previous = last;
    }
    const uint64_t points = static_cast<uint64_t>(previous) + 1;
    const uint64_t instructions = u16(first + 10 + 2ull * contours);
    uint64_t p = first + 10 + 2ull * contours + 2 + instructions;
    if (p > end) return "has instructions past its data";
    // Flags, with repeats, then the bytes of the x and y coordinates they call for.
    std::vector<uint8_t> flags;
    flags.reserve(points);
    while (flags.size() < points) {
      if (!in(p, 1)) return "has flags past its data";
      const uint8_t f = b_[p++];
      uint32_t repeat = 0;
      // Bit 8 says the next byte repeats this flag: a flag followed by 3 stands for four points.
      if (f & 8) {
        if (!in(p, 1)) return "has flags past its data";
        repeat = b_[p++];
      }
      // The size test stops a repeat that would run past the last point.
      for (uint32_t r = 0; r <= repeat && flags.size() < points; ++r) flags.push_back(f);
    }
    uint64_t coordinate_bytes = 0;
    for (uint8_t f : flags) {
      // For x, bit 2 means one byte; without it, bit 16 means the value is unchanged and takes
      // none, otherwise it takes two. Bits 4 and 32 do the same for y, so a point needs 0 to 4
      // bytes.
      coordinate_bytes += (f & 2) ? 1 : (f & 16) ? 0 : 2;
      coordinate_bytes += (f & 4) ? 1 : (f & 32) ? 0 : 2;
    }
    if (!in(p, coordinate_bytes)) return "has coordinates past its data";
    // stb looks one point ahead when a contour starts off the curve: the last contour needs two points then.
    const uint64_t last_start = contours == 1 ? 0 : u16(first + 10 + 2ull * (contours - 2)) + 1ull;
    if (last_start == points - 1 && !(flags[last_start] & 1)) return "ends with a one-point contour off the curve";
    return {};
  }

  std::string check_compound(uint64_t first, uint64_t end, int depth) {
    const auto in = [&](uint64_t p, uint64_t n) { return p <= end && n <= end - p; };
    uint64_t p = first + 10;
    for (bool more = true; more;) {
      if (!in(p, 4)) return "has compound parts past its data";
      const uint32_t flags = u16(p), part = u16(p + 2);
      p += 4;
      if (!(flags & 2)) return "places a compound part by matching points, which stb does not read";
      // Offsets take 4 bytes as words or 2 as bytes; a single scale adds 2, separate x and y
      // scales 4, a full matrix 8. Word offsets with a single scale make 6.
      uint64_t args = (flags & 1) ? 4 : 2;
      if (flags & 8) args += 2;
      else if (flags & 64) args += 4;
      else if (flags & 128) args += 8;
      if (!in(p, args)) return "has compound parts past its data";
      p += args;
      if (part >= glyphs_) return "names compound part " + std::to_string(part) + " of " + std::to_string(glyphs_);
      if (std::string why = check_glyph(part, depth + 1); !why.empty()) return why;
      // Bit 32 says another part follows.
      more = flags & 32;
    }
    return {};
  }

  // Held by reference, so the bytes must outlive the checker.
  const std::vector<uint8_t>& b_;
  std::map<uint32_t, Table> found_;
  std::set<uint32_t> checked_;
  uint32_t loc_format_ = 0;
  uint32_t glyphs_ = 0;
  uint64_t map_ = 0;
  uint32_t format_ = 0;
};

}  // namespace

struct GlyphInfo {
  stbtt_packedchar c{};
  int page = -1;  // -1: not baked yet, -2: does not fit a page
};

// The glyph records for one whole pixel size, indexed by code point minus kFirst.
struct UiFont::Size {
  int pixels = 0;
  float scale = 1;  // font units to pixels
  GlyphInfo glyphs[kCount];
};

struct UiFont::Impl {
  stbtt_fontinfo info;
  stbtt_pack_context pack;
  // True between stbtt_PackBegin and stbtt_PackEnd, so that each begin is matched by one end, here
  // or in the destructor.
  bool packing = false;
  int ascent = 0, descent = 0, gap = 0;
  int page = -1;  // the page being packed into
};

UiFont::UiFont() : impl_(std::make_unique<Impl>()) {}

UiFont::~UiFont() {
  if (impl_->packing) stbtt_PackEnd(&impl_->pack);
}

bool UiFont::load(const std::filesystem::path& file, const std::string& label, std::string* error) {
  std::string text;
  // The file is read into a string, but its length comes from the iterators, so zero bytes inside
  // a font survive the copy.
  if (!read_text_file(file, label, text, error)) return false;
  return load_bytes(std::vector<uint8_t>(text.begin(), text.end()), label, error);
}

bool UiFont::load_bytes(std::vector<uint8_t> bytes, const std::string& label, std::string* error) {
  // stb keeps offsets in ints: a file past 2 GB is not one it can read.
  std::string why = bytes.size() > 0x7FFFFFFF ? "too large for a font" : TrueTypeCheck(bytes).problem();
  if (why.empty() && !stbtt_InitFont(&impl_->info, bytes.data(), 0)) why = "not a TrueType font";
  if (!why.empty()) {
    if (error) *error = label + ": " + why;
    return false;
  }
  // Reached only when the font passed, so a refused one leaves data_ as it was.
  data_ = std::move(bytes);
  // stb keeps a pointer into the data: point it at our copy.
  stbtt_InitFont(&impl_->info, data_.data(), 0);
  stbtt_GetFontVMetrics(&impl_->info, &impl_->ascent, &impl_->descent, &impl_->gap);
  return true;
}

// Makes page 0 exist, with its solid rows, before any glyph has been baked.
void UiFont::ensure_first_page() {
  if (pages_.empty()) new_page();
}

Vec2 UiFont::white_uv() const {
  const float k = static_cast<float>(kPageSize);
  // A point in the middle of the solid rows, with white on both sides, so filtering does not blend
  // in empty pixels.
  return {1.5f / k, (k - kWhiteRows * 0.5f) / k};
}

UiFont::Size& UiFont::size(int pixels) {
  pixels = std::clamp(pixels, 4, kMaxPixels);
  auto& slot = sizes_[pixels];
  if (!slot) {
    // The record lives on the heap, so the returned reference stays good when other sizes are
    // added.
    slot = std::make_unique<Size>();
    slot->pixels = pixels;
    slot->scale = stbtt_ScaleForPixelHeight(&impl_->info, static_cast<float>(pixels));
  }
  return *slot;
}

void UiFont::new_page() {
  // Only one page is packed into at a time. Closing it frees the packer's working memory but keeps
  // the pixels, so glyphs already baked there stay usable.
  if (impl_->packing) stbtt_PackEnd(&impl_->pack);
  auto page = std::make_unique<Page>();
  page->pixels.assign(static_cast<size_t>(kPageSize) * kPageSize, 0);
  if (pages_.empty())
    std::fill(page->pixels.end() - static_cast<ptrdiff_t>(kWhiteRows) * kPageSize, page->pixels.end(), uint8_t{255});
  pages_.push_back(std::move(page));
  impl_->page = static_cast<int>(pages_.size()) - 1;
  // The packer is told the page is shorter by the solid rows, so no glyph can land on them; the 1
  // is a pixel of padding between neighbours.
  stbtt_PackBegin(&impl_->pack, pages_.back()->pixels.data(), kPageSize, kPageSize - kWhiteRows, kPageSize, 1, nullptr);
  impl_->packing = true;
}

const GlyphInfo* UiFont::glyph(Size& s, uint32_t cp) {
  // Characters outside the baked range, including the 0xFFFD that next_codepoint gives for bad
  // input, are drawn as '?'.
  if (cp < kFirst || cp >= kFirst + kCount) cp = '?';
  GlyphInfo& g = s.glyphs[cp - kFirst];
  if (g.page >= 0) return &g;
  if (g.page == -2) return nullptr;  // could not be baked
  // Glyphs are baked when first drawn, so a page holds only the letters and sizes in use.
  if (pages_.empty()) new_page();
  // The first attempt uses the current page and the second a fresh one. A glyph that fails on an
  // empty page is marked -2, so later calls return at once instead of opening yet more pages.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt == 1) new_page();
    if (stbtt_PackFontRange(&impl_->pack, data_.data(), 0, static_cast<float>(s.pixels), static_cast<int>(cp), 1, &g.c)) {
      g.page = impl_->page;
      pages_[g.page]->dirty = true;
      return &g;
    }
  }
  g.page = -2;
  return nullptr;
}

// Needs i below s.size(). It consumes at least one byte even for bad input, so loops over a string
// always finish.
uint32_t next_codepoint(const std::string& s, size_t& i) {
  const auto b = static_cast<uint8_t>(s[i++]);
  if (b < 0x80) return b;
  // The top bits of the first byte give the number of bytes that follow: 110 one, 1110 two, 11110
  // three. A stray continuation byte matches none of them.
  int more = (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
  if (more < 0) return 0xFFFD;
  // Keeps the payload bits of the first byte. For C3 A9 that is 3, and the next byte makes it 3 *
  // 64 + 0x29 = 0xE9.
  uint32_t cp = b & (0x3F >> more);
  for (; more > 0; --more) {
    // The byte that breaks the sequence is not consumed, so it is read next as the start of a new
    // character.
    if (i >= s.size() || (static_cast<uint8_t>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<uint8_t>(s[i++]) & 0x3F);
  }
  return cp;
}

float UiFont::line_height(float pixels) const {
  if (!loaded()) return pixels;
  const float scale = stbtt_ScaleForPixelHeight(&impl_->info, pixels);
  // The descent is normally negative, so subtracting it adds the part below the baseline. Whole
  // pixels keep the lines evenly spaced.
  return std::round(static_cast<float>(impl_->ascent - impl_->descent + impl_->gap) * scale);
}

float UiFont::measure(const std::string& text, float pixels) {
  if (!loaded()) return 0;
  // Measures with the advances of the baked size, baking glyphs as needed, so the width agrees
  // with what layout places.
  Size& s = size(static_cast<int>(std::lround(pixels)));
  float w = 0;
  for (size_t i = 0; i < text.size();)
    if (const GlyphInfo* g = glyph(s, next_codepoint(text, i))) w += g->c.xadvance;
  return w;
}

void UiFont::layout(const std::string& text, float pixels, const UiRect& box, TextAnchor alignment, std::vector<GlyphQuad>& out) {
  if (!loaded() || text.empty()) return;
  // The same rounding and limits as measure and size apply, so wrapping, line height and glyphs
  // all use one size.
  const int px = std::clamp(static_cast<int>(std::lround(pixels)), 4, kMaxPixels);
  Size& s = size(px);
  const float width = box.size().x;

  // Lines: break at '\n', and at the last space that keeps a line inside the box.
  std::vector<std::string> lines;
  std::string line, word;
  // Half a pixel of slack keeps rounding from wrapping a line that just fits.
  auto fits = [&](const std::string& t) { return measure(t, static_cast<float>(px)) <= width + 0.5f; };
  // Adds the word to the line, or starts a new line with it: if "Test ad" fits but "Test ad here"
  // does not, "Test ad" is finished and "here" begins the next. A word wider than the box is not
  // split and sticks out. Repeated spaces collapse, as an empty word adds nothing.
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
  // Going byte by byte is fine for UTF-8, whose multi-byte characters never contain the byte of a
  // space or a newline.
  for (char c : text) {
    if (c == '\n') {
      flush_word();
      lines.push_back(line);
      line.clear();
    } else if (c == ' ') {
      flush_word();
    } else {
      word += c;
    }
  }
  flush_word();
  // Added even when empty, so a newline at the end of the text still counts as a line in the
  // block's height.
  lines.push_back(line);

  const float scale = s.scale;
  const float ascent = std::round(static_cast<float>(impl_->ascent) * scale);
  const float lh = line_height(static_cast<float>(px));
  const float block = lh * static_cast<float>(lines.size());
  // Relies on the anchors being numbered in rows of three, from upper left to lower right: 5 gives
  // column 2 and row 1, the middle right.
  const int col = static_cast<int>(alignment) % 3;  // 0 left, 1 centre, 2 right
  const int row = static_cast<int>(alignment) / 3;  // 0 upper, 1 middle, 2 lower
  // The top edge of the whole block: in a box from 0 to 100, a middle-aligned block of 40 starts
  // at 70 and ends at 30. Text taller than the box runs over its edges.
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
      // A glyph without pixels, such as a space, gets no quad but still moves the pen.
      if (c.x1 > c.x0) {
        GlyphQuad q;
        q.page = g->page;
        // stb's offsets grow downwards; ours grow upwards.
        q.rect.min = {pen + c.xoff, baseline - c.yoff2};
        q.rect.max = {pen + c.xoff2, baseline - c.yoff};
        // Rows in a page run downwards, so the bottom of the quad takes the glyph's larger y; inv
        // turns pixels into the 0 to 1 range.
        q.uv_min = {c.x0 * inv, c.y1 * inv};
        q.uv_max = {c.x1 * inv, c.y0 * inv};
        out.push_back(q);
      }
      pen += c.xadvance;
    }
  }
}

}  // namespace sky
