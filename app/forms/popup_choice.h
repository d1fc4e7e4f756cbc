// A pop-up menu of texts that only answers which item was chosen: the items send no command to
// any window, as a menu tracked for its return value does.
#pragma once

#include "platform/ui/types.h"
#include "platform/ui/window.h"

#include <string>
#include <vector>

// Shows `items` at `at` (client coordinates of `parent`); the chosen item's index, -1 for none.
int ChooseFromPopup(const std::vector<std::wstring>& items, ui::Point at, ui::Window* parent);
