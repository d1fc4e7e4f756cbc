/*
 * Lets the user pick the receiver's memory, switch debug recording and send typed commands.
 * Opening the page fills the boxes from the receiver and the history file and remembers the
 * selected memory. Typed commands go out at once through OnSend, while the memory and recording
 * choices wait for OnOK, which compares the memory with the remembered one. The history lives in
 * the command box and is saved on both OK and Cancel. Without a receiver the page still opens, but
 * nothing is sent.
 */
#include "app/forms/troubleshoot_page.h"

#include "app/forms/command_history.h"
#include "app/forms/receiver_exchange.h"
#include "app/forms/troubleshoot_resources.h"
#include "platform/text/code_page.h"
#include "platform/ui/buttons.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"

#include <chrono>
#include <thread>

namespace {

// Receiver memory numbers.
constexpr int kInternalMemory = 0;
constexpr int kStorageCard = 1;
constexpr int kUsbStorage = 2;
constexpr int kFilePathMemory = 9; // a file path the receiver was given

} // namespace

CTroubleshootPage::CTroubleshootPage(ReceiverAccess receiver)
    : ui::PropertyPage(IDD_TROUBLESHOOT_PAGE), receiver_(std::move(receiver)) {
    OnCommand(IDC_TROUBLESHOOT_SEND, [this] { OnSend(); });
}

void CTroubleshootPage::DoDataExchange(ui::DataExchange& dx) {
    ui::DdxComboIndex(dx, IDC_TROUBLESHOOT_STORAGE, storageIndex);
}

bool CTroubleshootPage::OnInitDialog() {
    Attach(IDC_TROUBLESHOOT_STORAGE, storageBox_);
    Attach(IDC_TROUBLESHOOT_COMMAND, commandBox_);
    ui::PropertyPage::OnInitDialog();

    // Each entry carries its memory number as item data, because index and number differ: on model
    // 10, index 1 is memory 2. Code that talks to the receiver must use the data, not the index.
    storageBox_.SetItemData(storageBox_.AddString(ui::LoadString(IDS_STORAGE_INTERNAL_MEMORY)), kInternalMemory);
    if (CachedReceiverModel(receiver_) == 10)
        storageBox_.SetItemData(storageBox_.AddString(ui::LoadString(IDS_STORAGE_USB)), kUsbStorage);
    else
        storageBox_.SetItemData(storageBox_.AddString(ui::LoadString(IDS_STORAGE_CARD)), kStorageCard);
    storageBox_.Enable(true);

    if (GpsCom* receiver = Receiver()) {
        // Either read may disable the storage box and neither enables it again, so it has to be
        // enabled before them.
        ReadDebugRecording(*receiver);
        ReadMemory(*receiver);
    } else {
        storageBox_.SetCurSel(0);
    }
    // Taken after the reads have made their selection; OnOK sends the memory only if the selection
    // has moved from here.
    storageIndex = initialStorageIndex = storageBox_.GetCurSel();

    for (const std::wstring& command : LoadCommandHistory())
        if (commandBox_.GetCount() < kCommandHistoryMax)
            commandBox_.AddString(command);
    commandBox_.SetText(L"");
    return true;
}

// Checks the box only when two answers in a row arrive, the first with on != 0 and the second with
// recording != 0. If the second says 0, recording is switched off explicitly. If an answer is
// missing or the first has on = 0, the box is unchecked and nothing is sent.
void CTroubleshootPage::ReadDebugRecording(GpsCom& receiver) {
    auto* debug = ItemAs<ui::CheckBox>(IDC_TROUBLESHOOT_DEBUG);
    int on = 0, value = 0, recording = 0;
    bool checked = false;
    // The first answer only says whether the receiver can tell; the second one is trusted.
    if (receiver.QueryAtl2(on, value, recording) && on != 0 && receiver.QueryAtl2(on, value, recording)) {
        if (recording != 0)
            checked = true;
        else
            receiver.SetAtl(false);
    }
    if (debug)
        debug->SetCheck(checked ? 1 : 0);
    if (checked)
        storageBox_.Enable(false);
}

