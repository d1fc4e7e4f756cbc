// The Configuration command's fixture: a fresh device root with simulated receivers on
// pseudo-terminals linked as the device's ports, and the command run under a modal hook.
#pragma once

#include "app/config/config_dlg.h"
#include "app/config/gps_config_sheet.h"
#include "app/frame/kvb_app.h"
#include "app/frame/kvb_doc.h"
#include "app/frame/tests/simulated_program_fixture.h"
#include "app/frame/tests/logging_fixture.h"
#include "coordinates/transform/engine/library_state.h"
#include "platform/files/device_folders.h"
#include "platform/ui/dialog.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"
#include "tools/simreceiver/sim_receiver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

namespace configuration_testing {

// Runs the Configuration command: `onDialog` acts on the configuration dialog (it may press
// "Settings...", whose sheet goes to `onSheet`) and answers it.
inline void ScriptCommand(CKVBApp& app, const std::function<void(CConfigDlg&)>& onDialog,
                          const std::function<void(CGpsConfigSheet&)>& onSheet) {
    int dialogs = 0;
    ui::ScopedModalHook hook([&](ui::Dialog& dialog) {
        if (auto* config = dynamic_cast<CConfigDlg*>(&dialog)) {
            ++dialogs;
            onDialog(*config);
        } else if (auto* sheet = dynamic_cast<CGpsConfigSheet*>(&dialog)) {
            onSheet(*sheet);
        }
        if (!dialog.IsEnded())
            dialog.PressButton(ui::IdCancel);
    });
    app.OnConfiguration();
    EXPECT_EQ(dialogs, 1);
}

class Configuration : public frame_testing::SimulatedProgram {
protected:
    using SimulatedProgram::StartReceiverOn;

    void StartReceiverOn(const std::string& port, double latitude, double longitude, double rate = 1.0) {
        simreceiver::SimConfig config;
        config.rate = rate;
        config.track.latitude = latitude;
        config.track.longitude = longitude;
        StartReceiverOn(port, config);
    }

    // Runs the command with the dialog edited by `edit` and answered `answer`.
    static void RunCommand(CKVBApp& app, const std::function<void(CConfigDlg&)>& edit, int answer = ui::IdOk) {
        int shown = 0;
        ui::ScopedModalHook hook([&](ui::Dialog& dialog) {
            auto* config = dynamic_cast<CConfigDlg*>(&dialog);
            ASSERT_NE(config, nullptr) << "only the configuration dialog opens";
            ++shown;
            if (edit)
                edit(*config);
            dialog.PressButton(answer);
        });
        app.OnConfiguration();
        EXPECT_EQ(shown, 1);
    }

    // Turns the event loop (the view's tick among it) until the published latitude is near
    // `latitude`; false when it never gets there.
    static bool WaitForLatitude(CKVBDoc& doc, double latitude) {
        for (int i = 0; i < 150; ++i) {
            ui::ProcessEvents(100);
            double x, y, z;
            GpsPositionRecord record;
            if (doc.GetCurrentFix(x, y, z, record) && std::fabs(record.latitude - latitude) < 1e-3)
                return true;
        }
        return false;
    }

    static void Exit(CKVBApp& app) {
        app.OnExit();
        for (int i = 0; i < 20 && app.GetMainWindow() != nullptr; ++i)
            ui::ProcessEvents(10);
        app.ExitInstance();
    }

    // The tick's status alerts (a loss of lock once a receiver went) are answered whenever they come.
    ui::MessageBoxRecorder alerts_;
};

} // namespace configuration_testing
