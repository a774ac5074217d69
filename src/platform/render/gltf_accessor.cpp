/*
 * Turns a glTF accessor index into a pointer, stride and count that can be walked without further
 * bounds checks. checked_accessor follows the accessor to its view and buffer and throws through
 * refuse at the first thing that does not fit. The two component readers then decode single values
 * and check neither index. The result points into the model's own buffer, so the model must
 * outlive it and its buffers must not be resized meanwhile.
 */
#include "platform/render/gltf_accessor.h"

#include <algorithm>
#include <stdexcept>

namespace sky {

namespace {

[[noreturn]] void refuse(const std::string& what, const std::string& why) {
  throw std::runtime_error("the " + what + " accessor " + why);
}

// a + b and a * b, or a refusal where either would wrap.
size_t add(size_t a, size_t b, const std::string& what) {
  size_t out = 0;
  // The builtin returns true on wrap. Where size_t has 32 bits, a file's numbers can reach that
  // easily.
  if (__builtin_add_overflow(a, b, &out)) refuse(what, "has offsets past any buffer");
  return out;
}
size_t mul(size_t a, size_t b, const std::string& what) {
  size_t out = 0;
  if (__builtin_mul_overflow(a, b, &out)) refuse(what, "has a count past any buffer");
  return out;
}

// Copying the bytes keeps the read within the language's aliasing and alignment rules, which a
// cast pointer would not.
template <class T> T load(const unsigned char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace

GltfElements checked_accessor(const tinygltf::Model& model, int index, std::initializer_list<int> types, int components,
                              const std::string& what) {
  if (index < 0 || static_cast<size_t>(index) >= model.accessors.size()) refuse(what, "does not exist");
  const tinygltf::Accessor& acc = model.accessors[static_cast<size_t>(index)];
  if (acc.sparse.isSparse) refuse(what, "is sparse, which the game does not read");
  if (acc.bufferView < 0 || static_cast<size_t>(acc.bufferView) >= model.bufferViews.size())
    refuse(what, "names no buffer view");
  const tinygltf::BufferView& view = model.bufferViews[static_cast<size_t>(acc.bufferView)];
  if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= model.buffers.size()) refuse(what, "names no buffer");
  const std::vector<unsigned char>& buffer = model.buffers[static_cast<size_t>(view.buffer)].data;
  if (std::find(types.begin(), types.end(), acc.componentType) == types.end())
    refuse(what, "has a component type the game does not read here");
  // An unknown type makes tinygltf answer -1, which matches no wanted width and is refused here
  // too.
  if (tinygltf::GetNumComponentsInType(static_cast<uint32_t>(acc.type)) != components)
    refuse(what, "has " + std::to_string(tinygltf::GetNumComponentsInType(static_cast<uint32_t>(acc.type))) +
                     " components per element, not " + std::to_string(components));
  const auto component_size = static_cast<size_t>(tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(acc.componentType)));
  const size_t element = component_size * static_cast<size_t>(components);
  // Zero means tightly packed, so it passes here and becomes the element size below.
  if (view.byteStride != 0 && (view.byteStride < element || view.byteStride > 252))
    refuse(what, "has a stride that is not between its element size and 252 bytes");
  const size_t stride = view.byteStride != 0 ? view.byteStride : element;

  // The view must lie inside its buffer, and the accessor's elements inside the view.
  if (add(view.byteOffset, view.byteLength, what) > buffer.size()) refuse(what, "has a view that runs past its buffer");
  // The last element needs only its own bytes, not a whole stride: 3 elements of 12 bytes, 16
  // apart, from offset 4 end at 4 + 2 * 16 + 12 = 48, not 52.
  const size_t extent = acc.count == 0 ? 0 : add(add(acc.byteOffset, mul(acc.count - 1, stride, what), what), element, what);
  if (acc.count != 0 && extent > view.byteLength) refuse(what, "runs past its buffer view");
  // An empty accessor has no extent to test, but its offset still has to stay in the view, or the
  // sum below could leave the buffer.
  if (acc.count == 0 && acc.byteOffset > view.byteLength) refuse(what, "starts past its buffer view");
  const size_t start = view.byteOffset + acc.byteOffset;  // both bounded by the buffer's size above
  if (start % component_size != 0 || stride % component_size != 0)
    refuse(what, "is not aligned to its " + std::to_string(component_size) + "-byte components");

  GltfElements out;
  out.first = buffer.data() + start;
  out.stride = stride;
  out.count = acc.count;
  out.component_type = acc.componentType;
  out.components = components;
  out.normalized = acc.normalized;
  return out;
}

float GltfElements::component(size_t i, int c) const {
  const unsigned char* p = first + i * stride;
  switch (component_type) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT: return load<float>(p + 4 * static_cast<size_t>(c));
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: {
      const float v = static_cast<float>(p[c]);
      return normalized ? v / 255.0f : v;
    }
    case TINYGLTF_COMPONENT_TYPE_BYTE: {
      const float v = static_cast<float>(static_cast<int8_t>(p[c]));
      // Signed bytes reach -128, and -128 / 127 is just under -1, so the low end is clamped.
      // Shorts get the same treatment below.
      return normalized ? std::max(v / 127.0f, -1.0f) : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
      const float v = static_cast<float>(load<uint16_t>(p + 2 * static_cast<size_t>(c)));
      return normalized ? v / 65535.0f : v;
    }
    case TINYGLTF_COMPONENT_TYPE_SHORT: {
      const float v = static_cast<float>(load<int16_t>(p + 2 * static_cast<size_t>(c)));
      return normalized ? std::max(v / 32767.0f, -1.0f) : v;
    }
    // Normalization is not applied to this type, and floats hold whole numbers exactly only up to
    // 2^24.
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: return static_cast<float>(load<uint32_t>(p + 4 * static_cast<size_t>(c)));
    default: return 0;
  }
}

// Gives the stored integer as it is, whatever `normalized` says. Signed and float component types
// yield 0, so callers list only unsigned types when they check the accessor.
uint32_t GltfElements::unsigned_component(size_t i, int c) const {
  const unsigned char* p = first + i * stride;
  switch (component_type) {
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return p[c];
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return load<uint16_t>(p + 2 * static_cast<size_t>(c));
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: return load<uint32_t>(p + 4 * static_cast<size_t>(c));
    default: return 0;
  }
}

}  // namespace sky
