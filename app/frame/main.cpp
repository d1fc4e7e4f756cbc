// rudizodiv: the program. Fixes the device root (--device-root=DIR, else VELTRA_DEVICE_ROOT, else
// the per-user default), starts the transformation library on it with the program's device path,
// routes the coordinate libraries' messages to message boxes and runs the application object.
//
// For runs without a user (the headless ./run.sh): --quit-after=SECONDS leaves through the Exit
// command after that time, answering every message box with its default button and leaving every
// form of the start-up (their texts go to standard error), and --screenshot=FILE.png grabs the main
// window just before.
#include "app/frame/kvb_app.h"
#include "app/frame/library_messages.h"
#include "app/frame/resource_ids.h"
#include "app/frame/timed_run.h"
#include "coordinates/objects/tulm_library.h"
#include "coordinates/transform/engine/library_state.h"
#include "platform/files/device_folders.h"
#include "platform/files/device_root.h"
#include "platform/text/code_page.h"
#include "platform/ui/application.h"
#include "platform/ui/resources.h"

#include <cstdio>
#include <optional>
#include <string>

CKVBApp theApp;

int main(int argc, char** argv) {
    std::string root;
    bool unattended = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--device-root=", 0) == 0)
            root = arg.substr(14);
        else if (arg.rfind("--quit-after=", 0) == 0)
            unattended = true;
    }
    if (root.empty())
        root = files::DefaultDeviceRoot();
    if (!files::SetDeviceRoot(root)) {
        std::fprintf(stderr, "rudizodiv: cannot use the device root %s\n", root.c_str());
        // An unattended run (--quit-after) has no one to press OK: the box answers itself.
        std::optional<ui::ScopedMessageBoxHook> answer;
        if (unattended)
            answer.emplace(UnattendedMessageBoxAnswer());
        ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv"));
        const std::wstring folder = text::AnsiToWide(root);
        ui::ShowStartFailure(argc, argv, ui::FormatMessageText(ui::LoadString(IDS_DEVICE_ROOT_UNUSABLE), {folder}),
                             L"Veltra Field");
        return 1;
    }
    KRAVStartLibrary(files::DeviceRoot().c_str(), files::ProgramFile().c_str());
    SetUiThread();
    SetTULMMessageSink(ShowLibraryMessage);
    ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv"));
    theApp.SetSingleInstanceRoot(files::DeviceRoot(), "rudizodiv");
    TimedRun timed(theApp, argc, argv);
    const int code = theApp.Run(argc, argv);
    SetTULMMessageSink(nullptr);
    return code;
}
