// The receiver switched from the configuration dialog's receiver page while the program runs: the
// position thread at 10 Hz and a second thread reading the position as the view's tick does, and
// a sheet cancelled after a switch.
#include "app/config/base_config_resources.h"
#include "app/config/gps_config_sheet.h"
#include "app/config/receiver_config_resources.h"
#include "app/frame/tests/configuration_fixture.h"
#include "app/receiver/tests/test_link.h"
#include "app/receiver/zeb_gps_com.h"
#include "platform/ui/buttons.h"
#include "platform/ui/combo_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using configuration_testing::Configuration;
using configuration_testing::ScriptCommand;
using Clock = std::chrono::steady_clock;

constexpr double kInternalLatitude = 46.0512345; // the receiver on COM2
constexpr double kExternalLatitude = 45.3;       // the one on COM6

// Chooses the internal receiver, or the external one on `port`, on the sheet's receiver page.
void ChooseReceiver(CGpsConfigSheet& sheet, bool external, int port) {
    CGpsReceiverPage& page = sheet.receiverPage;
    // The controls are worked on the page the sheet opens with; if another page is active, the
    // function returns here and chooses nothing.
    ASSERT_EQ(sheet.GetActivePage(), &page);
    page.ItemAs<ui::Button>(external ? IDC_RECEIVER_EXTERNAL : IDC_RECEIVER_INTERNAL)->Click();
    if (external) {
        page.ItemAs<ui::Button>(IDC_RECEIVER_SERIAL)->Click();
        // The number is passed as the list index: picking 6 connects COM6, as the connectedPort
        // checks confirm.
        page.ItemAs<ui::ComboBox>(IDC_RECEIVER_PORT)->PickByUser(port);
    }
}

// Tells which receiver a latitude came from: 46.0512345 gives 0, 45.3 gives 1, and anything more
// than 0.001 degrees (about 111 m) from both gives -1. The two lie some 0.75 degrees apart, so
// they can't be confused, and a position that mixes them would match neither.
int TrackOf(double latitude) {
    if (std::fabs(latitude - kInternalLatitude) < 1e-3)
        return 0;
    if (std::fabs(latitude - kExternalLatitude) < 1e-3)
        return 1;
    return -1;
}

