// The program's start-up and exit as a whole: against the simulated receiver on the internal port,
// without a receiver, on a handheld without an internal receiver; and grabs of the main window and
// the About box.
#include "app/frame/about_dlg.h"
#include "app/frame/configure_receiver.h"
#include "app/frame/kvb_app.h"
#include "app/frame/kvb_doc.h"
#include "app/frame/kvb_view.h"
#include "app/frame/library_messages.h"
#include "app/frame/settings_store.h"
#include "app/frame/tests/simulated_program_fixture.h"
#include "app/frame/timed_run.h"
#include "app/frame/ui_utils.h"
#include "app/receiver/zeb_gps_com.h"
#include "app/storage/csv/csv_token.h"
#include "app/storage/shape/survey_shape_file.h"
#include "coordinates/transform/engine/library_state.h"
#include "platform/files/device_folders.h"
#include "platform/files/file_ops.h"
#include "platform/ui/dialog.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"
#include "tools/simreceiver/sim_receiver.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace {

class Startup : public frame_testing::SimulatedProgram {
protected:
    void StartReceiverOn(const std::string& port, const simreceiver::SimFaults& faults = {}) {
        simreceiver::SimConfig config;
        config.faults = faults;
        config.track.speed = 1.5;
        config.track.heading = 60;
        SimulatedProgram::StartReceiverOn(port, config);
    }

    // The Exit command, the framework's close of the frame, and ExitInstance.
    static void Exit(CKVBApp& app) {
        app.OnExit();
        for (int i = 0; i < 20 && app.GetMainWindow() != nullptr; ++i)
            ui::ProcessEvents(10);
        EXPECT_EQ(app.GetMainWindow(), nullptr);
        app.ExitInstance();
    }

    static AppSettings Saved() {
        registry::UnloadHives();
        AppSettings saved;
        ReadSettings(registry::Profile(registry::kCurrentUser, L"Brenlow", L"Veltra Field"), saved);
        return saved;
    }

    static std::vector<std::wstring> Texts(const ui::MessageBoxRecorder& r) {
        std::vector<std::wstring> texts;
        for (const auto& call : r.Calls())
            texts.push_back(call.text);
        return texts;
    }
};

TEST_F(Startup, connects_the_internal_receiver_and_saves_the_settings_at_exit) {
    StartReceiverOn("COM2");
    ui::MessageBoxRecorder boxes;
    CKVBApp app;
    ASSERT_TRUE(app.InitInstance());
    CKVBDoc* doc = app.GetDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(app.DeviceClass, 2);
    EXPECT_EQ(app.ReceiverConnected, 1);
    ASSERT_NE(doc->Receiver(), nullptr);
    EXPECT_TRUE(doc->Receiver()->IsOpen());
    EXPECT_EQ(doc->Receiver()->GetNmeaRate(), 2);
    EXPECT_TRUE(doc->Process().IsRunning());
    EXPECT_EQ(Texts(boxes), std::vector<std::wstring>{});

    // The view's tick brings the live position.
    auto* view = dynamic_cast<CKVBView*>(app.GetMainWindow()->GetActiveView());
    ASSERT_NE(view, nullptr);
    for (int i = 0; i < 100 && !view->PositionValid(); ++i)
        ui::ProcessEvents(100);
    ASSERT_TRUE(view->PositionValid());
    EXPECT_NEAR(view->Fix().latitude, 46.0512, 0.01);
    EXPECT_EQ(view->Fix().fixStatus, 5);

    // The configuration went out: the antenna height of the rover among the commands.
    bool antennaSent = false;
    for (const std::string& c : Sim().ReceivedCommands())
        antennaSent |= c.rfind("$PZEBS,ANH,", 0) == 0;
    EXPECT_TRUE(antennaSent);

    app.MaxPDOP = 9;
    app.NtripPassword = L"caster password";
    app.BaseAntennaVerticalOffset = -0.02;
    Exit(app);
    EXPECT_EQ(Texts(boxes), std::vector<std::wstring>{});

    const AppSettings saved = Saved();
    EXPECT_EQ(saved.MaxPDOP, 9);
    EXPECT_EQ(saved.NtripPassword, L"caster password");
    EXPECT_EQ(saved.BaseAntennaVerticalOffset, -0.02);
    EXPECT_EQ(saved.AntennaName, app.AntennaName);
    EXPECT_EQ(HiveText().find("caster password"), std::string::npos);
}

