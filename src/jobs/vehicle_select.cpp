/*
 * Lets the player browse cars by a zero-based index, buy the locked ones and leave for the next
 * scene with a choice stored. Update reads ownership from the store every frame and derives the
 * buy and play controls and isLocked from it; BuyFun and NextBtnFun then act on that flag. A
 * purchase runs from BuyFun into showDialogs, which writes the new earnings and the ownership flag
 * back to the store. Store keys, prices and car objects are counted from 1, so the index is
 * shifted by one wherever they meet.
 */
#include "jobs/vehicle_select.h"

#include <string>

#include "jobs/showroom_start.h"
#include "mission/progress_store.h"
#include "platform/base/log.h"
#include "platform/engine/reflection.h"
#include "platform/engine/world.h"
#include "platform/store/kv_store.h"

namespace sky {

namespace keys = progress::keys;

// Writing the Vehicle1 flag on each start makes the first car owned without a purchase. isLocked
// is only a starting value here, as setLocks replaces it on the next Update.
void VehicleSelect::Start() {
  begin_car_screen(*this);
  carousel().show(activeObjectIdx);
  isLocked = false;
  show_earnings(refs_, totalEarningTxt, store());
  store().set_int(keys::Vehicle1, 1);
}

void VehicleSelect::Update() {
  show_earnings(refs_, totalEarningTxt, store());
  // The size is cast to int before 1 is taken off, so an empty list gives a maximum of -1 and not
  // a huge unsigned number.
  setLeftRightButtons(activeObjectIdx, 0, static_cast<int>(vehicleList.size()) - 1);
  setLocks();
}

// With six cars max is 5: number 0 hides the left arrow, and 1 to 5 show both. With a single car
// min and max are both 0, the second half of the test fails and the left arrow stays.
void VehicleSelect::setLeftRightButtons(int number, int min, int max) {
  // Only the first car hides an arrow; the last keeps both (the row wraps round).
  const bool at_first = number <= min && number < max;
  refs_.set_active(leftButton, "leftButton", !at_first);
  refs_.set_active(rightButton, "rightButton", true);
}

void VehicleSelect::setLocks() {
  // Index 2 reads the flag of car 3. A flag that was never stored reads as 0, which means locked.
  const bool owned = store().get_int(progress::vehicle_key(activeObjectIdx + 1), 0) != 0;
  refs_.set_active(playbtn, "playbtn", owned);
  refs_.set_active(buyBtn, "buyBtn", !owned);
  isLocked = !owned;
}

void VehicleSelect::LeftFun() {
  // The refusal text quotes the price of the car that was on show, so it is taken down on moving
  // to another.
  carousel().browse(activeObjectIdx, -1);
  tell_refusal(RefusedText, "");
}
void VehicleSelect::RightFun() {
  carousel().browse(activeObjectIdx, +1);
  tell_refusal(RefusedText, "");
}

void VehicleSelect::BuyFun() {
  // Uses the flag from the latest setLocks, so a car already shown as owned is not charged for
  // again.
  if (isLocked) showDialogs();
}

void VehicleSelect::showDialogs() {
  const int number = activeObjectIdx + 1;
  // Both arrays are in car order and indexed by number - 1. The VehicleCount test below is their
  // only bound, so a higher count needs new entries in both.
  const int prices[] = {Vehicle1Price, Vehicle2Price, Vehicle3Price, Vehicle4Price, Vehicle5Price, Vehicle6Price};
  Ref<GameObject>* cars[] = {&Car1, &Car2, &Car3, &Car4, &Car5, &Car6};
  // Read once, so the test, the charge and the refusal text all work from the same balance. At a
  // price of 500, earnings of 500 buy the car and 499 are refused.
  const int earnings = store().get_int(keys::TotalEarning, 0);
  // Here the price itself is enough.
  if (number >= 1 && number <= progress::VehicleCount && earnings >= prices[number - 1]) {
    const std::string flag = progress::vehicle_key(number);
    store().set_int(keys::TotalEarning, earnings_after(earnings, prices[number - 1]));
    store().set_int(flag, 1);
    refs_.set_active(*cars[number - 1], "Car" + std::to_string(number), true);
    // The controls change in this call and need not wait for the next setLocks, which reads the
    // new flag and reaches the same result.
    refs_.set_active(buyBtn, "buyBtn", false);
    debug_log(flag);
    refs_.set_active(playbtn, "playbtn", true);
  } else {
    debug_log("OKkk");
    // A number outside the range also lands in this branch, and it has no price to quote, so only
    // the log line is written.
    if (number >= 1 && number <= progress::VehicleCount)
      tell_refusal(RefusedText, "Not enough earnings: this car costs $" + std::to_string(prices[number - 1]) +
                                    ", you have $" + std::to_string(earnings) + ".");
  }
  show_earnings(refs_, totalEarningTxt, store());
}

// The choice is stored before the load is requested, so that the next scene can read it. Index 2
// stores 3 when the car is owned and 1 when it is locked.
void VehicleSelect::NextBtnFun() {
  // A locked car counts one down, as the chooser always has.
  store().set_int(keys::Vehicle, isLocked ? activeObjectIdx - 1 : activeObjectIdx + 1);
  world().scenes().load(kNextScene);
}

void VehicleSelect::CamDelay() { invoke("PlayCameraOff", kCameraDelay); }
void VehicleSelect::PlayCameraOff() { refs_.set_active(PlayCam, "PlayCam", false); }
void VehicleSelect::RewardedVideo() { debug_log("hello"); }

void register_vehicle_select() {
  using V = VehicleSelect;
  register_component<V>("VehicleSelect")
      .field("totalEarningTxt", &V::totalEarningTxt, "label that shows the earnings ($), refreshed every frame")
      .field("activeObjectIdx", &V::activeObjectIdx, "carousel index of the shown car (car number minus 1)")
      .field("rightButton", &V::rightButton, "browse-right control, always shown")
      .field("PlayCam", &V::PlayCam, "the intro camera, switched off 4 game seconds after CamDelay")
      .field("leftButton", &V::leftButton, "browse-left control, hidden on the first car")
      .field("vehicleList", &V::vehicleList, "the cars of the carousel (at most six), one shown at a time")
      .field("Car1", &V::Car1, "shown when car 1 is bought")
      .field("Car2", &V::Car2, "shown when car 2 is bought")
      .field("Car3", &V::Car3, "shown when car 3 is bought")
      .field("Car4", &V::Car4, "shown when car 4 is bought")
      .field("Car5", &V::Car5, "shown when car 5 is bought")
      .field("Car6", &V::Car6, "shown when car 6 is bought")
      .field("Vehicle1Price", &V::Vehicle1Price, "price of car 1 in earnings ($); earnings of at least this buy it")
      .field("Vehicle2Price", &V::Vehicle2Price, "price of car 2 in earnings ($); earnings of at least this buy it")
      .field("Vehicle3Price", &V::Vehicle3Price, "price of car 3 in earnings ($); earnings of at least this buy it")
      .field("Vehicle4Price", &V::Vehicle4Price, "price of car 4 in earnings ($); earnings of at least this buy it")
      .field("Vehicle5Price", &V::Vehicle5Price, "price of car 5 in earnings ($); earnings of at least this buy it")
      .field("Vehicle6Price", &V::Vehicle6Price, "price of car 6 in earnings ($); earnings of at least this buy it")
      .field("Actual_Prices", &V::Actual_Prices, "list price label of each car, index-parallel to vehicleList")
      .field("Selling_Prices", &V::Selling_Prices, "selling price label of each car, index-parallel to vehicleList")
      .field("Offer_Prices", &V::Offer_Prices, "offer price label of each car, index-parallel to vehicleList")
      .field("buyBtn", &V::buyBtn, "the buy control, shown while the shown car is locked")
      .field("playbtn", &V::playbtn, "the drive control, shown while the shown car is owned")
      .field("RefusedText", &V::RefusedText, "why the last purchase was refused; hidden again on browsing")
      .field("insuficientCash", &V::insuficientCash, "kept for the scenes; a failed purchase shows no panel")
      .op("LeftFun", &V::LeftFun)
      .op("RightFun", &V::RightFun)
      .op("BuyFun", &V::BuyFun)
      .op("NextBtnFun", &V::NextBtnFun)
      .op("CamDelay", &V::CamDelay)
      .op("PlayCameraOff", &V::PlayCameraOff)
      .op("showAd", &V::showAd)
      .op("RateUs", &V::RateUs)
      .op("MoreApps", &V::MoreApps)
      .op("RewardedVideo", &V::RewardedVideo);
}

}  // namespace sky
