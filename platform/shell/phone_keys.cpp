/*
 * Answers whether the main window exists; no key is registered here.
 */
#include "platform/shell/phone_keys.h"

namespace shell {

bool TakeOverPhoneKeys(ui::Window& mainWindow) {
    return mainWindow.IsCreated();
}

} // namespace shell
