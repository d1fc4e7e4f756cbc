// panelkick: tells the home screen to reload its items: twice a 2-s wait and the refresh broadcast
// (WM_WININICHANGE, wParam 0xF2, lParam 0) to the processes on the device root. No window; exit 0.
#include "platform/files/device_root.h"
#include "platform/shell/broadcast.h"

#include <chrono>
#include <thread>

int main() {
    files::SetDeviceRoot(files::DefaultDeviceRoot());
    for (int i = 0; i < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        shell::PostBroadcast(shell::kWmWinIniChange, 0xF2, 0);
    }
    return 0;
}
