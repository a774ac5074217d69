#include "platform/store/data_folder.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace sky {

void sync_data_folder() {
#ifdef __EMSCRIPTEN__
  // web/pre.js defines it where the page mounted the folder; a run without it has nothing to copy to.
  EM_ASM({
    if (Module.skySyncData) Module.skySyncData();
  });
#endif
}

}  // namespace sky
