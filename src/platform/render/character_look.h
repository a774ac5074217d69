#pragma once
// How a character looks: a jointed figure (pelvis, torso, head, upper and
// lower arms and legs) with a material per part, posed every frame from its
// Animator's current states, normalized times and cross-fades through the
// pose clips of content/poses/<name>.json. Look only: gameplay reads the
// animator, never the pose.
#include <array>
#include <bitset>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/assets.h"
#include "platform/engine/component.h"
#include "platform/engine/world.h"
#include "platform/render/mesh_renderer.h"

namespace sky {

class Animator;
struct MeshSkin;

/// A pose file: content/poses/<name>.json.
struct PosesRef : AssetRef {
  static constexpr const char* kKind = "poses";
};

enum class Joint { Pelvis, Spine, Head, ShoulderL, ElbowL, ShoulderR, ElbowR, HipL, KneeL, HipR, KneeR, Count };
constexpr int kJointCount = static_cast<int>(Joint::Count);

/// Joint rotations (relative to the rest pose: standing, arms down) and how far the pelvis drops.
struct Pose {
  std::array<Quat, kJointCount> rotation;
  std::bitset<kJointCount> has;  ///< joints this pose sets (layers on top only override those)
  float drop = 0;                ///< metres the pelvis sits below standing height
  bool has_drop = false;
  Pose() { rotation.fill(Quat(1, 0, 0, 0)); }
};

/// `a` towards `b` by `t` (0..1), joint by joint; a joint only one side sets is taken from it.
Pose blend_poses(const Pose& a, const Pose& b, float t);

struct PoseClip {
  struct Key {
    float t = 0;  ///< normalized time 0..1
    std::array<Vec3, kJointCount> euler{};  ///< degrees
    float drop = 0;
  };
  std::vector<Key> keys;      ///< by time
  std::bitset<kJointCount> joints;
  bool has_drop = false;
  /// The pose at normalized time `t` (wrapped for looping states, held at the end otherwise).
  Pose sample(float t, bool loop) const;
};

/// A state drawn as clips blended by a float parameter ("Grounded": idle, walk, run by "Forward").
struct PoseBlend {
  std::string parameter;
  std::vector<std::pair<float, std::string>> clips;  ///< by threshold
};

struct PoseSet {
  std::string name;
  std::map<std::string, PoseClip, std::less<>> clips;
  std::map<std::string, PoseBlend, std::less<>> blends;  ///< by state name
  /// A clip added on top, scaled by a float parameter (-1..1), e.g. leaning into a turn.
  std::map<std::string, std::string, std::less<>> additive;  ///< parameter -> clip
};

/// Parses a pose file; false with one message naming the file and the entry.
bool parse_pose_set(const std::string& text, const std::string& label, PoseSet& out, std::string* error);

/// Pose files of one world, read once on first use (a bad file is logged once).
class PoseLibrary final : public System {
public:
  explicit PoseLibrary(World& world) : world_(world) {}
  const PoseSet* find(const std::string& name);

private:
  World& world_;
  std::map<std::string, std::unique_ptr<PoseSet>, std::less<>> sets_;
};

/// One drawn piece of the figure.
struct FigurePart {
  enum Shape { Box, Limb, Ball } shape = Box;
  MaterialRef material;
  glm::mat4 model{1};  ///< world transform of a unit shape (cube, capsule two metres tall, sphere)
};

class CharacterLook : public Behaviour {
public:
  MaterialRef torso;   ///< torso and pelvis
  MaterialRef head;
  MaterialRef arms;    ///< upper and lower arms
  MaterialRef legs;    ///< upper and lower legs
  float height = 1.8f; ///< metres, feet to the top of the head
  float build = 1;     ///< how broad: 1 slim hero, 1.25 a heavy thug
  PosesRef poses{{"character"}};
  void OnEnable() override;
  void OnDisable() override;
  /// A skinned body (a glTF under content/meshes whose joints are named as the figure's:
  /// "Pelvis", "Spine", "Head", "ShoulderL", ...) drawn in place of the jointed figure,
  /// in `suit`; the figure's parts and materials stay for what has no body.
  MeshRef body;
  MaterialRef suit;

  /// The pose the animator's states make now (the rest pose without an animator or poses).
  Pose current_pose();
  /// The figure's parts in world space for `pose`.
  std::vector<FigurePart> parts(const Pose& pose) const;
  /// World position of the top of the head in `pose`.
  Vec3 head_top(const Pose& pose) const;
  /// The matrices that carry `skin`'s rest vertices (mesh space, standing, arms down) to the
  /// world in `pose`, one per joint of the skin in its own order: each joint turns about its
  /// rest position as the figure's joint of the same name does, under the character's
  /// transform and height. Joints with other names follow their figure's root.
  void skin_matrices(const Pose& pose, const MeshSkin& skin, std::vector<glm::mat4>& out) const;

  /// Hands the body to outside parts (a ragdoll's): from now on each joint moves as rigidly
  /// with `parts[joint]` as it stands at rest now, whatever the pose (an empty handle keeps
  /// that joint where the character stands). A look without a body keeps drawing its figure.
  void follow(const std::array<Ref<Transform>, kJointCount>& parts);
  bool following() const { return following_; }

private:
  /// The root as skin_matrices places it: the character's transform and height.
  glm::mat4 root_matrix() const;
  bool following_ = false;
  std::array<Ref<Transform>, kJointCount> follow_parts_;
  std::array<glm::mat4, kJointCount> follow_from_{};  ///< per joint: inverse(part at the start) * root at the start
  glm::mat4 follow_root_{1};
  Animator* animator() const;
  void layout(const Pose& pose, std::vector<FigurePart>* parts, Vec3* head_top) const;
};

void register_character_look_types();

}  // namespace sky
