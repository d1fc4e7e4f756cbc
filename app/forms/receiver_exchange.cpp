#include "app/forms/receiver_exchange.h"

#include "app/receiver/command_observer.h"
#include "platform/text/code_page.h"
#include "platform/ui/resources.h"
#include "platform/ui/wait_form.h"

void RunReceiverExchange(int captionId, const std::function<void()>& work) {
    ui::RunWithWaitForm(ui::LoadString(captionId), L"", [&work](ui::WaitProgress& progress) {
        ScopedCommandObserver observer(
            [&progress](const std::string& command) { progress.SetSending(text::AnsiToWide(command)); });
        work();
    });
}
