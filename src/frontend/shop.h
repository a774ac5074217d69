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

void register_shop();

}  // namespace sky
