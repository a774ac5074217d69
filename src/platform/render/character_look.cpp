/*
 * Turns an animator's states into a pose and the pose into world matrices for drawing. Pose files
 * are parsed into clips, blends and additive entries, which PoseLibrary keeps per world.
 * current_pose() samples them layer by layer over the rest pose. The result goes either to
 * layout(), which places the boxes, limbs and balls of the jointed figure, or to skin_matrices(),
 * which moves the joints of a skinned mesh. Once follow() has been called, skin_matrices() ignores
 * the pose and takes its motion from outside transforms.
 */
#include "platform/render/character_look.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/anim/animator.h"
#include "platform/engine/content_path.h"
#include "platform/engine/json_file.h"
#include "platform/base/log.h"
#include "platform/engine/reflection.h"
#include "platform/render/render_system.h"
#include "platform/render/body_follow.h"
#include "platform/render/mesh_data.h"

namespace sky {

namespace {

// Indexed by Joint, so the order must match that enum. The same spellings are looked up in pose
// files and in mesh skins.
const char* const kJointNames[kJointCount] = {"Pelvis", "Spine",    "Head", "ShoulderL", "ElbowL", "ShoulderR",
                                              "ElbowR", "HipL", "KneeL", "HipR",      "KneeR"};

/// Each joint's parent, or -1 for the pelvis (parents come before their children).
constexpr int kParent[kJointCount] = {-1, 0, 1, 1, 3, 1, 5, 0, 7, 0, 9};

// Returns -1 for an unknown name: the parser treats that as an error, while skinning leaves such a
// joint on the root.
int joint_by_name(std::string_view n) {
  for (int i = 0; i < kJointCount; ++i)
    if (n == kJointNames[i]) return i;
  return -1;
}

// Marks every joint and the drop as set, at identity and zero, so that the layers always have a
// complete pose to be laid on.
Pose rest_pose() {
  Pose p;
  p.has.set();
  p.has_drop = true;
  return p;
}

/// `over` laid on `base` with weight `w`, for the joints `over` sets.
void overlay(Pose& base, const Pose& over, float w) {
  // A weight of zero or less leaves the base alone, and one above 1 counts as 1. Between them the
  // base moves part of the way: a drop of 0.1 under one of 0.3 at weight 0.5 becomes 0.2.
  if (w <= 0) return;
  w = std::min(w, 1.0f);
  for (int j = 0; j < kJointCount; ++j)
    if (over.has[j]) base.rotation[j] = glm::slerp(base.rotation[j], over.rotation[j], w);
  if (over.has_drop) base.drop += (over.drop - base.drop) * w;
}

}  // namespace

Pose blend_poses(const Pose& a, const Pose& b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  Pose out;
  for (int j = 0; j < kJointCount; ++j) {
    // Only joints set on both sides are interpolated. A joint set on one side is taken whole
    // whatever t is, and one set on neither keeps its has bit clear, so overlay() skips it.
    if (a.has[j] && b.has[j]) out.rotation[j] = glm::slerp(a.rotation[j], b.rotation[j], t);
    else out.rotation[j] = a.has[j] ? a.rotation[j] : b.rotation[j];
  }
  out.has = a.has | b.has;
  out.has_drop = a.has_drop || b.has_drop;
  const float da = a.has_drop ? a.drop : 0, db = b.has_drop ? b.drop : 0;
  // A drop given by one side only is not faded towards zero; it is used in full, as the joints
  // are.
  out.drop = a.has_drop && b.has_drop ? da + (db - da) * t : (a.has_drop ? da : db);
  return out;
}

Pose PoseClip::sample(float t, bool loop) const {
  Pose out;
  out.has = joints;
  out.has_drop = has_drop;
  if (keys.empty()) return out;
  // A looping time keeps only its fraction, so 2.25 samples at 0.25; otherwise times outside the
  // range hold at 0 or 1.
  t = loop ? t - std::floor(t) : std::clamp(t, 0.0f, 1.0f);
  // The key at or before t and the one after; a looping clip wraps from its last key to its first.
  size_t hi = 0;
  while (hi < keys.size() && keys[hi].t <= t) ++hi;
  const Key* a;
  const Key* b;
  float f = 0;
  if (hi == 0) {
    a = b = &keys.front();
  } else if (hi == keys.size()) {
    a = &keys.back();
    b = loop ? &keys.front() : a;
    // The gap from the last key over the end of the cycle to the first. With keys at 0.75 and 0 it
    // is 0.25, so t = 0.875 gives f = 0.5.
    const float span = 1 - a->t + b->t;
    f = loop && span > 1e-5f ? (t - a->t) / span : 0;
  } else {
    a = &keys[hi - 1];
    b = &keys[hi];
    // Keys at 0.2 and 0.6 with t = 0.3 give f = 0.25. The lower bound keeps the division finite
    // for keys that lie almost on top of each other.
    f = (t - a->t) / std::max(b->t - a->t, 1e-5f);
  }
  // Keys are mixed as angles and only then made into quaternions, so 0 to 360 degrees is a full
  // turn here, where a slerp between the two ends would not move.
  for (int j = 0; j < kJointCount; ++j)
    if (joints[j]) out.rotation[j] = quat_from_euler_degrees(glm::mix(a->euler[j], b->euler[j], f));
  out.drop = a->drop + (b->drop - a->drop) * f;
  return out;
}

// Stops at the first problem and writes one message, if error is not null. Clips are read first
// because blends and additive entries are checked against them.
bool parse_pose_set(const std::string& text, const std::string& label, PoseSet& out, std::string* error) {
  Json doc;
  if (!parse_json(text, label, doc, error)) return false;
  auto fail = [&](const std::string& m) {
    if (error) *error = label + ": " + m;
    return false;
  };
  if (!doc.is_object()) return fail("not a JSON object");
  // Filled locally and moved to out at the very end, so a failed parse leaves the caller's set as
  // it was.
  PoseSet set;
  for (auto& [k, v] : doc.items())
    if (k != "clips" && k != "blends" && k != "additive") return fail("unknown key \"" + k + "\"");
  const Json clips = doc.value("clips", Json::object());
  if (!clips.is_object()) return fail("\"clips\" must map clip names to lists of keys");
  for (auto& [name, keys] : clips.items()) {
    const std::string where = "clip \"" + name + "\"";
    if (!keys.is_array() || keys.empty()) return fail(where + " must be a list of keys");
    PoseClip clip;
    for (const Json& k : keys) {
      if (!k.is_object() || !k.contains("t") || !k["t"].is_number()) return fail(where + ": every key needs \"t\"");
      PoseClip::Key key;
      key.t = k["t"].get<float>();
      if (!(key.t >= 0 && key.t <= 1)) return fail(where + ": \"t\" is a normalized time from 0 to 1");
      // Strictly rising times are what sample() relies on to find the two keys around t and to
      // divide by their distance.
      if (!clip.keys.empty() && key.t <= clip.keys.back().t) return fail(where + ": keys must be in rising \"t\"");
      for (auto& [jn, jv] : k.items()) {
        if (jn == "t") continue;
        if (jn == "drop") {
          if (!jv.is_number() || !std::isfinite(jv.get<double>())) return fail(where + ": \"drop\" must be metres");
          key.drop = jv.get<float>();
          // One key with a drop sets the flag for the whole clip; keys that leave it out count as
          // zero.
          clip.has_drop = true;
          continue;
        }
        const int j = joint_by_name(jn);
        if (j < 0) return fail(where + ": unknown joint \"" + jn + "\"");
        if (!jv.is_array() || jv.size() != 3 || !jv[0].is_number() || !jv[1].is_number() || !jv[2].is_number())
          return fail(where + ": joint \"" + jn + "\" takes [x, y, z] degrees");
        key.euler[static_cast<size_t>(j)] = Vec3(jv[0].get<float>(), jv[1].get<float>(), jv[2].get<float>());
        // Likewise, a joint named in any key belongs to the whole clip, and keys that omit it hold
        // it at zero degrees rather than at the previous key's angles.
        clip.joints.set(static_cast<size_t>(j));
      }
      clip.keys.push_back(key);
    }
    set.clips.emplace(name, std::move(clip));
  }
  const Json blends = doc.value("blends", Json::object());
  if (!blends.is_object()) return fail("\"blends\" must map state names to blends");
  for (auto& [state, b] : blends.items()) {
    const std::string where = "blend \"" + state + "\"";
    if (!b.is_object() || !b.contains("parameter") || !b["parameter"].is_string() || !b.contains("clips") || !b["clips"].is_array())
      return fail(where + " needs \"parameter\" and \"clips\": [[threshold, clip], ...]");
    PoseBlend blend;
    blend.parameter = b["parameter"].get<std::string>();
    for (const Json& c : b["clips"]) {
      if (!c.is_array() || c.size() != 2 || !c[0].is_number() || !c[1].is_string())
        return fail(where + ": each entry is [threshold, clip]");
      const std::string clip = c[1].get<std::string>();
      // current_pose() dereferences its clip lookups without a test, so each name must be known to
      // exist here.
      if (!set.clips.count(clip)) return fail(where + ": no clip \"" + clip + "\"");
      // Equal thresholds would make the blend factor divide by zero.
      if (!blend.clips.empty() && c[0].get<float>() <= blend.clips.back().first) return fail(where + ": thresholds must rise");
      blend.clips.emplace_back(c[0].get<float>(), clip);
    }
    // current_pose() reads the first entry unconditionally, so an empty list cannot be accepted.
    if (blend.clips.empty()) return fail(where + " has no clips");
    set.blends.emplace(state, std::move(blend));
  }
  const Json additive = doc.value("additive", Json::object());
  if (!additive.is_object()) return fail("\"additive\" must map parameters to clips");
  for (auto& [param, clip] : additive.items()) {
    if (!clip.is_string() || !set.clips.count(clip.get<std::string>())) return fail("additive \"" + param + "\": no such clip");
    set.additive.emplace(param, clip.get<std::string>());
  }
  out = std::move(set);
  return true;
}

// Returns the set for a name, or null if it could not be loaded. The set lives behind a unique_ptr
// in the map, so the pointer stays good when further names are added.
const PoseSet* PoseLibrary::find(const std::string& name) {
  auto it = sets_.find(name);
  // A stored null counts as found too: a failed name is not read or logged again.
  if (it != sets_.end()) return it->second.get();
  std::unique_ptr<PoseSet> set;
  const std::string label = "poses/" + name + ".json";
  std::string error = label + ": no such pose file";
  std::filesystem::path file;
  std::string why, text;
  std::error_code ec;
  // The name must resolve inside the poses directory, and the reason for a refusal goes into the
  // message. If the file merely does not exist, the message prepared above is kept.
  if (!resolve_inside(world_.content_dir() / "poses", name + ".json", file, &why)) {
    error = label + ": not a pose file name (" + why + ")";
  } else if (std::filesystem::exists(file, ec) && read_text_file(file, label, text, &error)) {
    auto parsed = std::make_unique<PoseSet>();
    if (parse_pose_set(text, label, *parsed, &error)) {
      parsed->name = name;
      set = std::move(parsed);
    }
  }
  if (!set) debug_log(error);
  // Failures are stored as null, which is what limits them to one log line.
  return sets_.emplace(name, std::move(set)).first->second.get();
}

// An animator on the object itself wins over one found among its children.
Animator* CharacterLook::animator() const {
  if (auto* a = get_component<Animator>()) return a;
  return game_object().get_component_in_children<Animator>(true);
}

// Starts from the rest pose, lays the animator's layers over it in index order and adds the
// parameter-driven clips last, on top of whatever the layers produced.
Pose CharacterLook::current_pose() {
  Pose pose = rest_pose();
  Animator* a = animator();
  const PoseSet* set = world().system<PoseLibrary>().find(poses.name);
  if (!a || !set || !a->has_controller()) return pose;

  // A state's pose: its blend of clips by a parameter, or the clip of its name; none for states with neither.
  auto state_pose = [&](const Animator::StateInfo& info, Pose& out) {
    if (info.name.empty()) return false;
    // A blend takes precedence over a clip that has the same name as the state.
    if (auto b = set->blends.find(info.name); b != set->blends.end()) {
      const PoseBlend& blend = b->second;
      const float v = a->GetFloat(blend.parameter);
      size_t i = 0;
      while (i + 1 < blend.clips.size() && blend.clips[i + 1].first <= v) ++i;
      const PoseClip& lo = set->clips.find(blend.clips[i].second)->second;
      // Below the first threshold or from the last one on there is no second clip to mix in, so a
      // single clip is sampled.
      if (i + 1 >= blend.clips.size() || v <= blend.clips[i].first) {
        out = lo.sample(info.normalizedTime, info.loop);
        return true;
      }
      const PoseClip& hi = set->clips.find(blend.clips[i + 1].second)->second;
      // With thresholds 0, 0.5 and 1 and a value of 0.8, i is 1 and f is (0.8 - 0.5) / 0.5 = 0.6.
      const float f = (v - blend.clips[i].first) / (blend.clips[i + 1].first - blend.clips[i].first);
      // Both clips are sampled at the same normalized time, which keeps their cycles in step, such
      // as the footfalls of a walk and a run.
      out = blend_poses(lo.sample(info.normalizedTime, info.loop), hi.sample(info.normalizedTime, info.loop), f);
      return true;
    }
    auto c = set->clips.find(info.name);
    if (c == set->clips.end()) return false;
    out = c->second.sample(info.normalizedTime, info.loop);
    return true;
  };

  const int layers = a->runtime().layer_count();
  for (int layer = 0; layer < layers; ++layer) {
    Pose current, next, layer_pose;
    const bool has_current = state_pose(a->GetCurrentAnimatorStateInfo(layer), current);
    const bool fading = a->IsInTransition(layer);
    const bool has_next = fading && state_pose(a->GetNextAnimatorStateInfo(layer), next);
    // Stays 0 outside a transition, so a lone current state gets its full weight below.
    const float p = fading ? a->runtime().transition_progress(layer) : 0;
    float weight = 1;
    if (has_current && has_next) {
      layer_pose = blend_poses(current, next, p);
    } else if (has_current) {
      layer_pose = current;
      // If only one side of a transition has a pose, the layer fades out to, or in from, what lies
      // beneath it. At progress 0.25 a current pose alone weighs 0.75 and a next pose alone 0.25.
      weight = 1 - p;
    } else if (has_next) {
      layer_pose = next;
      weight = p;
    } else {
      continue;
    }
    // The bottom layer's own weight is not consulted; only the layers above it are scaled.
    if (layer > 0) weight *= a->GetLayerWeight(layer);
    overlay(pose, layer_pose, weight);
  }
  for (const auto& [param, clip_name] : set->additive) {
    const float v = std::clamp(a->GetFloat(param), -1.0f, 1.0f);
    const PoseClip& clip = set->clips.find(clip_name)->second;
    if (clip.keys.empty() || v == 0) continue;
    // Uses the first key alone and scales its angles by the parameter, so 10 degrees at -0.5
    // becomes -5. Multiplying on the right turns the joint in its already posed frame. The clip's
    // drop is not added.
    for (int j = 0; j < kJointCount; ++j)
      if (clip.joints[j]) pose.rotation[j] = pose.rotation[j] * quat_from_euler_degrees(clip.keys.front().euler[j] * v);
  }
  return pose;
}

// Walks the skeleton from the pelvis outwards. Either output may be null, so parts() and
// head_top() share the same measurements.
void CharacterLook::layout(const Pose& pose, std::vector<FigurePart>* parts, Vec3* top) const {
  const Transform& t = transform();
  // Offsets and sizes below are written for a height of 1.8 and scaled by the root, so a height of
  // 0.9 gives s = 0.5.
  const float s = std::max(height, 0.1f) / 1.8f;
  // Affects thickness and how far apart shoulders and hips sit, not the lengths of limbs or the
  // size of the head.
  const float w = std::clamp(build, 0.5f, 2.0f);
  const glm::mat4 root = glm::scale(glm::translate(glm::mat4(1), t.position()) * glm::mat4_cast(t.rotation()), Vec3(s));
  // Moves to the joint first and rotates there, so everything attached further out swings with it.
  auto joint = [&](const glm::mat4& parent, Vec3 offset, Joint j) {
    return glm::translate(parent, offset) * glm::mat4_cast(pose.rotation[static_cast<size_t>(j)]);
  };
  auto add = [&](FigurePart::Shape shape, const MaterialRef& m, const glm::mat4& at, Vec3 centre, Vec3 size) {
    if (!parts) return;
    // Unit shapes: the cube and sphere are a metre across, the capsule two metres tall.
    const Vec3 scale = shape == FigurePart::Limb ? Vec3(size.x, size.y * 0.5f, size.z) : size;
    parts->push_back({shape, m, glm::scale(glm::translate(at, centre), scale)});
  };
  // The drop is in metres but the root scales it, so it is divided by s first: 0.1 at s = 0.5
  // becomes 0.2 here and 0.1 again in the world.
  const glm::mat4 pelvis = joint(root, Vec3(0, 0.95f - pose.drop / s, 0), Joint::Pelvis);
  add(FigurePart::Box, torso, pelvis, Vec3(0, 0.02f, 0), Vec3(0.34f * w, 0.18f, 0.2f * w));
  const glm::mat4 spine = joint(pelvis, Vec3(0, 0.08f, 0), Joint::Spine);
  add(FigurePart::Box, torso, spine, Vec3(0, 0.26f, 0), Vec3(0.4f * w, 0.48f, 0.23f * w));
  const glm::mat4 neck = joint(spine, Vec3(0, 0.52f, 0), Joint::Head);
  add(FigurePart::Ball, head, neck, Vec3(0, 0.15f, 0), Vec3(0.25f));
  // The head ball's centre at 0.15 plus its radius of 0.125, carried through the neck so that it
  // tilts with the head.
  if (top) *top = Vec3(neck * Vec4(0, 0.275f, 0, 1));
  // Side 0 is the left one, at negative x; the mirrored offsets all use this sign.
  for (int side = 0; side < 2; ++side) {
    const float x = side == 0 ? -1.0f : 1.0f;
    const Joint shoulder_j = side == 0 ? Joint::ShoulderL : Joint::ShoulderR;
    const Joint elbow_j = side == 0 ? Joint::ElbowL : Joint::ElbowR;
    const Joint hip_j = side == 0 ? Joint::HipL : Joint::HipR;
    const Joint knee_j = side == 0 ? Joint::KneeL : Joint::KneeR;
    const glm::mat4 shoulder = joint(spine, Vec3(x * (0.2f * w + 0.06f), 0.46f, 0), shoulder_j);
    add(FigurePart::Limb, arms, shoulder, Vec3(0, -0.15f, 0), Vec3(0.11f * w, 0.32f, 0.11f * w));
    const glm::mat4 elbow = joint(shoulder, Vec3(0, -0.3f, 0), elbow_j);
    add(FigurePart::Limb, arms, elbow, Vec3(0, -0.14f, 0), Vec3(0.095f * w, 0.3f, 0.095f * w));
    add(FigurePart::Ball, head, elbow, Vec3(0, -0.3f, 0), Vec3(0.1f * w));  // hands
    const glm::mat4 hip = joint(pelvis, Vec3(x * 0.1f * w, -0.02f, 0), hip_j);
    add(FigurePart::Limb, legs, hip, Vec3(0, -0.22f, 0), Vec3(0.15f * w, 0.47f, 0.15f * w));
    const glm::mat4 knee = joint(hip, Vec3(0, -0.45f, 0), knee_j);
    add(FigurePart::Limb, legs, knee, Vec3(0, -0.24f, 0), Vec3(0.12f * w, 0.48f, 0.12f * w));
    add(FigurePart::Box, legs, knee, Vec3(0, -0.45f, 0.05f), Vec3(0.12f * w, 0.07f, 0.25f));  // feet
  }
}

// Must stay equal to the root built in layout(), so that a skinned body stands where the jointed
// figure would.
glm::mat4 CharacterLook::root_matrix() const {
  const Transform& t = transform();
  const float s = std::max(height, 0.1f) / 1.8f;
  return glm::scale(glm::translate(glm::mat4(1), t.position()) * glm::mat4_cast(t.rotation()), Vec3(s));
}

namespace {
// Leaves out the transform's scale: a part that is followed contributes only its position and
// rotation.
glm::mat4 rigid(const Transform& t) { return glm::translate(glm::mat4(1), t.position()) * glm::mat4_cast(t.rotation()); }
}  // namespace

// Records where each part stands relative to the root at this moment. Calling it again starts over
// from the current placement.
void CharacterLook::follow(const std::array<Ref<Transform>, kJointCount>& parts) {
  follow_parts_ = parts;
  follow_root_ = root_matrix();
  for (int j = 0; j < kJointCount; ++j) {
    const Transform* part = follow_parts_[static_cast<size_t>(j)].get();
    // While a part has not moved, rigid(part) times this matrix is the root again, so the body
    // does not jump at the hand-over. Later only the part's motion since then is added.
    follow_from_[static_cast<size_t>(j)] = part ? glm::inverse(rigid(*part)) * follow_root_ : follow_root_;
  }
  following_ = true;
}

bool draws_skinned_body(const Component& c) {
  const auto* look = dynamic_cast<const CharacterLook*>(&c);
  return look && look->enabled() && look->body.is_set();
}

// Unlike draws_skinned_body(), this does not require the look to be enabled.
bool follow_carriers(Component& c, const BodyCarriers& carriers) {
  auto* look = dynamic_cast<CharacterLook*>(&c);
  if (!look || !look->body.is_set()) return false;
  // BodyCarriers spells its size as a plain number in a header that cannot see Joint, so a change
  // to the joint list has to fail here.
  static_assert(std::tuple_size_v<BodyCarriers> == kJointCount);
  look->follow(carriers);
  return true;
}

void CharacterLook::skin_matrices(const Pose& pose, const MeshSkin& skin, std::vector<glm::mat4>& out) const {
  if (following_) {
    // The body at rest when it was handed over, each joint carried by its part since.
    out.assign(skin.joint_names.size(), follow_root_);
    for (size_t k = 0; k < skin.joint_names.size(); ++k) {
      const int j = joint_by_name(skin.joint_names[k]);
      // Joints outside the figure, and those whose part is empty or gone, keep the root recorded
      // at the hand-over.
      if (j < 0) continue;
      const Transform* part = follow_parts_[static_cast<size_t>(j)].get();
      if (part) out[k] = rigid(*part) * follow_from_[static_cast<size_t>(j)];
    }
    return;
  }
  const float s = std::max(height, 0.1f) / 1.8f;
  const glm::mat4 root = root_matrix();
  // The figure's joints where the mesh has them at rest, turned by the pose from the pelvis out.
  std::array<Vec3, kJointCount> rest{};
  std::array<int, kJointCount> skin_index{};
  // -1 marks figure joints that the mesh does not have; they get a frame but no output matrix.
  skin_index.fill(-1);
  for (size_t k = 0; k < skin.joint_names.size(); ++k)
    if (const int j = joint_by_name(skin.joint_names[k]); j >= 0) {
      skin_index[static_cast<size_t>(j)] = static_cast<int>(k);
      rest[static_cast<size_t>(j)] = skin.rest_position(k);
    }
  std::array<glm::mat4, kJointCount> frame{};
  // Works in one pass because kParent lists parents before children, so the parent's frame is
  // ready when it is needed.
  for (int j = 0; j < kJointCount; ++j) {
    const int parent = kParent[j];
    const auto ju = static_cast<size_t>(j);
    // Offsets come from the mesh's own rest positions instead of the figure's measurements, so
    // bodies of other proportions bend at their own joints.
    Vec3 offset = parent < 0 ? rest[ju] - Vec3(0, pose.drop / s, 0) : rest[ju] - rest[static_cast<size_t>(parent)];
    const glm::mat4& base = parent < 0 ? root : frame[static_cast<size_t>(parent)];
    frame[ju] = glm::translate(base, offset) * glm::mat4_cast(pose.rotation[ju]);
  }
  out.assign(skin.joint_names.size(), root);
  // Subtracting the rest position brings a vertex into the joint's frame before the pose moves it.
  // With no rotation and no drop the two translations cancel and the matrix is just the root.
  for (int j = 0; j < kJointCount; ++j)
    if (const int k = skin_index[static_cast<size_t>(j)]; k >= 0)
      out[static_cast<size_t>(k)] = glm::translate(frame[static_cast<size_t>(j)], -rest[static_cast<size_t>(j)]);
}

std::vector<FigurePart> CharacterLook::parts(const Pose& pose) const {
  std::vector<FigurePart> out;
  // Room for the 15 parts layout() adds, three for trunk and head and six per side, without
  // reallocating.
  out.reserve(18);
  layout(pose, &out, nullptr);
  return out;
}

// Measured on the jointed figure, also when a skinned body is set.
Vec3 CharacterLook::head_top(const Pose& pose) const {
  Vec3 top(0);
  layout(pose, nullptr, &top);
  return top;
}

void CharacterLook::OnEnable() { RenderSystem::of(world()).add(*this); }

// Tolerates a world without a render system, where there is nothing to be removed from.
void CharacterLook::OnDisable() {
  if (auto* s = world().find_system<RenderSystem>()) s->remove(*this);
}

void register_character_look_types() {
  register_component<CharacterLook>("CharacterLook")
      .field("torso", &CharacterLook::torso, "torso and pelvis")
      .field("head", &CharacterLook::head, "material of the head")
      .field("arms", &CharacterLook::arms, "upper and lower arms")
      .field("legs", &CharacterLook::legs, "upper and lower legs")
      .field("height", &CharacterLook::height, "metres, feet to the top of the head")
      .field("build", &CharacterLook::build, "how broad: 1 slim hero, 1.25 a heavy thug")
      .field("poses", &CharacterLook::poses, "the pose clips (content/poses/<name>.json) that pose the figure from the animator's states")
      .field("body", &CharacterLook::body, "A skinned body (a glTF under content/meshes whose joints are named as the figure's: \"Pelvis\", \"Spine\", \"Head\", \"ShoulderL\", ...) drawn in place of the jointed figure, in `suit`; the figure's parts and materials stay for what has no body")
      .field("suit", &CharacterLook::suit, "material of the skinned body");
}

}  // namespace sky
