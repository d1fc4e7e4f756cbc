/*
 * Runs receiver work behind the wait form and shows each observed command on it.
 */
#include "app/config/links/receiver_wait.h"

#include "app/config/links/link_resources.h"
#include "app/receiver/command_observer.h"
#include "platform/text/code_page.h"
#include "platform/ui/resources.h"
#include "platform/ui/wait_form.h"

void RunReceiverWait(const std::function<void()>& work) {
    ui::RunWithWaitForm(ui::LoadString(IDS_TALKING_TO_RECEIVER), L"", [&work](ui::WaitProgress& progress) {
        // Must not outlive this call, because its callback holds progress by reference.
        ScopedCommandObserver observer(
            [&progress](const std::string& command) { progress.SetSending(text::AnsiToWide(command)); });
        work();
    });
}
