// The one process-wide lock held around every Bluetooth radio-mode call and around a whole inquiry.
// Recursive: the inquiry's own switch of the radio takes it a second time on the same thread.
#pragma once

#include "app/receiver/win_thread.h"

extern CriticalSection BluetoothNameLock;
