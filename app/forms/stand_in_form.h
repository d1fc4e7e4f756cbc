// The shape of a form whose full layout is not built yet: a dialog with the form's caption, OK and
// Cancel, so that the commands that open it run on. The form class keeps its name, inputs and
// outputs; OK gives its inputs back as its outputs.
#pragma once

#include <string>

#include "platform/ui/dialog.h"

namespace forms {

// A template of `caption` with the buttons OK and Cancel.
ui::DialogTemplate StandInTemplate(const std::wstring& caption);

} // namespace forms
