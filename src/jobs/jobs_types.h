#pragma once

namespace sky {

/// Registers every component of the showroom and garage jobs (once).
void register_jobs_types();

}  // namespace sky