TEST_F(Startup, without_a_receiver_says_so_and_runs_on) {
    ui::MessageBoxRecorder boxes;
    CKVBApp app;
    ASSERT_TRUE(app.InitInstance());
    CKVBDoc* doc = app.GetDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Texts(boxes), std::vector<std::wstring>{L"Cannot connect GPS"});
    EXPECT_EQ(app.ReceiverConnected, 0);
    ASSERT_NE(doc->Receiver(), nullptr); // the driver exists but is not open
    EXPECT_FALSE(doc->Receiver()->IsOpen());
    EXPECT_FALSE(doc->Process().IsRunning());
    // The main window listens for the broadcasts of the other programs on the device.
    EXPECT_TRUE(std::filesystem::exists(Host("Windows/Broadcast/" + std::to_string(getpid()))));

    // The status panel says there is no fix instead of staying blank: dark text on the grey panel.
    auto* view = dynamic_cast<CKVBView*>(app.GetMainWindow()->GetActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->PositionValid());
    const gdi::Bitmap shown = view->Grab();
    int dark = 0;
    for (int y = 2; y < 40; ++y)
        for (int x = 0; x < shown.Width() / 2; ++x)
            dark += shown.GetPixel(x, y) == gdi::Rgb(0, 0, 0);
    EXPECT_GT(dark, 20) << "status panel blank";
    Exit(app);
    EXPECT_EQ(Saved().ConfigType, 1);
}

// The recent job has no coordinate system: the question its Open asks must not hold an unattended
// run, which then exits on its time.
TEST_F(Startup, a_timed_run_leaves_the_forms_of_the_start_up_and_exits_on_time) {
    ASSERT_TRUE(files::CreateFolders(L"\\My Documents"));
    {
        SurveyShapeFile job(kGeometryPoint);
        ASSERT_EQ(job.Save(L"\\My Documents\\trees.shp"), 1);
    }
    files::DeleteFile(L"\\My Documents\\trees.wkt");
    files::DeleteFile(L"\\My Documents\\trees.prj");
    registry::Profile(registry::kCurrentUser, L"Brenlow", L"Veltra Field")
        .WriteString(L"File", L"Recent", L"\\My Documents\\trees.shp");
    registry::UnloadHives();
    CKVBApp app;
    char name[] = "rudizodiv", quit[] = "--quit-after=0.5";
    char* argv[] = {name, quit};
    TimedRun timed(app, 2, argv);
    ASSERT_TRUE(app.InitInstance());
    ASSERT_NE(app.GetDocument(), nullptr);
    EXPECT_EQ(app.GetDocument()->jobReady, 0) << "the question was left with Cancel";
    EXPECT_FALSE(ui::CurrentModalHook()) << "forms after the start-up wait for their user";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (app.GetMainWindow() != nullptr && std::chrono::steady_clock::now() < deadline)
        ui::ProcessEvents(10);
    EXPECT_EQ(app.GetMainWindow(), nullptr) << "the timed exit never came";
    app.ExitInstance();
}