void CTroubleshootPage::ReadMemory(GpsCom& receiver) {
    int memory = -1;
    if (!receiver.QueryMemory(memory)) {
        storageBox_.SetCurSel(0);
        return;
    }
    std::wstring path;
    // If the path cannot be read, no entry carries 9 and the first one is selected. The box is
    // disabled either way, so OK leaves the memory as it is.
    if (memory == kFilePathMemory && receiver.QueryFilePath(path))
        storageBox_.SetItemData(storageBox_.AddString(path), kFilePathMemory);
    int selected = 0;
    for (int i = 0; i < storageBox_.GetCount(); ++i)
        if (storageBox_.GetItemData(i) == memory) {
            selected = i;
            break;
        }
    storageBox_.SetCurSel(selected);
    if (memory == kFilePathMemory)
        storageBox_.Enable(false);
}

std::vector<std::wstring> CTroubleshootPage::History() const {
    std::vector<std::wstring> commands;
    for (int i = 0; i < commandBox_.GetCount(); ++i)
        commands.push_back(commandBox_.GetLBText(i));
    return commands;
}

// SendUserCommand gives 0 for a refusal, 1 for acceptance and another value when no answer came.
// The initial 0 makes a missing receiver look like a refusal.
void CTroubleshootPage::OnSend() {
    std::wstring command = commandBox_.GetText();
    // Cut before the conversion and the history check, so the text sent and the text kept are the
    // same.
    if (command.size() > static_cast<std::size_t>(kCommandLineMax))
        command.resize(kCommandLineMax);
    const std::string ansi = text::WideToAnsi(command);
    GpsCom* receiver = Receiver();
    int result = 0;
    if (receiver)
        RunReceiverExchange(IDS_WAIT_SENDING_COMMAND, [&] { result = receiver->SendUserCommand(ansi); });
    if (result == 0) {
        ui::MessageBoxById(IDS_MESSAGE_NOT_ACCEPTED);
        // Leaves the typed text in place for correction and the history unchanged.
        return;
    }
    if (result == 1)
        ui::MessageBoxById(IDS_MESSAGE_ACCEPTED, ui::MbIconInformation);
    // A command that got no answer may still have reached the receiver: it is kept too.
    bool known = false;
    // An exact match keeps its old position; only a new command goes to the top.
    for (int i = 0; i < commandBox_.GetCount() && !known; ++i)
        known = commandBox_.GetLBText(i) == command;
    if (!known)
        commandBox_.InsertString(0, command);
    commandBox_.SetText(L"");
}

void CTroubleshootPage::OnOK() {
    if (GpsCom* receiver = Receiver()) {
        const int selected = storageBox_.GetCurSel();
        // The memory goes out before recording is switched on, so a new recording starts with the
        // chosen one. A negative index means no selection.
        if (selected != initialStorageIndex && selected >= 0)
            receiver->SetMemory(static_cast<int>(storageBox_.GetItemData(selected)));
        auto* debug = ItemAs<ui::CheckBox>(IDC_TROUBLESHOOT_DEBUG);
        if (debug && debug->GetCheck() == 1) {
            bool failed = false;
            const int waitMs = debugStartWaitMs;
            RunReceiverExchange(IDS_WAIT_DEBUG_RECORDING, [&] {
                receiver->SetAtl(true);
                std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
                int on = 0, value = 0, recording = 0;
                // Only a definite "not recording" counts as failure. If the question gets no
                // answer, recording is left switched on and no message appears.
                if (receiver->QueryAtl2(on, value, recording) && recording == 0) {
                    receiver->SetAtl(false);
                    failed = true;
                }
            });
            if (failed)
                ui::MessageBoxById(IDS_ERROR_RECORDING_DEBUG_DATA);
        } else {
            // Sent even if recording was already off when the page opened.
            receiver->SetAtl(false);
        }
    }
    SaveCommandHistory(History());
    ui::PropertyPage::OnOK();
}

void CTroubleshootPage::OnCancel() {
    SaveCommandHistory(History());
    ui::PropertyPage::OnCancel();
}
