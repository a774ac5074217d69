#pragma once
// Draws the overlay triangles it is handed over the frame: screen pixels, a
// texture per run, a colour, and an optional rounded-rectangle shape that is
// cut out smoothly in the shader. The widget pass and the ads overlay batch
// into it; it knows nothing of widgets. Needs a current GL context.
#include <cstdint>
#include <string>
#include <vector>

namespace sky {

/// One corner of an overlay triangle.
struct OverlayVertex {
  float x, y, u, v;  // screen pixels (y up) and texture coordinates
  float r, g, b, a;
  float coverage;         // 1: the texture's red channel is alpha (a coverage atlas); 0: the texture's colour;
                          // 2: solid, the colour alone (the texture is not read: a CPU rasteriser pays per pixel)
  float lx, ly;           // position from the rounded shape's centre
  float hx, hy, radius;   // the shape's half size and corner radius (0: square)
  float depth;            // normalized device depth: 0 on screens, the object's own for things in the world
};

/// A run of `count` vertices from `first`, drawn with one texture.
struct OverlayBatch {
  unsigned texture = 0;
  int first = 0;
  int count = 0;
};

class OverlayPainter {
public:
  OverlayPainter() = default;
  ~OverlayPainter();
  OverlayPainter(const OverlayPainter&) = delete;
  OverlayPainter& operator=(const OverlayPainter&) = delete;

  /// Builds the program and vertex layout; false with one message.
  bool init(std::string* error);
  /// An 8-bit coverage image (`size` x `size`, one byte a texel) as texture `slot`, made on first
  /// use and replaced on later calls; returns the texture.
  unsigned upload_coverage(size_t slot, const uint8_t* pixels, int size);
  /// Draws `batches` of `vertices` for a `width` x `height` frame, blended; returns the draw calls.
  int draw(const std::vector<OverlayVertex>& vertices, const std::vector<OverlayBatch>& batches, int width, int height);

private:
  unsigned program_ = 0, vao_ = 0, vbo_ = 0;
  int loc_screen_ = -1;
  std::vector<unsigned> coverage_textures_;
};

}  // namespace sky
