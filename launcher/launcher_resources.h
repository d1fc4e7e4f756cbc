// The launcher's dialog templates, compiled in from launcher_dialogs.vrc. The library keeps its own
// module rather than registering it with the host's resource chain, so loading and unloading the
// library leave the host's resources as they were.
#pragma once

#include "platform/ui/resources.h"

namespace launcher {

// The template `id`; the dialogs of this library all exist, so a missing one is a build fault.
const ui::DialogTemplate& DialogTemplateOf(int id);

} // namespace launcher
