/*
 * Runs the skin shop screen, the purse label and the dressing of the hero at game start, all on
 * the same key-value store. Start picks the stored suit, Next and Previous move CurrentSkin and
 * redraw it, and Update works out the visible buttons from ownership every frame, so a purchase
 * shows up without a separate refresh. Ownership is one key per skin, beside the purse and the
 * chosen index. Browsing stores nothing but does change the shared material, while ChosenSkin
 * applies the stored choice through the same chosen_skin rule that the shop opens with.
 */
#include "frontend/shop.h"

#include <limits>
#include <string>

#include "ads/google_ads.h"
#include "mission/progress_store.h"
#include "platform/base/log.h"
#include "platform/engine/reflection.h"
#include "platform/engine/world.h"
#include "platform/render/material.h"
#include "platform/store/kv_store.h"

namespace sky {

namespace keys = progress::keys;

namespace {
// Can be null, so each caller tests the pointer and the shop carries on without ads.
GoogleAds* ads() { return GoogleAds::instance.get(); }
constexpr int kNotForSale = std::numeric_limits<int>::max();
}  // namespace

namespace {
// A skin whose key was never written reads as locked, so new skins need no entry in the store.
bool owns(const KeyValueStore& store, int index) {
  return store.get_string(progress::skin_key(index), progress::SkinLocked) == progress::SkinUnlocked;
}
}  // namespace

bool Shop::owned(int index) const { return owns(store(), index); }

// Skin 0 is the fallback and skips the ownership test, so the result is usable before Shop::Start
// has stored its unlock. With 5 skins, a stored 3 gives 3 if that skin is unlocked, while a stored
// 5 or -1 gives 0.
int chosen_skin(const KeyValueStore& store, int skin_count) {
  if (!store.has_key(keys::CurrentSkin)) return 0;
  const int i = store.get_int(keys::CurrentSkin, 0);
  return i > 0 && i < skin_count && owns(store, i) ? i : 0;
}

// Prices and skins are two arrays of the scene; a skin without a price is not for sale
// (never free), and the purse can never reach its price.
int Shop::price() const {
  // With 5 skins and 3 prices, indexes 3 and 4 yield kNotForSale instead of reading past the end
  // of SkinPrice.
  return CurrentSkin >= 0 && CurrentSkin < static_cast<int>(SkinPrice.size()) ? SkinPrice[static_cast<size_t>(CurrentSkin)]
                                                                               : kNotForSale;
}

void Shop::show_skin() {
  // The material is shared with the hero in play: whatever is shown last is what the hero wears.
  if (CurrentSkin >= 0 && CurrentSkin < count())
    world().system<MaterialLibrary>().set_main_texture(Playerm, Skins[static_cast<size_t>(CurrentSkin)]);
  if (Text* label = PriceText.get()) label->text = price() == kNotForSale ? "-" : std::to_string(price());
}

void Shop::Start() {
  if (SkinPrice.size() != Skins.size())
    debug_log("Shop: " + std::to_string(Skins.size()) + " skins but " + std::to_string(SkinPrice.size()) +
              " prices; a skin without a price is not for sale");
  // The shop opens on the suit the player chose last time, not on the first one.
  CurrentSkin = chosen_skin(store(), count());
  show_skin();
  // Skin 0 is granted on each start, so owned(0) holds by the time Update chooses between the
  // price and select buttons.
  store().set_string(progress::skin_key(0), progress::SkinUnlocked);
  if (GoogleAds* a = ads()) a->ShowBanner();
}

void Shop::Update() {
  set_active(NextBtn, CurrentSkin + 1 != count());
  set_active(PreviousBtn, CurrentSkin != 0);
  // Exactly one of the two buttons is wanted at a time, so both follow from this single lookup.
  const bool have = owned(CurrentSkin);
  set_active(PriceBtn, !have);
  set_active(SelectBtn, have);
}

void Shop::Next() {
  if (CurrentSkin >= count() - 1) return;
  ++CurrentSkin;
  show_skin();
}

void Shop::Previous() {
  if (CurrentSkin <= 0) return;
  --CurrentSkin;
  show_skin();
}

void Shop::BuySkin() {
  const int cost = price();
  const int purse = store().get_int(keys::coins, 0);
  // The sentinel needs its own test, since a purse holding the largest int would not be less than
  // it. A purse of 300 against a price of 500 is refused here, before anything is stored.
  if (cost == kNotForSale || purse < cost) {
    if (Text* why = ShortText.get())
      why->text = cost == kNotForSale ? "This suit is not for sale."
                                      : "This suit costs " + std::to_string(cost) + " coins. You have " +
                                            std::to_string(purse) + ".";
    set_active(NoAdPanel, true);
    return;
  }
  store().set_string(progress::skin_key(CurrentSkin), progress::SkinUnlocked);
  if (Text* label = PriceText.get()) label->text = "0";
  // The check above guarantees purse >= cost, so the balance cannot drop below zero: 800 coins
  // less a price of 500 leaves 300.
  store().set_int(keys::coins, store().get_int(keys::coins, 0) - cost);
}

void Shop::SelectedSkin() {
  // An unowned skin may be on display, but it must not become the stored choice or open the level
  // panel.
  if (!owned(CurrentSkin)) return;
  store().set_int(keys::CurrentSkin, CurrentSkin);
  set_active(levelpanel, true);
  if (GoogleAds* a = ads()) a->Showinterstial();
}

void Shop::SceneHome() {
  world().scenes().load("Main Menu");
  if (GoogleAds* a = ads(); a && a->HomeAd) a->Showinterstial2(0);
}

void ChosenSkin::Awake() {
  const int i = chosen_skin(store(), static_cast<int>(Skins.size()));
  // Index 0 leaves the material as it is, whether skin 0 was chosen or the stored choice was
  // rejected.
  if (i > 0) world().system<MaterialLibrary>().set_main_texture(Playerm, Skins[static_cast<size_t>(i)]);
}

void cashText::Start() { Update(); }

void cashText::Update() {
  if (Text* label = CoinText.get()) label->text = std::to_string(store().get_int(keys::coins, 0));
}

void register_shop() {
  register_component<Shop>("Shop")
      .field("NextBtn", &Shop::NextBtn, "next-skin control, hidden on the last skin")
      .field("PreviousBtn", &Shop::PreviousBtn, "previous-skin control, hidden on the first skin")
      .field("PriceBtn", &Shop::PriceBtn, "shown while the displayed skin is not owned")
      .field("SelectBtn", &Shop::SelectBtn, "shown while it is owned")
      .field("NoAdPanel", &Shop::NoAdPanel, "shown when the purse is short")
      .field("Skins", &Shop::Skins, "the hero's skins, each a texture put on Playerm when shown")
      .field("SkinPrice", &Shop::SkinPrice, "price of each skin in coins, index-parallel to Skins; a skin without one is not for sale")
      .field("PriceText", &Shop::PriceText, "label that shows the displayed skin's price (\"-\" when not for sale)")
      .field("CurrentSkin", &Shop::CurrentSkin, "the displayed skin")
      .field("Playerm", &Shop::Playerm, "the hero's shared material")
      .field("levelpanel", &Shop::levelpanel, "the level panel, opened when an owned skin is selected")
      .field("ShortText", &Shop::ShortText, "Says why a purchase was refused: the price and the purse (on the NoAdPanel)")
      .op("Next", &Shop::Next)
      .op("Previous", &Shop::Previous)
      .op("BuySkin", &Shop::BuySkin)
      .op("SelectedSkin", &Shop::SelectedSkin)
      .op("SceneHome", &Shop::SceneHome);
  register_component<cashText>("cashText").field("CoinText", &cashText::CoinText, "label that shows the purse (\"coins\"), refreshed every frame");
  register_component<ChosenSkin>("ChosenSkin").field("Skins", &ChosenSkin::Skins, "the shop's skins, same order").field("Playerm", &ChosenSkin::Playerm, "the hero's shared material");
}

}  // namespace sky
