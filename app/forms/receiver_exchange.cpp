/*
 * Runs receiver work on the wait form's worker and turns an attempt to open the port into one of
 * three results. OpenReceiver goes through RunReceiverExchange, and its two flags carry the
 * outcome out of the callbacks.
 */
#include "app/forms/receiver_exchange.h"

#include "app/receiver/command_observer.h"
#include "app/receiver/gps_com.h"
#include "platform/text/code_page.h"
#include "platform/ui/resources.h"
#include "platform/ui/wait_form.h"

void RunReceiverExchange(int captionId, const std::function<void()>& work, const std::function<void()>& abandon) {
    ui::RunWithWaitForm(
        ui::LoadString(captionId), L"",
        [&work](ui::WaitProgress& progress) {
            ScopedCommandObserver observer(
                [&progress](const std::string& command) { progress.SetSending(text::AnsiToWide(command)); });
            work();
        },
        abandon);
}

ReceiverOpenResult OpenReceiver(int captionId, GpsCom& receiver, const std::wstring& port) {
    bool opened = false;
    bool abandoned = false;
    RunReceiverExchange(
        captionId, [&] { opened = receiver.Open(port); },
        [&] {
            abandoned = true;
            receiver.AbandonOpen();
        });
    // The abandon flag alone does not decide: an open that still succeeded after the abandon
    // counts as Opened.
    if (abandoned && !opened)
        return ReceiverOpenResult::Abandoned;
    return opened ? ReceiverOpenResult::Opened : ReceiverOpenResult::Failed;
}
