/*
 * Fills the device texts by passing ui::LoadString to Load.
 */
#include "app/devices/device_texts.h"

#include "platform/ui/resources.h"

DeviceTexts DeviceTexts::FromResources() {
    return Load([](int id) { return ui::LoadString(id); });
}
