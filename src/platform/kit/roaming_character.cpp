#include "platform/kit/roaming_character.h"

#include <array>

#include "platform/anim/animator.h"
#include "platform/engine/reflection.h"
#include "platform/engine/world.h"
#include "platform/kit/character_mover.h"
#include "platform/kit/third_person_user_control.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/character_joint.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/render/body_follow.h"
#include "platform/render/mesh_renderer.h"

namespace sky {

namespace {

enum class PartShape { Box, Sphere, Capsule };

constexpr float kPelvisHeight = 0.95f;

// A figure 1.8 m tall; other heights scale it. `joint` is where the part
// hangs from its parent part (the pelvis hangs from nothing), `bone` the
// part's direction from there, and the joint bends at most `swing` degrees
// away from it and twists at most `twist` about it.
struct BodyPart {
  const char* name;
  PartShape shape;
  Vec3 center;      // from the feet
  Vec3 size;        // box: extents; sphere: x = radius; capsule: x = radius, y = height
  float mass_share;
  int parent;       // index into the table, -1 for none
  Vec3 joint;       // from the feet
  Vec3 bone;
  float swing, twist;
};

constexpr std::array<BodyPart, 7> kParts{{
    {"Pelvis", PartShape::Box, {0, kPelvisHeight, 0}, {0.34f, 0.2f, 0.2f}, 0.25f, -1, {0, 0, 0}, {0, 1, 0}, 0, 0},
    {"Torso", PartShape::Box, {0, 1.3f, 0}, {0.4f, 0.46f, 0.22f}, 0.3f, 0, {0, 1.06f, 0}, {0, 1, 0}, 35, 20},
    {"Head", PartShape::Sphere, {0, 1.67f, 0}, {0.12f, 0, 0}, 0.08f, 1, {0, 1.55f, 0}, {0, 1, 0}, 40, 40},
    {"LeftLeg", PartShape::Capsule, {-0.1f, 0.45f, 0}, {0.08f, 0.86f, 0}, 0.12f, 0, {-0.1f, 0.88f, 0}, {0, -1, 0}, 70, 15},
    {"RightLeg", PartShape::Capsule, {0.1f, 0.45f, 0}, {0.08f, 0.86f, 0}, 0.12f, 0, {0.1f, 0.88f, 0}, {0, -1, 0}, 70, 15},
    {"LeftArm", PartShape::Capsule, {-0.3f, 1.22f, 0}, {0.06f, 0.6f, 0}, 0.065f, 1, {-0.26f, 1.5f, 0}, {0, -1, 0}, 100, 30},
    {"RightArm", PartShape::Capsule, {0.3f, 1.22f, 0}, {0.06f, 0.6f, 0}, 0.065f, 1, {0.26f, 1.5f, 0}, {0, -1, 0}, 100, 30},
}};

// The built-in meshes are a unit cube, a unit sphere and a capsule 2 m tall
// and 1 m across: the scale that gives each part its size.
Vec3 look_scale(const BodyPart& limb) {
  switch (limb.shape) {
    case PartShape::Box: return limb.size;
    case PartShape::Sphere: return Vec3(limb.size.x * 2);
    case PartShape::Capsule: return {limb.size.x * 2, limb.size.y / 2, limb.size.x * 2};
  }
  return Vec3(1);
}

}  // namespace

void RoamingCharacter::StartRagdoll() {
  if (ragdoll_.is_set()) return;
  GameObject& self = game_object();
  World& w = world();

  // The animated character lets go: nothing may steer or pose it any more.
  Vec3 velocity{0};
  if (auto* body = get_component<Rigidbody>()) {
    velocity = body->velocity();
    body->isKinematic = true;
  }
  for (auto& c : self.components()) {
    if (auto* collider = dynamic_cast<Collider*>(c.get()); collider && !collider->isTrigger) collider->set_enabled(false);
    // Its animated look gives way to the parts' own.
    if (auto* look = dynamic_cast<MeshRenderer*>(c.get())) look->set_enabled(false);
    // A skinned body stays and is carried by the parts (below); a jointed figure gives way to them.
    if (c->type_name() == "CharacterLook" && !draws_skinned_body(*c)) static_cast<Behaviour*>(c.get())->set_enabled(false);
    if (auto* b = dynamic_cast<Behaviour*>(c.get());
        b && (dynamic_cast<CharacterMover*>(b) || dynamic_cast<Animator*>(b) || dynamic_cast<NavMeshAgent*>(b) ||
              dynamic_cast<ThirdPersonUserControl*>(b)))
      b->set_enabled(false);
  }

  const float s = height > 0 ? height / 1.8f : 1;
  const Vec3 feet = transform().position();
  const Quat rot = transform().rotation();
  Component* body_look = nullptr;
  for (auto& c : self.components())
    if (draws_skinned_body(*c)) body_look = c.get();
  GameObject& root = w.create_object(self.name() + " Ragdoll");
  ragdoll_ = &root;
  std::array<Rigidbody*, kParts.size()> bodies{};
  for (size_t i = 0; i < kParts.size(); ++i) {
    const BodyPart& limb = kParts[i];
    GameObject& part = w.create_object(limb.name, &root.transform());
    part.set_layer(self.layer());
    const Vec3 at = feet + rot * (limb.center * s);
    part.transform().set_position_and_rotation(at, rot);
    switch (limb.shape) {
      case PartShape::Box: part.add_component<BoxCollider>()->size = limb.size * s; break;
      case PartShape::Sphere: part.add_component<SphereCollider>()->radius = limb.size.x * s; break;
      case PartShape::Capsule: {
        auto* cap = part.add_component<CapsuleCollider>();
        cap->radius = limb.size.x * s;
        cap->height = limb.size.y * s;
        break;
      }
    }
    if (!body_look) {
      GameObject& look = w.create_object("Look", &part.transform());
      look.transform().set_local_scale(look_scale(limb) * s);
      auto* mesh = look.add_component<MeshRenderer>();
      mesh->mesh = MeshRef{{limb.shape == PartShape::Box ? "cube" : limb.shape == PartShape::Sphere ? "sphere" : "capsule"}};
      mesh->materials = {lookMaterial};
    }
    auto* body = part.add_component<Rigidbody>();
    body->mass = ragdollMass * limb.mass_share;
    body->angularDrag = 0.5f;
    body->set_velocity(velocity);
    bodies[i] = body;
    if (limb.parent >= 0) {
      auto* joint = part.add_component<CharacterJoint>();
      joint->connectedBody = bodies[size_t(limb.parent)];
      joint->anchor = limb.joint * s - limb.center * s;
      joint->axis = limb.bone;
      joint->swingLimit = limb.swing;
      joint->twistLimit = limb.twist;
    }
  }
  if (body_look) {
    // The figure's joints on the parts that carry them: arms and legs are one part each.
    constexpr std::array<size_t, 11> kPartOf = {0, 1, 2, 5, 5, 6, 6, 3, 3, 4, 4};
    BodyCarriers carriers;
    for (size_t j = 0; j < carriers.size(); ++j) carriers[j] = &bodies[kPartOf[j]]->transform();
    follow_carriers(*body_look, carriers);
  }
}

// The character's own object stays with the body it has become, so what
// follows it (a camera, a map marker, its health bar) goes where it lies.
void RoamingCharacter::LateUpdate() {
  GameObject* root = ragdoll_.get();
  if (!root || root->transform().child_count() == 0) return;
  const float s = height > 0 ? height / 1.8f : 1;
  transform().set_position(root->transform().child(0)->position() - Vec3(0, kPelvisHeight * s, 0));
}

std::vector<Rigidbody*> RoamingCharacter::parts() const {
  std::vector<Rigidbody*> out;
  if (GameObject* root = ragdoll_.get())
    for (Transform* c : root->transform().children())
      if (auto* b = c->game_object().get_component<Rigidbody>()) out.push_back(b);
  return out;
}

void RoamingCharacter::OnDestroy() {
  if (GameObject* root = ragdoll_.get()) world().destroy(*root);
}

void register_roaming_character_type() {
  register_component<RoamingCharacter>("RoamingCharacter")
      .field("height", &RoamingCharacter::height, "metres from the feet (the object's origin) to the top of the head")
      .field("ragdollMass", &RoamingCharacter::ragdollMass, "kg, shared among the parts")
      .field("lookMaterial", &RoamingCharacter::lookMaterial, "what the parts are drawn with")
      .op("StartRagdoll", &RoamingCharacter::StartRagdoll);
}

}  // namespace sky
