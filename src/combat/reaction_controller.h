#pragma once
// How a struck character shows the hit: the reaction state and sound that
// match the hit type, and the character's death (the "Die" animation, the
// removal of what made it move and fight, the kill or failure report).
#include <string>
#include <vector>

#include "combat/hit_type.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/assets.h"
#include "platform/engine/component.h"
#include "platform/engine/reflection.h"

namespace sky {

/// One row of a reaction table.
struct Reaction {
  std::string Name;          ///< label of the row; not read
  HitType Type = HitType::None;
  std::string State;         ///< animator state cross-faded to
  float TransDuration = 0;   ///< cross-fade seconds
  std::string DeathState;    ///< carried in the data; not read
  AudioClipRef Clip;         ///< played once when the reaction starts (optional)
};

class ReactionController : public Behaviour {
public:
  /// The layer a fallen enemy's body moves to: it collides with the ground
  /// and the city, not with characters or the rope.
  static constexpr const char* kCorpseLayer = "Corpse";

  Ref<Animator> ThisAnimator;        ///< the object's own when unset
  Ref<AudioSource> ThisAudioSource;  ///< the object's own when unset
  int ReactionLayer = 0;             ///< layer watched for the end of a reaction
  Reaction Default;                  ///< used when no row matches, and by punch and kick
  std::vector<Reaction> AllReactions;  ///< searched in order; the first match wins
  bool Reacting = false;             ///< a reaction is playing

  void Start() override;
  /// Ends the reaction once its state has passed 0.95 of its length.
  void Update() override;

  /// A hit capsule's hit: the first row of that type, else Default.
  void React(HitType hit);
  /// A punch or kick blow: Default.
  void React();
  /// Plays the given row.
  void React(Reaction reaction);
  /// The health component's death notice; runs once.
  void OnDeath();


private:
  void start_reaction(const Reaction& r);
  // Scene bindings pass either a hit type (name or number) or a whole row.
  void react_by_value(Json arg);
  friend void register_reaction_controller();

  bool isdead = false;
  Reaction LastReaction;
};

void register_reaction_controller();

}  // namespace sky
