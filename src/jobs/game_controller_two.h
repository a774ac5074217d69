#pragma once
// The showroom entrance and its purchase screen: the first zone shows the
// prices, the second swings the doors open and, after a pause, carries the
// player inside to the car sale panel. Purchases are those of ShowroomScreen.
#include "jobs/showroom_screen.h"
#include "platform/engine/sequence.h"

namespace sky {

class Collider;

class gamecontrollertwo : public ShowroomScreen {
public:
  static constexpr int kCoins = 500;            ///< written to "Coins" at every start
  static constexpr float kDoorSeconds = 4;      ///< the doors' swing
  static constexpr float kWaitSeconds = 4;      ///< from the doors to the walk inside
  static constexpr float kWalkInSeconds = 15;   ///< the player's move to Cube1

  Ref<GameObject> PricePanel;
  Ref<GameObject> Plyr;    ///< the player, carried inside
  Ref<GameObject> C1, C2;  ///< objects whose box colliders the zones switch off
  Ref<GameObject> D1, D2;  ///< the door leaves
  Ref<GameObject> Cube1;   ///< where the player is carried
  Ref<GameObject> RFPSpanel;  ///< the player's on-screen controls
  Ref<GameObject> CarSalePanel;

  void Start() override;
  void OnTriggerEnter(Collider& other) override;
  /// The walk inside after the doors: a pause, the move, the panel swap.
  Sequence Arrival();

private:
  void swing_door(const Ref<GameObject>& door, std::string_view field, const Vec3& degrees);
  void disable_box(const Ref<GameObject>& object, std::string_view field);
};

void register_gamecontrollertwo();

}  // namespace sky