TEST_F(Configuration, twenty_switches_on_the_receiver_page_while_another_thread_reads_the_position) {
    StartReceiverOn("COM2", kInternalLatitude, 14.5054321, 10.0);
    StartReceiverOn("COM6", kExternalLatitude, 13.9, 10.0);
    ui::MessageBoxRecorder boxes;
    CKVBApp app;
    ASSERT_TRUE(app.InitInstance());
    CKVBDoc* doc = app.GetDocument();
    ASSERT_TRUE(WaitForLatitude(*doc, kInternalLatitude));

    // Odd phases: a switch is under way; phase 2k + 2: switch k has returned, to track (k + 1) % 2
    // ... the track of switch k is 1 for even k (external), 0 for odd k.
    std::atomic<int> phase{0};
    std::atomic<bool> stop{false};
    struct Read {
        int phase;
        int track;
        Clock::time_point at;
    };
    // Guards reads while the reader thread appends and the test thread searches.
    std::mutex readsLock;
    std::vector<Read> reads;
    std::thread reader([&] {
        while (!stop.load()) {
            // The phase is loaded before the position, so a read tagged 2k + 1 or later was made
            // after switch k began.
            const int now = phase.load();
            double x, y, z;
            GpsPositionRecord record;
            // A moment without a fix, as may occur during a switch, leaves no entry and is not an
            // error.
            if (doc->GetCurrentFix(x, y, z, record)) {
                std::lock_guard lock(readsLock);
                reads.push_back({now, TrackOf(record.latitude), Clock::now()});
            }
            // At 10 Hz an epoch lasts 100 ms, so a 5 ms pause samples each one many times.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    // Tells whether a read tagged fromPhase or later came from the given receiver. It takes the
    // lock itself, so the caller must not hold it.
    auto seen = [&](int fromPhase, int track) {
        std::lock_guard lock(readsLock);
        return std::any_of(reads.begin(), reads.end(),
                           [&](const Read& r) { return r.phase >= fromPhase && r.track == track; });
    };

    constexpr int kSwitches = 20;
    std::vector<Clock::time_point> left(kSwitches);
    // A fatal failure inside a callback ends just that callback, so the loop asks for it before
    // starting another switch.
    for (int k = 0; k < kSwitches && !HasFatalFailure(); ++k) {
        SCOPED_TRACE(k);
        // Switch 0 goes to the external receiver on COM6, switch 1 back to the internal one on
        // COM2, and so on.
        const bool external = k % 2 == 0;
        ScriptCommand(
            app,
            [&](CConfigDlg& dialog) {
                dialog.PressButton(IDC_CONFIG_SETTINGS);
                // The press above returns once the sheet has closed, so this sees the port the
                // switch left behind.
                EXPECT_EQ(dialog.connectedPort, external ? L"COM6" : L"COM2");
                dialog.PressButton(ui::IdOk);
            },
            [&](CGpsConfigSheet& sheet) {
                // The factory has to be replaced before OK, since leaving the page is what builds
                // the driver. Its NMEA rate of 10 matches the simulated receivers' 10 Hz.
                sheet.receiverPage.makeDriver = [](bool) -> std::unique_ptr<GpsCom> {
                    auto driver = std::make_unique<ZebGpsCom>(test_link::FastTimings(2000));
                    driver->SetNmeaRate(10);
                    return driver;
                };
                ChooseReceiver(sheet, external, 6);
                // The odd phase is stored before the press. Stored later, a read of the new
                // receiver made during the press would be tagged 2k, counted under the previous
                // switch and reported as the wrong track. For k = 3 the phases are 7 and 8.
                phase.store(2 * k + 1);
                left[k] = Clock::now();
                sheet.PressButton(ui::IdOk); // leaving the receiver page switches
                phase.store(2 * k + 2);
                EXPECT_TRUE(sheet.IsEnded());
            });
        EXPECT_EQ(app.IsExternalGps, external);
        const int track = external ? 1 : 0;
        const auto deadline = Clock::now() + std::chrono::minutes(1);
        // Phase 2k + 1 is accepted because the new position may arrive before the press has
        // returned. The wait pumps events so that the program keeps running, and it makes sure
        // this switch has its first epoch before the next one begins.
        while (!seen(2 * k + 1, track) && Clock::now() < deadline)
            ui::ProcessEvents(20);
        ASSERT_TRUE(seen(2 * k + 1, track)) << "the new receiver's position never came";
    }
    stop.store(true);
    // With the reader joined, the loops below can walk reads without the lock.
    reader.join();
    EXPECT_TRUE(boxes.Calls().empty()) << boxes.LastText();

    // After the new receiver's first epoch every read is of its track, until the next switch.
    std::vector<double> delays;
    for (int k = 0; k < kSwitches; ++k) {
        const int track = k % 2 == 0 ? 1 : 0;
        bool arrived = false;
        for (const Read& r : reads) {
            // Reads were appended by one thread and so are in time order; those of switch k carry
            // phases 2k + 1 and 2k + 2, for example 7 and 8 for k = 3.
            if (r.phase < 2 * k + 1 || r.phase > 2 * k + 2)
                continue;
            // The first read of the new track marks the arrival and gives the delay since OK was
            // pressed. Reads of the old receiver before it are tolerated; after it, even a -1
            // fails.
            if (!arrived && r.track == track) {
                arrived = true;
                delays.push_back(std::chrono::duration<double, std::milli>(r.at - left[k]).count());
            } else if (arrived) {
                EXPECT_EQ(r.track, track) << "switch " << k << ": a read of the old receiver after the new one's epoch";
            }
        }
        EXPECT_TRUE(arrived) << k;
    }
    std::sort(delays.begin(), delays.end());
    // Indexing and back() need at least one delay. With 20 sorted delays the median printed is
    // element 10, the upper of the two middle ones.
    if (!delays.empty())
        std::printf("leaving the receiver page to the new receiver's first epoch: median %.0f ms, max %.0f ms (%zu)\n",
                    delays[delays.size() / 2], delays.back(), delays.size());
    Exit(app);
}

TEST_F(Configuration,
       a_sheet_cancelled_after_a_switch_leaves_the_new_receiver_and_the_command_reconnects_the_settings) {
    StartReceiverOn("COM2", kInternalLatitude, 14.5054321);
    StartReceiverOn("COM6", kExternalLatitude, 13.9);
    ui::MessageBoxRecorder boxes;
    CKVBApp app;
    ASSERT_TRUE(app.InitInstance());
    CKVBDoc* doc = app.GetDocument();
    ASSERT_TRUE(WaitForLatitude(*doc, kInternalLatitude));

    // Kept for comparing addresses; it is not dereferenced, as the driver may be gone once the
    // command has reconnected.
    const GpsCom* switchedTo = nullptr;
    ScriptCommand(
        app,
        [&](CConfigDlg& dialog) {
            dialog.PressButton(IDC_CONFIG_SETTINGS);
            // The sheet was cancelled, but the receiver it connected stays.
            EXPECT_EQ(dialog.connectedPort, L"COM6");
            EXPECT_FALSE(dialog.settings.IsExternalGps);
            // Taken after the sheet has closed but before the dialog is cancelled, while the
            // external receiver is still the document's.
            switchedTo = doc->Receiver();
            EXPECT_TRUE(WaitForLatitude(*doc, kExternalLatitude));
            dialog.PressButton(ui::IdCancel);
        },
        [&](CGpsConfigSheet& sheet) {
            ChooseReceiver(sheet, true, 6);
            // Leaving the receiver page makes the switch, so the Cancel that follows comes too
            // late to undo it and discards just the settings.
            ASSERT_TRUE(sheet.SetActivePage(1));
            sheet.PressButton(ui::IdCancel);
        });
    // The settings still name the internal receiver, so the command has to replace the driver that
    // the sheet connected; the checks below look for a different, open driver and the COM2
    // latitude.
    EXPECT_FALSE(app.IsExternalGps);
    EXPECT_NE(doc->Receiver(), switchedTo) << "the settings' receiver is connected again";
    EXPECT_TRUE(doc->Receiver()->IsOpen());
    EXPECT_TRUE(WaitForLatitude(*doc, kInternalLatitude));
    EXPECT_TRUE(boxes.Calls().empty()) << boxes.LastText();
    Exit(app);
}

} // namespace
