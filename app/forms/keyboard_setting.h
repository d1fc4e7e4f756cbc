// The large-keyboard setting as the forms see it. The setting belongs to the application's saved
// settings, which the forms cannot reach: the application hands over its accessors once at start.
// Until then (and in tests that install none) the setting holds its default, on, in this file.
#pragma once

void SetLargeKeyboardSetting(bool (*get)(), void (*set)(bool));
bool LargeKeyboardOn();
void StoreLargeKeyboard(bool on);
