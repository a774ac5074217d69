#pragma once
// The pet-care job, on the object that visits its zones (the player's side):
// each zone is known by its tag and opens a panel, shows the next prompt, or
// fills a bowl and, a moment later, shows the success panel.
#include "jobs/scene_refs.h"
#include "platform/engine/component.h"

namespace sky {

class Collider;

class VantuTrigger : public Behaviour {
public:
  static constexpr float kSuccessDelay = 3;  ///< game seconds from a filled bowl to the success panel

  Ref<GameObject> AdoptPanel;
  Ref<GameObject> RfpsCanvas;  ///< the player's on-screen controls
  Ref<GameObject> PetfoodPanel;
  Ref<GameObject> feedthepets;
  Ref<GameObject> Dogbowl, Dogbowl1, Dogbowl2;  ///< food bowls, shown filled
  Ref<GameObject> handfood;                     ///< food carried in the hand
  Ref<GameObject> SuccessPanel;
  Ref<GameObject> DrinkPanel;
  Ref<GameObject> D1, D2, D3;  ///< drink bowls, shown filled
  Ref<GameObject> handDrink;
  Ref<GameObject> drinkthepet;
  Ref<GameObject> ShowerpetsPanel;
  Ref<GameObject> Leavethepet, LeavethePet1, LeavethePet2;

  void OnTriggerEnter(Collider& other) override;
  /// Shows the success panel and leaves the controls hidden (the delayed call of a bowl).
  void Completed();

private:
  SceneRefs refs_{*this};
};

void register_vantu_trigger();

}  // namespace sky
