// Every form reachable from the main window, driven by clicks in a real X window: the soft keys and
// the menu rows that open it, each page of a sheet by its tab, each drop-down by a row of its list,
// and the form closed by its own buttons. Each page is grabbed to walk/<form>-<page>.png in the build
// folder and checked for controls off the screen or cut. To walk a new form, add a row to kForms.
#include "app/frame/kvb_app.h"
#include "app/frame/library_messages.h"
#include "app/frame/tests/frame_fixture.h"
#include "app/frame/tests/walk/walker.h"
#include "coordinates/objects/tulm_library.h"
#include "coordinates/transform/engine/library_state.h"
#include "platform/files/device_folders.h"
#include "platform/ui/resources.h"
#include "tools/simreceiver/sim_receiver.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using namespace walk;

struct FormWalk {
    const char* name;
    Steps steps;
};

Steps FromMenu(std::initializer_list<QString> rows) {
    Steps s{SoftKey("Menu")};
    for (const QString& row : rows)
        s.push_back(MenuItem(row));
    return s;
}

Steps operator+(Steps a, const Steps& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A new survey job named `name`, made through Job > New... with the coordinate system it offers.
Steps NewJob(const QString& name) {
    return FromMenu({"Job", "New..."}) + Steps{Form("New", "job-new"), TypeInto(0, name),
                                               SoftKey("Save"),        Form("", "job-new-coordinate-system"),
                                               Button("ok"),           Closed("")};
}

// The forms, each opened from the main window, walked, and closed by the user's way out. Export,
// Calibration and Stakeout are offered only once the job holds points, so they wait for a walk
// that logs some first.
const std::vector<FormWalk>& Forms() {
    static const std::vector<FormWalk> forms = {
        {"about", FromMenu({"About..."}) + Steps{Form("About", "about"), SoftKey("OK"), Closed("About")}},
        {"options",
         FromMenu({"Options..."}) + Steps{Form("Options", "options"), EveryPage("options"), Button("ok"), Closed("")}},
        {"configuration", FromMenu({"Configuration..."}) +
                              Steps{Form("", "configuration"), EveryCombo("configuration"), Button("Settings..."),
                                    Form("", "receiver-settings"), EveryPage("receiver-settings"), Button("ok"),
                                    Form("", "configuration-again"), Button("Cancel"), Closed("")}},
        {"status", FromMenu({"Status..."}) + Steps{Form("", "status"), EveryPage("status"), Button("ok"), Closed("")}},
        {"job-properties",
         NewJob("walk1") + FromMenu({"Job", "Properties"}) +
             Steps{Form("", "job-properties"), EveryPage("job-properties"), Button("ok"), Closed("")}},
        {"points",
         NewJob("walk2") + FromMenu({"Job", "Points..."}) + Steps{Form("", "points"), Button("ok"), Closed("")}},
        {"job-open", FromMenu({"Job", "Open..."}) + Steps{Form("", "job-open"), Button("Cancel"), Closed("")}},
        {"job-import", NewJob("walk3") + FromMenu({"Job", "Import..."}) +
                           Steps{Form("", "job-import"), Button("Cancel"), Closed("")}},
        {"known-point", NewJob("walk7") + FromMenu({"Initialize", "From Known Point..."}) +
                            Steps{Form("", "known-point"), Button("ok"), Closed("")}},
    };
    return forms;
}

class MainWindowWalk : public frame_testing::FreshProgramRoot, public testing::WithParamInterface<std::size_t> {
protected:
    void SetUp() override {
        FreshProgramRoot::SetUp();
        const char* installed = std::getenv("VELTRA_INSTALLED_ROOT");
        ASSERT_NE(installed, nullptr) << "the walk runs on an installed device root";
        std::filesystem::copy(installed, Root(), std::filesystem::copy_options::recursive);
        static const int started = KRAVStartLibrary(Root().c_str(), files::ProgramFile().c_str());
        (void)started;
        ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv"));
        ui::SetCurrentResources(nullptr);
        simreceiver::SimConfig config;
        config.track.speed = 1.5;
        sim_ = std::make_unique<simreceiver::SimReceiver>(config);
        std::string error;
        ASSERT_TRUE(sim_->Start(error)) << error;
        std::filesystem::create_directories(Host("Devices"));
        std::filesystem::create_symlink(sim_->SlavePath(), Host("Devices/COM2"));
    }
    void TearDown() override {
        if (sim_)
            sim_->Stop();
        FreshProgramRoot::TearDown();
    }
    static std::string ShotFolder() { return std::string(VELTRA_BINARY_ROOT) + "/walk"; }

    std::unique_ptr<simreceiver::SimReceiver> sim_;
};

// The program as its main runs it, the walk's steps between its start and its Exit.
void WalkProgram(Walker& walker, const Steps& steps) {
    CKVBApp app;
    SetUiThread();
    SetTULMMessageSink(ShowLibraryMessage);
    auto ended = std::make_shared<bool>(false);
    Steps all{Do("start",
                 [&app, ended] {
                     QMetaObject::invokeMethod(
                         qApp,
                         [&app, ended] {
                             char name[] = "rudizodiv";
                             char* argv[] = {name, nullptr};
                             app.Run(1, argv);
                             *ended = true;
                         },
                         Qt::QueuedConnection);
                 }),
              WaitFor("the main window", [] { return MainWindow() != nullptr; })};
    all = all + steps +
          Steps{SoftKey("Menu"), MenuItem("Exit"), WaitFor("the end of the program", [ended] { return *ended; })};
    walker.SetAbort([&app, ended] {
        if (!*ended)
            app.Quit();
    });
    walker.Run(all);
    SetTULMMessageSink(nullptr);
    for (const std::string& f : walker.Failures())
        ADD_FAILURE() << f;
    for (const std::string& box : walker.UnexpectedBoxes())
        std::printf("answered a message box: %s\n", box.c_str());
}

TEST_P(MainWindowWalk, form_opens_from_the_menu_every_page_and_drop_down_works_and_it_closes) {
    const FormWalk& form = Forms()[GetParam()];
    Walker walker(ShotFolder(), form.name);
    WalkProgram(walker, form.steps);
    EXPECT_FALSE(walker.Reached().empty());
}

INSTANTIATE_TEST_SUITE_P(Forms, MainWindowWalk, testing::Range<std::size_t>(0, Forms().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             std::string name = Forms()[info.param].name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
