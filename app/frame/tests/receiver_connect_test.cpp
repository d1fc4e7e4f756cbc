// Start-up's connect to the receiver over a line that damages what it carries, and Exit while the
// receiver is still connecting.
#include "app/frame/kvb_app.h"
#include "app/frame/kvb_doc.h"
#include "app/frame/kvb_view.h"
#include "app/frame/tests/simulated_program_fixture.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/wait_form.h"
#include "platform/ui/window.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

namespace {

class ReceiverConnect : public frame_testing::SimulatedProgram {
protected:
    // The simulated receiver on the internal port COM2.
    void StartReceiver(const simreceiver::SimFaults& faults, int baudRate = 57600) {
        simreceiver::SimConfig config;
        config.faults = faults;
        config.baudRate = baudRate;
        StartReceiverOn("COM2", config);
    }

    long PortQueries() {
        const auto sent = Sim().ReceivedCommands();
        return std::count(sent.begin(), sent.end(), "$PZEBQ,PRT");
    }

    static void WaitForClose(CKVBApp& app) {
        for (int i = 0; i < 600 && app.GetMainWindow() != nullptr; ++i)
            ui::ProcessEvents(50);
    }
};

// One sentence in five damaged, or cut, or behind a burst of garbage: replies get lost, and the
// receiver is connected all the same, its positions coming through.
TEST_F(ReceiverConnect, a_noisy_line_connects_and_positions_come_through) {
    const struct {
        const char* name;
        simreceiver::SimFaults faults;
    } cases[] = {
        {"wrong checksums", {.badChecksumEvery = 5}},
        {"cut sentences", {.truncateEvery = 5}},
        {"garbage bytes", {.garbageEvery = 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FirstNewDocument = 1; // start-up's empty job, without the new-job form
        StartReceiver(c.faults);
        ui::MessageBoxRecorder boxes;
        CKVBApp app;
        ASSERT_TRUE(app.InitInstance());
        for (const auto& call : boxes.Calls())
            ADD_FAILURE() << "told: " << std::string(call.text.begin(), call.text.end());
        EXPECT_EQ(app.ReceiverConnected, 1);
        auto* view = dynamic_cast<CKVBView*>(app.GetMainWindow()->GetActiveView());
        ASSERT_NE(view, nullptr);
        for (int i = 0; i < 200 && !view->PositionValid(); ++i)
            ui::ProcessEvents(100);
        EXPECT_TRUE(view->PositionValid());
        app.OnExit();
        WaitForClose(app);
        EXPECT_EQ(app.GetMainWindow(), nullptr);
        app.ExitInstance();
        Sim().Stop();
        sims_.pop_back();
        std::filesystem::remove(Host("Devices/COM2"));
    }
}

// A receiver that says nothing takes a minute to give up on, probing six line speeds; told to end
// during the first probe, the program ends the connect and leaves through the Exit command without
// "Cannot connect GPS".
TEST_F(ReceiverConnect, a_termination_signal_while_connecting_ends_the_connect) {
    StartReceiver({.silent = true}, 38400); // the last speed probed: it hears only that probe
    ui::MessageBoxRecorder boxes;
    CKVBApp app;
    QTimer signal;
    QObject::connect(&signal, &QTimer::timeout, [&] {
        if (ui::WaitFormRunning()) {
            signal.stop();
            std::raise(SIGTERM);
        }
    });
    signal.start(20);
    ASSERT_TRUE(app.InitInstance());
    WaitForClose(app);
    ASSERT_EQ(app.GetMainWindow(), nullptr) << "the Exit command closed the frame";
    app.ExitInstance();
    EXPECT_FALSE(signal.isActive()) << "the signal came while the receiver connected";
    EXPECT_EQ(PortQueries(), 0) << "the probing stopped before the receiver's speed";
    for (const auto& call : boxes.Calls())
        ADD_FAILURE() << "told: " << std::string(call.text.begin(), call.text.end());
    EXPECT_EQ(app.ReceiverConnected, 0);
}

} // namespace
