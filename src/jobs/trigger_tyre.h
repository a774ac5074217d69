#pragma once
// The tyre and mirror job on a garage car: the player walking up to it swaps
// the four tyres and brings up the tyre panel; the mirror control fits the
// new mirror's materials and brings up the success panel.
#include "jobs/scene_refs.h"
#include "platform/engine/assets.h"
#include "platform/engine/component.h"

namespace sky {

class Collider;

class TRIGGERTYRE : public Behaviour {
public:
  /// The tyre zones know the player by its object's name, not its tag.
  static constexpr const char* kPlayerName = "FPS Player";
  static constexpr float kPanelDelay = 3;  ///< game seconds from the change to its panel

  Ref<GameObject> ReplaceTyre, ReplaceTyre1, ReplaceTyre2, ReplaceTyre3;  ///< the new tyres, shown by the change
  Ref<GameObject> OriginalTyr1;  ///< the first old tyre
  Ref<GameObject> carmirior;     ///< the mirror; its MeshRenderer has two material slots
  Ref<GameObject> panelMirror, panelSuccess;
  Ref<GameObject> ori1, ori2, ori3;  ///< the other three old tyres
  Ref<GameObject> TyrePanel;
  MaterialRef newmirrir, newmirrir2;  ///< the new mirror's materials

  void OnTriggerEnter(Collider& other) override;
  void tyrepanel();    ///< shows TyrePanel (the delayed call of the change)
  void MirrorPAnel();  ///< shows the mirror panel (a control)
  void mirrior();      ///< fits the new mirror (a control)
  void KuchBhi();      ///< shows the success panel (the delayed call of the mirror)

private:
  SceneRefs refs_{*this};
};

void register_triggertyre();

}  // namespace sky
