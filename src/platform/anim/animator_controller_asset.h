#pragma once
// An animator controller: the parameters, layers, states and transitions of
// one kind of animated object, parsed once from content/animators/<name>.json
// and shared read-only by every AnimatorRuntime that plays it.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

namespace sky {

enum class AnimatorParameterKind { Float, Bool, Int, Trigger };

/// "float", "bool", "int" or "trigger", as in controller files.
const char* parameter_kind_name(AnimatorParameterKind kind);

/// One named parameter with its starting value (bools and triggers use `default_bool`).
struct AnimatorParameterDef {
  std::string name;
  AnimatorParameterKind kind = AnimatorParameterKind::Float;
  float default_float = 0.0f;
  int default_int = 0;
  bool default_bool = false;
};

/// Root motion of a state, in the object's local space (+z forward, +y up).
/// velocity is metres per second of clip time at speed 1; when `scale_parameter`
/// is set the velocity is multiplied by that float parameter each frame.
/// turn_rate is degrees per second about local up, scaled by `turn_parameter` when set.
struct AnimatorRootMotionDef {
  glm::vec3 velocity{0.0f};
  int scale_parameter = -1;  ///< index into parameters, -1 = constant
  float turn_rate = 0.0f;
  int turn_parameter = -1;   ///< index into parameters, -1 = constant
};

/// One state: a clip of `length` seconds played at `speed` (times a float parameter
/// when `speed_parameter` is set).
struct AnimatorStateDef {
  std::string name;
  float length = 1.0f;  ///< seconds, > 0
  bool loop = false;
  float speed = 1.0f;
  int speed_parameter = -1;
  std::optional<AnimatorRootMotionDef> root_motion;
};

enum class AnimatorConditionOp { Greater, Less, Equals, NotEquals, If, IfNot };

struct AnimatorConditionDef {
  int parameter = -1;  ///< index into parameters
  AnimatorConditionOp op = AnimatorConditionOp::If;
  float value = 0.0f;  ///< threshold for greater/less, the integer for equals/not_equals
};

/// A transition of one layer. `from` is a state index or kAnyState.
struct AnimatorTransitionDef {
  static constexpr int kAnyState = -1;
  int from = kAnyState;
  int to = 0;
  std::vector<AnimatorConditionDef> conditions;  ///< all must hold
  float duration = 0.0f;                         ///< cross-fade seconds
  std::optional<float> exit_time;                ///< normalized time of the source state
  float offset = 0.0f;                           ///< normalized time the target starts at
  bool consume_triggers = true;
  bool can_transition_to_self = false;           ///< any-state transitions only
};

struct AnimatorLayerDef {
  std::string name;
  float weight = 1.0f;
  int default_state = 0;
  std::vector<AnimatorStateDef> states;
  std::vector<AnimatorTransitionDef> transitions;  ///< in document order
  // The same transitions by source (indices into `transitions`, document order
  // kept), filled by the parser: a layer asks for its transitions every frame.
  std::vector<int> any_state_transitions;
  std::vector<std::vector<int>> transitions_from;  ///< per state

  /// Index of the state with this name, or -1.
  int find_state(std::string_view state_name) const;
};

/// The parsed controller; immutable once loaded.
struct AnimatorControllerAsset {
  std::string name;  ///< the file's stem, or the name given for text
  std::vector<AnimatorParameterDef> parameters;
  std::vector<AnimatorLayerDef> layers;

  /// Index of the parameter with this name, or -1.
  int find_parameter(std::string_view parameter_name) const;
};

/// The outcome of a load: an asset, or one message naming the file and the item.
struct AnimatorControllerLoad {
  std::shared_ptr<const AnimatorControllerAsset> asset;
  std::string error;
  explicit operator bool() const { return asset != nullptr; }
};

/// Parses a controller document. `name_for_errors` starts every error message
/// (normally the file path); `asset_name` becomes the asset's name. Never throws.
AnimatorControllerLoad parse_animator_controller(std::string_view json_text, std::string_view name_for_errors,
                                                 std::string_view asset_name = {});

/// Reads and parses one controller file; the asset is named after the file's stem.
AnimatorControllerLoad load_animator_controller(const std::filesystem::path& path);

/// A process-wide number for a parameter name, the same in every controller
/// (an engine registry), so that code setting a parameter every frame looks
/// its name up once instead of comparing strings at each call. Ids start at 0.
int animator_name_id(std::string_view name);
/// The name an id stands for; empty for a number animator_name_id never gave.
const std::string& animator_name(int id);

/// Parsed controllers by name (content/animators/<name>.json), one parse per file.
/// A file that fails is logged once and its failure is remembered too.
class AnimatorControllerCache {
public:
  explicit AnimatorControllerCache(std::filesystem::path animators_dir);

  /// The controller `name` (without folder or extension).
  AnimatorControllerLoad get(const std::string& name);

  /// Drops every cached result (tests, content reload).
  void clear() { entries_.clear(); }

  const std::filesystem::path& directory() const { return dir_; }
  void set_directory(std::filesystem::path animators_dir);

private:
  std::filesystem::path dir_;
  std::map<std::string, AnimatorControllerLoad, std::less<>> entries_;
};

/// The process-wide cache, reading <content>/animators; the content folder is the
/// source tree's until the runner calls set_directory.
AnimatorControllerCache& animator_controllers();

}  // namespace sky
