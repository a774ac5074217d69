#pragma once
// The showroom's purchase screen for cars 2 to 4.
#include "jobs/showroom_screen.h"

namespace sky {

class CarSelection : public ShowroomScreen {
public:
  void showAd() {}  ///< bound on the screen; nothing to show
};

void register_car_selection();

}  // namespace sky