TEST_F(Startup, a_termination_signal_leaves_through_exit_and_saves_the_settings) {
    StartReceiverOn("COM2");
    ui::MessageBoxRecorder boxes;
    CKVBApp app;
    ASSERT_TRUE(app.InitInstance());
    CKVBDoc* doc = app.GetDocument();
    ASSERT_TRUE(doc->Process().IsRunning());
    app.MaxPDOP = 8;
    const std::size_t sentBefore = Sim().ReceivedCommands().size();
    std::raise(SIGTERM);
    for (int i = 0; i < 200 && app.GetMainWindow() != nullptr; ++i)
        ui::ProcessEvents(50);
    ASSERT_EQ(app.GetMainWindow(), nullptr) << "the Exit command closed the frame";
    app.ExitInstance();
    EXPECT_EQ(Saved().MaxPDOP, 8);
    // The driver's close gave the receiver its own NPT back: it was closed, not dropped.
    const std::vector<std::string> sent = Sim().ReceivedCommands();
    bool nptRestored = false;
    for (std::size_t i = sentBefore; i < sent.size(); ++i)
        nptRestored |= sent[i].rfind("$PZEBS,NPT,", 0) == 0;
    EXPECT_TRUE(nptRestored);
}

TEST_F(Startup, a_damaged_or_unwritable_settings_store_is_told_to_the_user) {
    std::filesystem::create_directories(Host("Windows/Registry"));
    WriteHost("Windows/Registry/HKCU.reg", "not a hive at all\n");
    {
        ui::MessageBoxRecorder boxes;
        CKVBApp app;
        ASSERT_TRUE(app.InitInstance());
        ASSERT_GE(boxes.Calls().size(), 1u);
        const std::wstring& text = boxes.Calls()[0].text;
        EXPECT_NE(text.find(L"could not be read and were reset"), std::wstring::npos) << text;
        EXPECT_NE(text.find(L"\\Windows\\Registry\\HKCU.reg.damaged-"), std::wstring::npos)
            << "the kept copy, by its device path";
        EXPECT_EQ(text.find(std::wstring(Root().begin(), Root().end())), std::wstring::npos) << "never the host path";
        Exit(app);
    }
    // A store the program cannot write (here its file is a folder): the changes are not lost silently.
    registry::UnloadHives();
    std::filesystem::remove_all(Host("Windows/Registry"));
    std::filesystem::create_directories(Host("Windows/Registry/HKCU.reg"));
    FirstNewDocument = 1; // a second start in this process: its first New makes the empty job again
    ui::MessageBoxRecorder boxes;
    CKVBApp app;
    ASSERT_TRUE(app.InitInstance());
    app.MaxPDOP = 7;
    Exit(app);
    const std::vector<std::wstring> texts = Texts(boxes);
    ASSERT_GE(texts.size(), 2u);
    EXPECT_NE(texts.front().find(L"\\Windows\\Registry\\HKCU.reg could not be read"), std::wstring::npos)
        << texts.front();
    EXPECT_NE(texts.back().find(L"could not be saved to \\Windows\\Registry\\HKCU.reg"), std::wstring::npos)
        << texts.back();
}

TEST_F(Startup, the_column_tokens_use_the_job_system_of_the_shown_document) {
    ui::MessageBoxRecorder boxes;
    CKVBApp app;
    ASSERT_TRUE(app.InitInstance());
    ASSERT_NE(GetMainDocument(), nullptr);
    EXPECT_EQ(CsvToken::CurrentJobSystem(), &GetMainDocument()->CoordSystem());
    Exit(app);
}

TEST_F(Startup, language_module_of_the_system_locale_gives_the_texts) {
    std::filesystem::create_directories(Host("Program Files/Veltra Field/Lang"));
    WriteHost("Program Files/Veltra Field/Lang/GermanLang.dll",
              "STRINGTABLE\n    464 \"Keine Verbindung zum GPS\"\nEND\n");
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    ui::MessageBoxRecorder boxes;
    {
        CKVBApp app;
        ASSERT_TRUE(app.InitInstance());
        ASSERT_NE(app.LanguageLibrary(), nullptr);
        EXPECT_EQ(ui::CurrentResources(), app.LanguageLibrary());
        Exit(app);
        EXPECT_EQ(app.LanguageLibrary(), nullptr);
    }
    unsetenv("LC_ALL");
    EXPECT_EQ(Texts(boxes), std::vector<std::wstring>{L"Keine Verbindung zum GPS"});
    EXPECT_EQ(ui::LoadString(464), L"Cannot connect GPS"); // the program's own texts again
}

