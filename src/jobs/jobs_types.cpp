/*
 * Gathers the registration functions of the job components behind one call, so a caller needs to
 * know a single name. The list runs inside register_once, which keeps a repeated call from
 * registering the types twice.
 */
#include "jobs/jobs_types.h"

#include "jobs/car_selection.h"
#include "jobs/chosen_vehicle.h"
#include "jobs/door_slider.h"
#include "jobs/door_trigger.h"
#include "jobs/game_controller_two.h"
#include "jobs/job_pay.h"
#include "jobs/desk_queue.h"
#include "jobs/guidlenies.h"
#include "jobs/new_trigger_for_tyre.h"
#include "jobs/new_vantu_script.h"
#include "jobs/parking_car.h"
#include "jobs/parking_detector.h"
#include "jobs/showroom_screen.h"
#include "jobs/text_input_dialog.h"
#include "jobs/trigger_tyre.h"
#include "jobs/vantu_trigger.h"
#include "jobs/vehicle_select.h"
#include "platform/engine/reflection.h"

namespace sky {

void register_jobs_types() {
  register_once([] {
    register_textinputdialog();
    // Registered ahead of gamecontrollertwo, which names this class as its base; keep a base
    // before the types built on it.
    register_showroom_screen();
    register_job_pay();
    register_desk_queue();
    register_car_selection();
    register_gamecontrollertwo();
    register_vehicle_select();
    register_triggertyre();
    register_new_trigger_for_tyre();
    register_parking_detector();
    register_doorslider();
    register_door_trigger();
    register_guidlenies();
    register_new_vantu_script();
    register_vantu_trigger();
    register_parking_car();
    register_chosen_vehicle();
  });
}

}  // namespace sky
