#include "combat/reaction_controller.h"

#include "combat/ai_character_control_type_two.h"
#include "combat/player_fighting_mech.h"
#include "mission/game_manager.h"
#include "mission/objectives_handler.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/kit/third_person_user_control.h"
#include "platform/nav/nav_mesh_agent.h"
#include "player/third_person_character.h"

namespace sky {

namespace {
constexpr float kReactionEnd = 0.95f;  // normalized time after which a reaction counts as over
constexpr float kFailDelay = 2;        // seconds from the player's death to the fail panel
}  // namespace

void ReactionController::Start() {
  Reacting = false;
  isdead = false;
  if (!ThisAudioSource) ThisAudioSource = get_component<AudioSource>();
  if (!ThisAnimator) ThisAnimator = get_component<Animator>();
}

void ReactionController::Update() {
  Animator* a = ThisAnimator.get();
  if (!a || !Reacting) return;
  const Animator::StateInfo s = a->GetCurrentAnimatorStateInfo(ReactionLayer);
  if (s.IsName(LastReaction.State) && s.normalizedTime > kReactionEnd) Reacting = false;
}

void ReactionController::start_reaction(const Reaction& r) {
  if (isdead) return;
  if (Animator* a = ThisAnimator.get()) {
    a->CrossFade(r.State, r.TransDuration);
    Reacting = true;
  }
  if (AudioSource* s = ThisAudioSource.get(); s && r.Clip) s->PlayOneShot(r.Clip);
  LastReaction = r;
}

void ReactionController::React(HitType hit) {
  for (const Reaction& r : AllReactions) {
    if (r.Type == hit) {
      start_reaction(r);
      return;
    }
  }
  start_reaction(Default);
}

void ReactionController::React() { start_reaction(Default); }

void ReactionController::React(Reaction reaction) { start_reaction(reaction); }

void ReactionController::react_by_value(Json arg) {
  PathContext ctx(world());
  if (arg.is_object()) {
    React(arg_from_json<Reaction>(&arg, ctx));
  } else {
    React(arg_from_json<HitType>(&arg, ctx));
  }
}

void ReactionController::OnDeath() {
  if (isdead) return;
  if (Animator* a = ThisAnimator.get()) a->SetTrigger("Die");
  isdead = true;
  // Every removal lands at the end of this frame.
  GameObject& self = game_object();
  if (auto* fighter = self.get_component<PlayerFightingMech>()) world().destroy(*fighter);
  if (auto* brain = self.get_component<AICharacterControlTypeTwo>()) {
    world().destroy(*brain);
    if (auto* objectives = ObjectivesHandler::instance.get()) objectives->EnemyKilled();
  }
  if (auto* agent = self.get_component<NavMeshAgent>()) world().destroy(*agent);
  if (auto* control = self.get_component<ThirdPersonUserControl>()) {
    world().destroy(*control);
    if (auto* gm = GameManager::instance.get()) gm->OnFailAfter(kFailDelay);
  }
  // Only the player's locomotion goes. The enemy's stays: with the brain gone
  // it gets no more moves, and its root-motion step turns the death state's
  // standstill into a stop; without it the body would coast on its last velocity.
  if (auto* locomotion = self.get_component<ThirdPersonCharacter>()) world().destroy(*locomotion);
  // A fallen enemy is scenery until it goes: it lies on the ground, and the
  // hero and the others walk through it instead of shoving it along.
  if (!self.get_component<ThirdPersonUserControl>())
    if (const int corpse = world().scenes().layer_by_name(kCorpseLayer); corpse >= 0) self.set_layer(corpse);
  world().destroy(*this);
}

void register_reaction_controller() {
  register_record<Reaction>("Reaction")
      .field("Name", &Reaction::Name, "label of the row; not read")
      .field("Type", &Reaction::Type)
      .field("State", &Reaction::State, "animator state cross-faded to")
      .field("TransDuration", &Reaction::TransDuration, "cross-fade seconds")
      .field("DeathState", &Reaction::DeathState, "carried in the data; not read")
      .field("Clip", &Reaction::Clip, "played once when the reaction starts (optional)");
  register_component<ReactionController>("ReactionController")
      .field("ThisAnimator", &ReactionController::ThisAnimator, "the object's own when unset")
      .field("ThisAudioSource", &ReactionController::ThisAudioSource, "the object's own when unset")
      .field("ReactionLayer", &ReactionController::ReactionLayer, "layer watched for the end of a reaction")
      .field("Default", &ReactionController::Default, "used when no row matches, and by punch and kick")
      .field("AllReactions", &ReactionController::AllReactions, "searched in order; the first match wins")
      .field("Reacting", &ReactionController::Reacting, "a reaction is playing")
      .op("React", static_cast<void (ReactionController::*)()>(&ReactionController::React))
      .op("React", &ReactionController::react_by_value)
      .op("OnDeath", &ReactionController::OnDeath);
}

}  // namespace sky
