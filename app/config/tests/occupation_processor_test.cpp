// The occupation countdowns over the running position thread: the simulated receiver streams its
// track over a pseudo-terminal at 1 and 5 epochs a second, the thread counts the averaging down,
// and the forms run for real on their one-second timers, reading and clearing the counter while
// the thread changes it.
#include "app/config/averaging_dlg.h"
#include "app/forms/survey_logging_dlg.h"
#include "app/receiver/position/gps_process.h"
#include "app/receiver/position/job_coord_system.h"
#include "app/receiver/position/log_state.h"
#include "app/receiver/position/tests/device_root_fixture.h"
#include "app/receiver/zeb_gps_com.h"
#include "coordinates/transform/engine/library_state.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/resources.h"
#include "tools/simreceiver/sim_receiver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

namespace {

class ProgramResources : public ::testing::Environment {
    void SetUp() override { ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv")); }
};
const auto* const kResources = ::testing::AddGlobalTestEnvironment(new ProgramResources);

// The processor's averaging as the forms see it, with the last count a form was given.
class HandlerCounters : public AveragingCounters {
public:
    explicit HandlerCounters(GPSProcess::ThreadHandler& handler) : handler_(handler) {}
    int EpochsLeft() override { return lastShown = handler_.AveragingEpochsLeft(); }
    int lastShown = -1;
    int EpochsPerSecond() override { return handler_.EpochsPerSecond(); }
    void ClearEpochs() override { handler_.ClearAveraging(); }

private:
    GPSProcess::ThreadHandler& handler_;
};

class NoFix : public LocalPositionSource {
public:
    bool IsPositionValid() override { return false; }
    bool GetCurrentFix(double&, double&, double&, GpsPositionRecord&) override { return false; }
    bool IsGeographic() override { return true; }
    double MetresToLinearUnit(double m) override { return m; }
    double MetresToDistUnits(double m) override { return m; }
    std::wstring FormatGeoAngle(double, wchar_t, wchar_t) override { return L""; }
    std::wstring FormatDirectedDistance(double, wchar_t, wchar_t) override { return L""; }
    std::wstring ShortUnitLabel() override { return L"m"; }
};

// Runs the form on its own timer, unpainted, until it ends (at most `seconds`).
void RunHidden(ui::Dialog& dialog, int seconds, const std::function<void()>& meanwhile = {}) {
    ui::ScopedModalHook hook([&](ui::Dialog&) {
        dialog.Hide();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!dialog.IsEnded() && std::chrono::steady_clock::now() < end) {
            ui::ProcessEvents(50);
            if (meanwhile)
                meanwhile();
        }
    });
    dialog.DoModal();
}

class OccupationOnProcessor : public DeviceRootTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        DeviceRootTest::SetUp();
        simreceiver::SimConfig config;
        config.rate = GetParam();
        sim_ = std::make_unique<simreceiver::SimReceiver>(config);
        std::string error;
        ASSERT_TRUE(sim_->Start(error)) << error;
        std::filesystem::create_directories(root_ + "/Devices");
        std::filesystem::create_symlink(sim_->SlavePath(), root_ + "/Devices/COM4");
        KRAVStartLibrary(root_.c_str(), files::kProgramFile);
        ZebGpsCom::Timings timings;
        timings.readTimeoutMs = 50;
        timings.replyWaitMs = 1000;
        timings.startWaitMs = 2000;
        driver_ = std::make_unique<ZebGpsCom>(timings);
        driver_->SetNmeaRate(GetParam());
        ASSERT_TRUE(job_.SetWkt(GetWgs84Wkt(), false));
        process_ = std::make_unique<GPSProcess>(nullptr, &job_, logStates_, nullptr, nullptr, nullptr, nullptr);
        process_->Handler().SetReceiver(driver_.get());
        ASSERT_TRUE(driver_->Open(L"COM4:"));
        process_->Start();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!process_->Handler().positionValid.load() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(process_->Handler().positionValid.load());
    }
    void TearDown() override {
        if (process_)
            process_->Stop();
        if (driver_)
            driver_->Close();
        process_.reset();
        driver_.reset();
        if (sim_)
            sim_->Stop();
        DeviceRootTest::TearDown();
    }

    JobCoordSystem job_;
    LogState logStates_[GPSProcess::kLoggingSlots];
    std::unique_ptr<simreceiver::SimReceiver> sim_;
    std::unique_ptr<ZebGpsCom> driver_;
    std::unique_ptr<GPSProcess> process_;
};

TEST_P(OccupationOnProcessor, five_second_averaging_counts_down_to_ok) {
    GPSProcess::ThreadHandler& handler = process_->Handler();
    ASSERT_EQ(handler.EpochsPerSecond(), GetParam());
    HandlerCounters counters(handler);
    handler.StartAveraging(5);
    EXPECT_EQ(handler.AveragingEpochsLeft(), 5 * GetParam());
    CSurveyLoggingDlg dialog(counters);
    dialog.totalSeconds = 5;
    const std::uint64_t epochsBefore = sim_->EpochCount();
    RunHidden(dialog, 120);
    EXPECT_EQ(dialog.Result(), ui::IdOk);
    EXPECT_EQ(dialog.remaining, 0);
    // Not before the epochs were collected: the form ended on the thread's count of none left,
    // and the receiver had sent them all.
    EXPECT_EQ(counters.lastShown, 0);
    EXPECT_EQ(handler.AveragingEpochsLeft(), 0);
    EXPECT_GE(sim_->EpochCount() - epochsBefore, static_cast<std::uint64_t>(5 * GetParam()));
}

TEST_P(OccupationOnProcessor, stop_clears_the_count_the_thread_is_counting) {
    GPSProcess::ThreadHandler& handler = process_->Handler();
    HandlerCounters counters(handler);
    NoFix fix;
    handler.StartAveraging(30);
    CAveragingDlg dialog(counters, fix, {});
    dialog.totalSeconds = 30;
    ui::ScopedMessageBoxHook yes([](const ui::MessageBoxCall&) { return static_cast<int>(ui::IdYes); });
    int shownAtStop = 0;
    RunHidden(dialog, 120, [&] {
        // "Stop" once the form's own ticks have counted two seconds down.
        if (shownAtStop == 0 && dialog.remaining <= 28) {
            shownAtStop = dialog.remaining;
            dialog.SoftKeys()->Press(ui::SoftKey::Right);
        }
    });
    EXPECT_EQ(dialog.Result(), ui::IdOk);
    EXPECT_GT(shownAtStop, 20);
    EXPECT_LT(shownAtStop, 30);
    // The thread goes on with its epochs; the cleared count stays at 0, never below.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(handler.AveragingEpochsLeft(), 0);
}

INSTANTIATE_TEST_SUITE_P(Rates, OccupationOnProcessor, ::testing::Values(1, 5));

} // namespace
