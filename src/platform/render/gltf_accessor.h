#pragma once
// The one way mesh code reads an accessor's bytes out of a glTF buffer. A
// file's offsets, counts and strides are numbers a stranger wrote: every one
// is checked against the real buffer before a byte is read, with sums and
// products that cannot wrap, and elements must sit on their component size
// as the format requires. New attributes (joints, weights, matrices) read
// through here too, so no reader does its own arithmetic.
#include <tiny_gltf.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

namespace sky {

/// The elements of one accessor, proven to lie inside their buffer.
struct GltfElements {
  const unsigned char* first = nullptr;  ///< the first element's bytes
  size_t stride = 0;                     ///< bytes from one element to the next
  size_t count = 0;
  int component_type = 0;                ///< a TINYGLTF_COMPONENT_TYPE_ value
  int components = 0;                    ///< per element: 1 scalar, 3 VEC3, 16 MAT4, ...
  bool normalized = false;

  /// Component `c` of element `i` as a float (integers scaled to 0..1 or
  /// -1..1 when the accessor is normalized). Both must be in range.
  float component(size_t i, int c) const;
  /// Component `c` of element `i` as an unsigned integer (indices, joints).
  uint32_t unsigned_component(size_t i, int c) const;
};

/// Checks accessor `index` of `model` (its view, buffer, type, alignment and
/// extent) and returns its elements. `what` names the data in the error
/// ("positions", "indices"). Throws std::runtime_error with one line when
/// the accessor does not fit or its component type is not one of `types`
/// or its element is not `components` wide.
GltfElements checked_accessor(const tinygltf::Model& model, int index, std::initializer_list<int> types, int components,
                              const std::string& what);

}  // namespace sky
