/*
 * Runs the car purchase screen: the left and right controls browse the carousel, and buying acts
 * on the car at the current index. Earnings, ownership flags and the chosen car live in the
 * key-value store, not in the component, so a purchase reads them afresh. Car numbers run one
 * above the carousel index.
 */
#include "jobs/showroom_screen.h"

#include <string>

#include "jobs/showroom_start.h"
#include "mission/progress_store.h"
#include "platform/base/log.h"
#include "platform/engine/reflection.h"
#include "platform/store/kv_store.h"

namespace sky {

namespace keys = progress::keys;

// The destructor is pure virtual to keep the class abstract, yet needs this body because every
// derived destructor calls it.
ShowroomScreen::~ShowroomScreen() = default;

void ShowroomScreen::Start() {
  begin_car_screen(*this);
  carousel().show(activeObjectIdx);
  show_earnings(refs_, totalEarningTxt, store());
  // Car 1 is marked as owned at each start, which is why it has no price below.
  store().set_int(keys::Vehicle1, 1);
}

void ShowroomScreen::LeftFun() {
  carousel().browse(activeObjectIdx, -1);
  // An empty reason hides the label, so a refusal for the last car does not linger over the next.
  tell_refusal(RefusedText, "");
}
void ShowroomScreen::RightFun() {
  carousel().browse(activeObjectIdx, +1);
  tell_refusal(RefusedText, "");
}
void ShowroomScreen::BuyFun() { showDialogs(); }

void ShowroomScreen::showDialogs() {
  const int number = activeObjectIdx + 1;
  // Indexed by number - 2: carousel index 2 is car 3, whose price is prices[1]. The range test has
  // to come first in the condition below, as it guards this index.
  const int prices[] = {Vehicle2Price, Vehicle3Price, Vehicle4Price};
  const std::string flag = progress::vehicle_key(number);
  const int earnings = store().get_int(keys::TotalEarning, 0);
  // Only cars 2 to 4 are sold here, for strictly more than their price.
  if (number < 2 || number > 4 || earnings <= prices[number - 2] || store().get_int(flag, 0) != 0) {
    debug_log("OKkk");
    // The reasons are tested in an order that leaves only cars 2 to 4 for the last branch, where
    // prices[number - 2] is in range.
    if (number < 1 || number > 4) tell_refusal(RefusedText, "This car is not for sale here.");
    else if (number == 1 || store().get_int(flag, 0) != 0) tell_refusal(RefusedText, "This car is yours already.");
    else
      tell_refusal(RefusedText, "Not enough earnings: you need more than $" + std::to_string(prices[number - 2]) +
                                    ", you have $" + std::to_string(earnings) + ".");
    return;
  }
  // With 1000 earned and a price of 600, 400 is stored; earnings of exactly 600 have already been
  // refused above.
  store().set_int(keys::TotalEarning, earnings_after(earnings, prices[number - 2]));
  refs_.set_active(buyBtn, "buyBtn", false);
  store().set_int(flag, 1);
  show_earnings(refs_, totalEarningTxt, store());  // what is left to spend
}

void ShowroomScreen::NextBtnFun() { store().set_int(keys::Vehicle, activeObjectIdx + 1); }

void register_showroom_screen() {
  register_component<ShowroomScreen>("ShowroomScreen")
      .field("totalEarningTxt", &ShowroomScreen::totalEarningTxt, "the earnings at start, as a decimal number")
      .field("activeObjectIdx", &ShowroomScreen::activeObjectIdx, "carousel index of the shown car (car number minus 1)")
      .field("vehicleList", &ShowroomScreen::vehicleList, "the cars of the carousel, one shown at a time, browsed with wrap-round")
      .field("Vehicle2Price", &ShowroomScreen::Vehicle2Price, "price of car 2 in earnings ($); a purchase needs more than this")
      .field("Vehicle3Price", &ShowroomScreen::Vehicle3Price, "price of car 3 in earnings ($); a purchase needs more than this")
      .field("Vehicle4Price", &ShowroomScreen::Vehicle4Price, "price of car 4 in earnings ($); a purchase needs more than this")
      .field("Car_Prices", &ShowroomScreen::Car_Prices, "one price label per car")
      .field("buyBtn", &ShowroomScreen::buyBtn, "the buy control; hidden after a purchase until the screen reloads")
      .field("insuficientCash", &ShowroomScreen::insuficientCash, "kept for the scenes; a refusal is told through RefusedText")
      .field("RefusedText", &ShowroomScreen::RefusedText, "why the last purchase was refused; hidden again on browsing")
      .op("LeftFun", &ShowroomScreen::LeftFun)
      .op("RightFun", &ShowroomScreen::RightFun)
      .op("BuyFun", &ShowroomScreen::BuyFun)
      .op("NextBtnFun", &ShowroomScreen::NextBtnFun);
}

}  // namespace sky
