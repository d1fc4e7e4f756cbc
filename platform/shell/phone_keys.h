// Taking over the phone keys (Talk = F3, End = F4) of a handheld with a phone. On Linux no shell
// acts on those keys: they already reach the program's windows as key events, so taking them over
// changes nothing and answers true.
#pragma once

#include "platform/ui/window.h"

namespace shell {

bool TakeOverPhoneKeys(ui::Window& mainWindow);

} // namespace shell
