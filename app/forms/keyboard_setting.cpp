/*
 * Routes the large-keyboard setting through installed accessors, or through a local value while
 * there are none.
 */
#include "app/forms/keyboard_setting.h"

namespace {
bool (*getter)() = nullptr;
void (*setter)(bool) = nullptr;
bool localSetting = true;
} // namespace

// Install both together, so reads and writes reach the same place.
void SetLargeKeyboardSetting(bool (*get)(), void (*set)(bool)) {
    getter = get;
    setter = set;
}

bool LargeKeyboardOn() {
    return getter ? getter() : localSetting;
}

void StoreLargeKeyboard(bool on) {
    if (setter)
        setter(on);
    else
        localSetting = on;
}