TEST_F(Startup, handheld_without_internal_receiver_and_a_device_that_does_not_open) {
    WriteHost("Devices/NVS0", "0204123456\n");
    registry::Profile(registry::kCurrentUser, L"Brenlow", L"Veltra Field")
        .WriteString(L"Settings", L"TruPulseDevicePort", L"COM6");
    registry::Profile(registry::kCurrentUser, L"Brenlow", L"Veltra Field")
        .WriteString(L"File", L"Recent", L"\\My Documents\\gone.csv");
    ui::MessageBoxRecorder boxes;
    CKVBApp app;
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.DeviceClass, 1);
    ASSERT_NE(app.GetDocument()->Receiver(), nullptr);
    EXPECT_EQ(app.GetDocument()->Receiver()->GetReceiverKind(), 1);
    const std::vector<std::wstring> expected = {L"Cannot open file \\My Documents\\gone.csv.", L"Cannot connect GPS",
                                                L"Cannot connect external device."};
    EXPECT_EQ(Texts(boxes), expected);
    Exit(app);
    const AppSettings saved = Saved();
    EXPECT_TRUE(saved.IsExternalGps);
    EXPECT_TRUE(saved.IsExternalGpsBase);
    EXPECT_TRUE(saved.TruPulseDevicePort.empty());
}

// Measures the UI thread by its event turns against a probe thread that counts a step every
// 100 ms: a UI timer of 10 ms marks, at each turn of the event loop, the step it saw; the most steps
// the probe counts past the last mark is the longest freeze, in the probe's own steps (a machine
// that slows both threads alike shows no freeze; a thread blocked in a reply wait of 10 s lets
// about a hundred steps pass). The two threads share only atomics: Qt's own cross-thread posting
// locks on futexes the thread sanitizer cannot see.
class UiTurnProbe {
public:
    UiTurnProbe() : thread_([this] { Run(); }) {
        QObject::connect(&turns_, &QTimer::timeout, [this] {
            seen_.store(steps_.load());
            turned_.store(true);
        });
        turns_.start(10);
    }
    ~UiTurnProbe() {
        stop_.store(true);
        thread_.join();
    }
    int LongestBacklog() const { return longest_.load(); }
    int Steps() const { return steps_.load(); }
    bool Turned() const { return turned_.load(); }

private:
    void Run() {
        while (!stop_.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const int steps = steps_.fetch_add(1) + 1;
            longest_.store(std::max(longest_.load(), steps - seen_.load()));
        }
    }

    QTimer turns_;
    std::atomic<bool> stop_{false}, turned_{false};
    std::atomic<int> steps_{0}, seen_{0}, longest_{0};
    std::thread thread_;
};

TEST_F(Startup, a_receiver_that_answers_badly_or_is_gone_never_freezes_the_window) {
    simreceiver::SimFaults faults;
    faults.badChecksumEvery = 15; // a few replies lost: each costs its command the full reply wait
    StartReceiverOn("COM2", faults);
    ui::MessageBoxRecorder boxes;
    CKVBApp app;
    UiTurnProbe probe;
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.ReceiverConnected, 1);
    // A command waits 10 s for its reply: a window frozen by one would let about a hundred steps
    // pass; half of that is frozen.
    constexpr int kFrozen = 50;
    EXPECT_TRUE(probe.Turned()) << "the receiver's exchanges ran while the UI thread turned";
    EXPECT_LT(probe.LongestBacklog(), kFrozen) << "frozen during start-up";

    // The receiver goes away: Exit's commands fail at the link's silence, not after their waits.
    // Exit asks the receiver at least twice: waiting out the replies would take two hundred steps.
    Sim().Stop();
    const int before = probe.Steps();
    Exit(app);
    EXPECT_LT(probe.Steps() - before, 2 * kFrozen) << "Exit waited out its replies";
    EXPECT_LT(probe.LongestBacklog(), kFrozen) << "frozen during Exit";
}

