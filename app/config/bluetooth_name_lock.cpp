/*
 * Defines the one lock object that the header declares extern.
 */
#include "app/config/bluetooth_name_lock.h"

CriticalSection BluetoothNameLock;
