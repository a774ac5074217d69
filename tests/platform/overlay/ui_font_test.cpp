// The widgets' font file is read by stb_truetype, which trusts every offset
// in it: a damaged file is refused with one line before stb sees it, and the
// shipped font still lays text out.
#include "platform/overlay/ui_font.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "support/fixture.h"

namespace sky::test {
namespace {

namespace fs = std::filesystem;

// A font that cannot be opened comes back as an empty string, and the damage test's size check
// stops on that before it builds a row.
std::string shipped_font() {
  std::ifstream in(source_content_dir() / "fonts" / "DejaVuSans-Bold.ttf", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Bytes pass through uint8_t first because char may be signed: 0xF0 would otherwise widen to
// 0xFFFFFFF0 and flood the higher bytes. Nothing checks bounds, so at + 3 must lie inside the
// string.
uint32_t be32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 24 | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 8 | static_cast<uint8_t>(b[at + 3]);
}
// Writes the high byte first, as font files store numbers, and keeps the length as it is:
// 0x7FFFFFF0 becomes 7F FF FF F0.
void put32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (24 - 8 * i));
}
void put16(std::string& b, size_t at, uint32_t v) {
  b[at] = static_cast<char>(v >> 8);
  b[at + 1] = static_cast<char>(v);
}
// Where the table directory entry of `tag` starts.
size_t table_record(const std::string& b, const char* tag) {
  // The table count is a big-endian 16-bit number at byte 4. Entries of 16 bytes follow the
  // 12-byte header: tag, checksum, offset at +8, length at +12.
  const size_t tables = static_cast<uint8_t>(b[4]) << 8 | static_cast<uint8_t>(b[5]);
  for (size_t i = 0; i < tables; ++i)
    if (b.compare(12 + 16 * i, 4, tag) == 0) return 12 + 16 * i;
  // Zero can only mean not found, since the first entry starts at 12. Callers add to the result
  // unchecked, so they rely on the shipped font having the table.
  return 0;
}
// The shipped font with one edit.
std::string font_with(const std::function<void(std::string&)>& edit) {
  // The font is read afresh for each edit, so one row's damage cannot leak into another.
  std::string b = shipped_font();
  edit(b);
  return b;
}

TEST(UiFontFile, TheShippedFontLaysTextOut) {
  UiFont font;
  std::string error;
  ASSERT_TRUE(font.load(source_content_dir() / "fonts" / "DejaVuSans-Bold.ttf", "fonts/DejaVuSans-Bold.ttf", &error)) << error;
  EXPECT_GT(font.measure("Skyrope é", 24), 60);
  std::vector<GlyphQuad> quads;
  font.layout("PLAY", 48, UiRect{{0, 0}, {400, 100}}, TextAnchor::MiddleCenter, quads);
  EXPECT_EQ(quads.size(), 4u);
}

// Each row is a damaged font file: one line naming it, never a crash (the
// sanitizer pass stops on a read outside the file).
TEST(UiFontFile, DamagedFontsAreOneLineBeforeStbReadsThem) {
  const std::string good = shipped_font();
  // The rows below cut and patch at fixed places; on a tiny file substr(4) would throw and the
  // edits would index past the end.
  ASSERT_GT(good.size(), 100000u);
  const struct {
    const char* what;
    // The wrapping row sets a length of 0xFFFFFFF0: added to an offset of, say, 0x1000 in 32 bits
    // it gives 0xFF0, which looks well inside the file, so the bounds check must not be fooled by
    // that sum.
    std::string bytes;
    const char* says;
  } cases[] = {
      {"empty", "", "too short for a font"},
      {"12 bytes", good.substr(0, 12), "table directory runs past"},
      {"200 bytes", good.substr(0, 200), "runs past the end"},
      {"the first 2,000 bytes", good.substr(0, 2000), "table runs past the end"},
      {"a few bytes of text", "this is not a font at all\n", "not a TrueType font"},
      {"a collection header", "ttcf" + good.substr(4, 2000), "a font collection"},
      {"CFF outlines", "OTTO" + good.substr(4), "CFF outlines"},
      {"a table past the end", font_with([](std::string& b) { put32(b, table_record(b, "glyf") + 8, 0xFFFFFF00u); }),
       "the 'glyf' table runs past the end"},
      {"a length that wraps", font_with([](std::string& b) { put32(b, table_record(b, "loca") + 12, 0xFFFFFFF0u); }),
       "the 'loca' table runs past the end"},
      {"no character map", font_with([](std::string& b) { b.replace(table_record(b, "cmap"), 4, "xxxx"); }),
       "no 'cmap' table"},
      {"more glyphs than locations", font_with([](std::string& b) { put16(b, be32(b, table_record(b, "maxp") + 8) + 4, 0xFFFF); }),
       "shorter than its glyphs need"},
      {"an unknown location format",
       font_with([](std::string& b) { put16(b, be32(b, table_record(b, "head") + 8) + 50, 7); }), "unknown format"},
      {"a character map outside cmap",
       font_with([](std::string& b) {
         const uint32_t cmap = be32(b, table_record(b, "cmap") + 8);
         const uint32_t records = static_cast<uint8_t>(b[cmap + 2]) << 8 | static_cast<uint8_t>(b[cmap + 3]);
         // Records are 8 bytes long after a 4-byte header, with the subtable offset 4 bytes in.
         // Every record is damaged, so it does not matter which one the loader picks.
         for (uint32_t i = 0; i < records; ++i) put32(b, cmap + 4 + 8 * i + 4, 0x7FFFFFF0u);
       }),
       "outside its cmap table"},
      {"glyph locations past glyf",
       font_with([](std::string& b) {
         const uint32_t loca = be32(b, table_record(b, "loca") + 8);
         // Glyph g's outline runs from entry g to entry g + 1, so glyph 0 keeps its start but gets
         // a bad end.
         for (int g = 1; g < 400; ++g) put32(b, loca + 4 * g, 0x7FFFFFF0u);  // DejaVu's locations are 32-bit
       }),
       "lies outside its glyf table"},
      {"no line height", font_with([](std::string& b) {
         const uint32_t hhea = be32(b, table_record(b, "hhea") + 8);
         // These are the ascender and descender. stb divides by their difference to scale to a
         // pixel height, so two zeros would mean dividing by zero.
         put16(b, hhea + 4, 0);
         put16(b, hhea + 6, 0);
       }),
       "line height"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UiFont font;
    std::string error;
    EXPECT_FALSE(font.load_bytes(std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()), "fonts/F.ttf", &error));
    EXPECT_FALSE(font.loaded());
    EXPECT_EQ(error.rfind("fonts/F.ttf: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    // An unloaded font measures and lays out nothing, and still makes the page shapes draw with.
    EXPECT_EQ(font.measure("abc", 24), 0);
    font.ensure_first_page();
    EXPECT_EQ(font.pages().size(), 1u);
  }
}

TEST(UiFontFile, AFolderOrAFifoInPlaceOfTheFontIsOneLineAndDoesNotBlock) {
  TempDir dir;
  fs::create_directories(dir.path() / "folder.ttf");
  // Nothing opens the writing end, so a plain blocking open for reading would hang the test here.
  ASSERT_EQ(mkfifo((dir.path() / "fifo.ttf").c_str(), 0600), 0);
  for (const char* name : {"folder.ttf", "fifo.ttf", "missing.ttf"}) {
    UiFont font;
    std::string error;
    EXPECT_FALSE(font.load(dir.path() / name, std::string("fonts/") + name, &error)) << name;
    EXPECT_EQ(error.rfind(std::string("fonts/") + name + ": ", 0), 0u) << error;
  }
}

}  // namespace
}  // namespace sky::test
