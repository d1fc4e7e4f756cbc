#include "platform/shell/setting_change.h"

#include "platform/ui/window.h"

namespace shell {

void BroadcastSettingChange(int flag, const std::wstring& section) {
    ui::BroadcastSettingChange(flag, section);
}

} // namespace shell