TEST_F(Startup, start_up_sends_the_commands_of_a_run_on_one_thread) {
    // The configuration steps sent straight from this thread, as one sequence.
    StartReceiverOn("COM2");
    std::vector<std::string> direct;
    {
        AppSettings settings;
        ReadSettings(registry::Profile(registry::kCurrentUser, L"Brenlow", L"Veltra Field"), settings);
        CKVBDoc doc;
        ZebGpsCom driver;
        driver.SetReceiverKind(2);
        driver.SetNmeaRate(2);
        ASSERT_TRUE(driver.Open(L"COM2:"));
        ReceiverSetup setup(settings, 10);
        setup.Run(driver, &doc);
        EXPECT_TRUE(setup.Messages.empty());
        direct = Sim().ReceivedCommands();
        driver.Close();
    }
    Sim().Stop();

    StartReceiverOn("COM2");
    ui::MessageBoxRecorder boxes;
    CKVBApp app;
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(Sim().ReceivedCommands(), direct);
    Exit(app);
}

TEST(LibraryMessages, reach_a_message_box_on_the_ui_thread_only) {
    SetUiThread();
    ui::MessageBoxRecorder boxes;
    ShowLibraryMessage(L"from the UI thread");
    std::thread worker([] { ShowLibraryMessage(L"from the position thread"); });
    worker.join();
    ASSERT_EQ(boxes.Calls().size(), 1u);
    ShowQueuedLibraryMessages();
    ASSERT_EQ(boxes.Calls().size(), 2u);
    EXPECT_EQ(boxes.Calls()[0].text, L"from the UI thread");
    EXPECT_EQ(boxes.Calls()[1].text, L"from the position thread");
}

TEST_F(Startup, main_window_and_about_box_grab_to_png) {
    StartReceiverOn("COM2");
    ui::MessageBoxRecorder boxes;
    CKVBApp app;
    ASSERT_TRUE(app.InitInstance());
    auto* view = dynamic_cast<CKVBView*>(app.GetMainWindow()->GetActiveView());
    for (int i = 0; i < 100 && !view->PositionValid(); ++i)
        ui::ProcessEvents(100);
    ui::ProcessEvents(600);
    const std::string folder = std::string(VELTRA_BINARY_ROOT) + "/app/frame/tests/grabs";
    std::filesystem::create_directories(folder);
    const gdi::Bitmap frame = app.GetMainWindow()->Grab();
    EXPECT_EQ(frame.Width(), 480);
    EXPECT_EQ(frame.Height(), 640);
    EXPECT_TRUE(app.GetMainWindow()->GrabToPng(folder + "/main_window.png"));

    bool shown = false;
    {
        ui::ScopedModalHook hook([&](ui::Dialog& dialog) {
            shown = true;
            EXPECT_EQ(dialog.Caption(), L"About Veltra Field");
            ASSERT_NE(dialog.Item(1270), nullptr);
            EXPECT_EQ(dialog.Item(1270)->GetText(), L"Version: 3.7.0");
            EXPECT_EQ(app.GetDocument()->ready, 0); // the view's tick waits while the box is open
            EXPECT_TRUE(dialog.GrabToPng(folder + "/about_box.png"));
            dialog.EndDialog(ui::IdOk);
        });
        app.OnAbout();
    }
    EXPECT_TRUE(shown);
    EXPECT_EQ(app.GetDocument()->ready, 1);
    Exit(app);
    EXPECT_TRUE(std::filesystem::file_size(folder + "/main_window.png") > 0);
}

} // namespace
