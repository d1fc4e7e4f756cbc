/*
 * Runs the compass user calibration on a simulated sensor board, with no user and no real timer.
 * Run opens the dialog through the same function as the program, while scoped hooks press its
 * buttons, feed it timer ticks and answer its message boxes. The tests then look at the texts
 * asked, the number of ticks, the stored calibration file and whether the heading thread runs
 * again. The simulated unit turns by itself as the compass is read, and a test changes its script
 * to turn it over or hold it still.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <thread>

#include "app/devices/e_compass_page.h"
#include "app/devices/e_compass_resources.h"
#include "app/devices/tests/sensor_fixture.h"
#include "app/devices/user_calibration_dlg.h"
#include "platform/time/tick_count.h"
#include "platform/ui/message_beep.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/resources.h"

namespace {

using simsensors::SensorScript;

// Takes the shorter way round the circle: 359 and 1 differ by 358, which becomes 2.
double AngleError(double a, double b) {
    double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

// The first pass takes every third sector and the second every other one, both leaving out sector
// 18. From pass 2 on all 20 are taken, and pass 6 shows that it stays so.
TEST(CUserCalibrationDlg, sectors_taken_by_pass) {
    struct Row {
        int pass;
        std::vector<int> taken;
    };
    const Row rows[] = {{0, {0, 3, 6, 9, 12, 15}},
                        {1, {0, 2, 4, 6, 8, 10, 12, 14, 16}},
                        {2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
                        {6, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}}};
    for (const Row& r : rows) {
        std::vector<int> taken;
        for (int s = 0; s < 20; ++s)
            if (CUserCalibrationDlg::SectorTaken(s, r.pass, 20))
                taken.push_back(s);
        EXPECT_EQ(taken, r.taken) << r.pass;
    }
}

// The dialog on the simulated board, its timer driven by the test and its questions answered by a
// script; the simulator turns 18 degrees per compass read, with the arrow.
class UserCalibrationTest : public SensorBoardTest {
protected:
    // The tests recognise questions by comparing their text with strings from the program's
    // resources, so these must be in place before a dialog opens.
    void SetUp() override {
        SensorBoardTest::SetUp();
        ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv"));
    }
    // The compass is stopped first, so that its heading thread is not left running while the base
    // fixture is torn down.
    void TearDown() override {
        compass_.Stop();
        SensorBoardTest::TearDown();
    }
    // A step of 18 degrees makes a full turn in 20 reads, one for each of the 20 sectors. The
    // offsets and scales are the truth that the calibration has to find again.
    static SensorScript Turning() {
        SensorScript s;
        s.hardIron[0] = 300;
        s.hardIron[1] = -200;
        s.hardIron[2] = 50;
        s.scale[0] = 1000;
        s.scale[1] = 1150;
        s.setResetOffset[0] = 40;
        s.setResetOffset[1] = -30;
        s.setResetOffset[2] = 12;
        s.headingStepPerRead = -18;
        s.noise = 2;
        s.seed = 37;
        return s;
    }
    // Runs the dialog: Start, then ticks until it ends (at most maxTicks). `answer` answers the
    // message boxes by string; every text asked is kept.
    int Run(int maxTicks, std::function<int(const std::wstring&)> answer, const std::string& shots = {}) {
        int ticks = 0;
        ui::ScopedBeepHook beeps([this](unsigned) { ++beeps_; });
        ui::ScopedMessageBoxHook boxes([&](const ui::MessageBoxCall& call) {
            asked_.push_back(call.text);
            return answer(call.text);
        });
        // Takes the place of the user while the dialog is open. The hooks are local objects, so
        // they stay in force until the calibration function below has returned.
        ui::ScopedModalHook modal([&](ui::Dialog& d) {
            // A cast to a reference throws if another kind of dialog opens, so the test cannot go
            // on with the wrong one.
            auto& dialog = dynamic_cast<CUserCalibrationDlg&>(d);
            // A dialog that has already ended has no use for Start.
            if (dialog.IsEnded())
                return;
            if (!shots.empty()) {
                ui::ProcessEvents();
                dialog.GrabToPng(shots + "_before_start.png");
            }
            dialog.PressButton(IDC_CALIBRATION_START);
            // maxTicks bounds the loop, so a calibration that never finishes still comes back to
            // the test.
            while (!dialog.IsEnded() && ticks < maxTicks) {
                dialog.OnTimer(CUserCalibrationDlg::kTimerId);
                ++ticks;
                // With 240 ticks a pass, tick 400 lies in the second pass.
                if (!shots.empty() && ticks == 400) {
                    ui::ProcessEvents();
                    dialog.GrabToPng(shots + "_during_pass.png");
                }
            }
            ticksRun_ = ticks;
            // Out of ticks: cancelling ends the dialog, and the caller sees IdCancel instead of
            // IdOk.
            if (!dialog.IsEnded())
                dialog.PressButton(ui::IdCancel);
        });
        return RunCompassUserCalibration(compass_);
    }
    // Compares whole texts, so it finds only questions shown exactly as the resource holds them.
    bool Asked(int id) const {
        const std::wstring text = ui::LoadString(id);
        for (const std::wstring& t : asked_)
            if (t == text)
                return true;
        return false;
    }
    // Plays the user who turns the unit over when asked: the simulator goes face down and stops
    // turning before the box is answered. The repeat question gets No, so a failed attempt ends
    // instead of starting again.
    int FaceDownAnswer(const std::wstring& text) {
        if (text == ui::LoadString(IDS_ECOMPASS_FACE_DOWN))
            sim_->Change([](SensorScript& s) {
                s.faceDown = true;
                s.headingStepPerRead = 0;
            });
        return text == ui::LoadString(IDS_ECOMPASS_REPEAT) ? ui::IdNo : ui::IdOk;
    }

    ECompass compass_;
    std::vector<std::wstring> asked_;
    int beeps_ = 0;
    int ticksRun_ = 0;
};

// Follows a good calibration all the way: the questions, the stored file, the values in it, and
// then the headings measured with it.
TEST_F(UserCalibrationTest, calibrates_on_the_turning_simulator_and_then_follows_its_heading) {
    const SensorScript truth = Turning();
    Serve(truth);
    devclock::ScopedManualTicks ticks;
    const std::string shots = std::string(VELTRA_BINARY_ROOT) + "/user_calibration";
    EXPECT_EQ(Run(
                  5000, [this](const std::wstring& t) { return FaceDownAnswer(t); }, shots),
              ui::IdOk);
    // The unit turns during the set/reset refresh too, so its offsets are the board's, not the truth.
    ASSERT_NE(compass_.GetCompassChannel(), nullptr);
    // Copied here, as the values in use right after the dialog, to compare with the stored file
    // below.
    int boardOffsets[3];
    for (int i = 0; i < 3; ++i)
        boardOffsets[i] = compass_.GetCompassChannel()->setResetOffset[i];
    EXPECT_TRUE(Asked(IDS_ECOMPASS_FACE_DOWN));
    ASSERT_TRUE(Asked(IDS_ECOMPASS_SUCCESS));
    EXPECT_FALSE(Asked(IDS_ECOMPASS_FAILURE));
    EXPECT_EQ(beeps_, 1);
    EXPECT_LE(ticksRun_, 3 * 240 + 1); // three turns cover every sector
    ASSERT_TRUE(std::filesystem::exists(root_ + "/SensorUserCalib.bin"));

    // A fresh object reads the file, so the checks see what was stored and not what the compass
    // holds in memory.
    C_SensorCalibBase saved;
    ASSERT_EQ(saved.LoadCalibration(L"SensorUserCalib.bin"), 1);
    for (int i = 0; i < 3; ++i) {
        // The full swing of an axis is its scale times the field along it: the vertical field for
        // axis 2, the horizontal one for the others.
        const double range = truth.scale[i] * (i == 2 ? truth.fieldVertical : truth.fieldHorizontal);
        // Both offsets shift the centre of the readings: 40 + 300 = 340 for axis 0, -30 - 200 =
        // -230 for axis 1. The result may be off by one percent of the range.
        const double zero = truth.setResetOffset[i] + truth.hardIron[i];
        EXPECT_NEAR(saved.compass->range[i], range, 0.01 * range) << i;
        EXPECT_NEAR(saved.compass->zeroOff[i], zero, 0.01 * range) << i;
        EXPECT_EQ(saved.compass->refrOff[i], boardOffsets[i]) << i;
    }
    EXPECT_EQ(saved.compass->drift[2], 2147483647.0); // the temperature is never read

    // Afterwards the heading thread runs again and follows the true heading over a turn.
    ASSERT_TRUE(compass_.IsRunning());
    EXPECT_EQ(compass_.IsCalibrationLoaded(), 1);
    sim_->Change([](SensorScript& s) {
        s.faceDown = false;
        s.headingStepPerRead = 0;
    });
    double worst = 0.0;
    // 24 steps of 15 degrees go once round the circle; the largest error counts.
    for (int step = 0; step < 24; ++step) {
        const double heading = step * 15.0;
        sim_->Change([heading](SensorScript& s) { s.heading = heading; });
        // The heading is compared only after 40 more reads, so that the thread has worked with the
        // new direction.
        const int until = sim_->CompassReads() + 40;
        // The cap of 20000 sleeps, at least 4 seconds in all, keeps a stopped thread from blocking
        // the test.
        for (int i = 0; i < 20000 && sim_->CompassReads() < until; ++i)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        worst = std::max(worst, AngleError(compass_.GetHeading(), heading));
    }
    std::printf("heading error over a turn after the user calibration: %.2f degrees\n", worst);
    EXPECT_LT(worst, 2.0);
}

// Without the turn the attempt fails after the repeat question. No file may be written, and the
// compass must run on with its default calibration, whose range is 0.
TEST_F(UserCalibrationTest, a_unit_not_turned_over_fails_and_keeps_the_stored_calibration) {
    Serve(Turning());
    devclock::ScopedManualTicks ticks;
    // Never face down: the repeat question is answered No.
    EXPECT_EQ(
        Run(5000, [](const std::wstring& t) { return t == ui::LoadString(IDS_ECOMPASS_REPEAT) ? ui::IdNo : ui::IdOk; }),
        ui::IdOk);
    EXPECT_TRUE(Asked(IDS_ECOMPASS_REPEAT));
    EXPECT_TRUE(Asked(IDS_ECOMPASS_FAILURE));
    EXPECT_FALSE(Asked(IDS_ECOMPASS_SUCCESS));
    EXPECT_FALSE(std::filesystem::exists(root_ + "/SensorUserCalib.bin"));
    ASSERT_TRUE(compass_.IsRunning());
    EXPECT_EQ(compass_.IsCalibrationLoaded(), 0);
    EXPECT_EQ(compass_.GetCompassChannel()->range[0], 0.0); // the default calibration again
}

// With no turning and no noise no samples are gathered, so the passes run until the limit of 7.
// The question then comes on the next tick: 7 * 240 + 1 = 1681. No ends the attempt, and the
// dialog still closes with IdOk.
TEST_F(UserCalibrationTest, a_unit_that_does_not_move_gives_no_samples_and_asks_after_seven_passes) {
    SensorScript still = Turning();
    still.headingStepPerRead = 0;
    still.noise = 0;
    Serve(still);
    devclock::ScopedManualTicks ticks;
    EXPECT_EQ(Run(20000, [](const std::wstring&) { return ui::IdNo; }), ui::IdOk);
    EXPECT_EQ(CUserCalibrationDlg::PassCounter(), 7);
    EXPECT_EQ(ticksRun_, 7 * 240 + 1);
    EXPECT_TRUE(Asked(IDS_ECOMPASS_STEPS_LIMIT));
    EXPECT_TRUE(Asked(IDS_ECOMPASS_FAILURE));
    EXPECT_FALSE(Asked(IDS_ECOMPASS_FACE_DOWN));
}

// No board is served here, so the dialog gives one message and comes back as cancelled without
// waiting for input.
TEST_F(UserCalibrationTest, without_a_board_the_dialog_says_so_and_closes) {
    ui::MessageBoxRecorder recorder;
    EXPECT_EQ(RunCompassUserCalibration(compass_), ui::IdCancel);
    ASSERT_EQ(recorder.Calls().size(), 1u);
    EXPECT_EQ(recorder.Calls()[0].text, L"Cannot initialize E-Compass!");
}

// The recorder answers No to the first box, the offer to calibrate. The second box then reports
// the refusal, and the option is set back to 0 through the caller's variable.
TEST_F(UserCalibrationTest, options_step_without_calibration_offers_it_then_gives_up) {
    Serve(Turning());
    devclock::ScopedManualTicks ticks;
    int use = 1;
    {
        ui::MessageBoxRecorder recorder(ui::IdNo);
        ApplyECompassOption(compass_, use, nullptr);
        ASSERT_EQ(recorder.Calls().size(), 2u);
        EXPECT_EQ(recorder.Calls()[1].text, L"Cannot use e-compass.");
    }
    EXPECT_EQ(use, 0);
    EXPECT_FALSE(compass_.IsRunning());
}

// 50 ticks stop well inside the first pass of 240, so the cancel meets a calibration under way.
TEST_F(UserCalibrationTest, cancel_restores_and_restarts_the_heading_thread) {
    Serve(Turning());
    devclock::ScopedManualTicks ticks;
    ui::ScopedModalHook modal([](ui::Dialog& d) {
        d.PressButton(IDC_CALIBRATION_START);
        for (int i = 0; i < 50; ++i)
            static_cast<CUserCalibrationDlg&>(d).OnTimer(CUserCalibrationDlg::kTimerId);
        d.PressButton(ui::IdCancel);
    });
    EXPECT_EQ(RunCompassUserCalibration(compass_), ui::IdCancel);
    EXPECT_TRUE(compass_.IsRunning());
    EXPECT_EQ(compass_.StartThread(), 1); // the thread runs again: no new one is made
}

TEST_F(UserCalibrationTest, page_exchanges_its_check_box) {
    Serve(Turning());
    CECompassPage page(compass_);
    page.useECompass = 1;
    ui::PropertySheet sheet(L"Options");
    sheet.AddPage(page);
    // The hook receives the sheet, not the page, so the check box is pressed through page and OK
    // through d. The box starts checked from useECompass = 1, and one press clears it.
    ui::ScopedModalHook modal([&page](ui::Dialog& d) {
        ASSERT_NE(page.Item(IDC_ECOMPASS_USE), nullptr);
        EXPECT_NE(page.Item(IDC_ECOMPASS_CALIBRATE), nullptr);
        page.PressButton(IDC_ECOMPASS_USE); // the user clears it
        d.PressButton(ui::IdOk);
    });
    EXPECT_EQ(sheet.DoModal(), ui::IdOk);
    EXPECT_EQ(page.useECompass, 0);
}

} // namespace
