#pragma once
// What a finished side job pays: the panel that tells the player a job is
// done pays its amount into the showroom's earnings ("TotalEarning") each
// time it opens, and says so on the panel. The earnings buy the cars.
#include <cstdint>

#include "platform/engine/component.h"
#include "platform/ui/widgets.h"

namespace sky {

class JobPay : public Behaviour {
public:
  std::int32_t Amount = 0;  ///< dollars paid per finished job
  Ref<Text> PaidText;       ///< "+$300 earned. Earnings: $1500"

  void OnEnable() override;
};

void register_job_pay();

}  // namespace sky
