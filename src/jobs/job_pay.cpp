/*
 * Adds a job's pay to the stored earnings whenever the component is enabled and, if a label is
 * set, writes the result on it.
 */
#include "jobs/job_pay.h"

#include <string>

#include "jobs/showroom_start.h"
#include "mission/progress_store.h"
#include "platform/engine/reflection.h"
#include "platform/store/kv_store.h"

namespace sky {

void JobPay::OnEnable() {
  if (Amount <= 0) return;
  // Paying a negative price adds: 1200 stored and 300 paid gives 1200 - (-300) = 1500.
  const int earnings = earnings_after(store().get_int(progress::keys::TotalEarning, 0), -Amount);
  store().set_int(progress::keys::TotalEarning, earnings);
  if (Text* label = PaidText.get())
    label->text = "+$" + std::to_string(Amount) + " earned. Earnings: $" + std::to_string(earnings);
}

void register_job_pay() {
  register_component<JobPay>("JobPay").field("Amount", &JobPay::Amount, "dollars paid per finished job").field("PaidText", &JobPay::PaidText, "\"+$300 earned. Earnings: $1500\"");
}

}  // namespace sky
