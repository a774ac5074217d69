/*
 * Logs a missing reference once per field and owner, remembering the name as its own copy because
 * callers may pass temporaries.
 */
#include "jobs/scene_refs.h"

#include <algorithm>

#include "platform/base/log.h"

namespace sky {

void SceneRefs::report(std::string_view field) {
  if (std::find(reported_.begin(), reported_.end(), field) != reported_.end()) return;
  reported_.emplace_back(field);
  debug_log(owner_.type_name() + " on " + owner_.game_object().name() + ": " + std::string(field) + " is not set");
}

}  // namespace sky
