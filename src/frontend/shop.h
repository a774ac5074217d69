#pragma once
// The skin shop: pages through the hero's skins (each a texture put on the
// hero's shared material as it is shown), buys them with the purse "coins"
// and picks an owned one before the level panel. cashText is the purse label.
#include <cstdint>
#include <vector>

#include "platform/engine/assets.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/ui/widgets.h"

namespace sky {

class KeyValueStore;

class Shop : public Behaviour {
public:
  Ref<GameObject> NextBtn;
  Ref<GameObject> PreviousBtn;
  Ref<GameObject> PriceBtn;   ///< shown while the displayed skin is not owned
  Ref<GameObject> SelectBtn;  ///< shown while it is owned
  Ref<GameObject> NoAdPanel;  ///< shown when the purse is short
  std::vector<TextureRef> Skins;
  std::vector<std::int32_t> SkinPrice;
  Ref<Text> PriceText;
  std::int32_t CurrentSkin = 0;  ///< the displayed skin
  MaterialRef Playerm;           ///< the hero's shared material
  Ref<GameObject> levelpanel;
  /// Says why a purchase was refused: the price and the purse (on the NoAdPanel).
  Ref<Text> ShortText;

  void Start() override;
  void Update() override;
  void Next();
  void Previous();
  void BuySkin();
  void SelectedSkin();
  void SceneHome();

private:
  void show_skin();
  bool owned(int index) const;
  int price() const;
  int count() const { return static_cast<int>(Skins.size()); }
};

class cashText : public Behaviour {
public:
  Ref<Text> CoinText;
  void Start() override;
  void Update() override;
};

/// Puts the suit chosen in the shop ("CurrentSkin", when owned) on the hero's
/// shared material as the game starts, so the choice outlives the run.
class ChosenSkin : public Behaviour {
public:
  std::vector<TextureRef> Skins;  ///< the shop's skins, same order
  MaterialRef Playerm;            ///< the hero's shared material

  void Awake() override;
};

/// The chosen skin's index when it is stored, in range and owned; otherwise 0.
int chosen_skin(const KeyValueStore& store, int skin_count);

void register_shop();

}  // namespace sky
