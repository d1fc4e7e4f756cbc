// Every form reachable from the main window, driven by clicks in a real X window: the soft keys and
// the menu rows that open it, each page of a sheet by its tab, each drop-down by a row of its list,
// and the form closed by its own buttons. Each page is grabbed to walk/<form>-<page>.png in the build
// folder and checked for controls off the screen or cut. To walk a new form, add a row to kForms.
#include "app/frame/kvb_app.h"
#include "app/frame/kvb_doc.h"
#include "app/frame/library_messages.h"
#include "app/frame/tests/frame_fixture.h"
#include "app/frame/tests/walk/walker.h"
#include "coordinates/objects/tulm_library.h"
#include "coordinates/transform/engine/library_state.h"
#include "platform/files/device_folders.h"
#include "platform/ui/resources.h"
#include "tools/simreceiver/sim_receiver.h"

#include <QApplication>
#include <QComboBox>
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
void WalkProgram(Walker& walker, const std::function<Steps(CKVBApp&)>& make) {
    FirstNewDocument = 1; // a start opens no New dialog, as on the device
    CKVBApp app;
    const Steps steps = make(app);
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
    WalkProgram(walker, [&](CKVBApp&) { return form.steps; });
    EXPECT_FALSE(walker.Reached().empty());
}

// The current text of the top form's `index`-th drop-down (top to bottom).
QString DropDownText(int index) {
    QWidget* form = TopDialog();
    if (!form)
        return {};
    std::vector<QComboBox*> combos;
    for (QComboBox* c : form->findChildren<QComboBox*>())
        if (c->isVisibleTo(form))
            combos.push_back(c);
    std::sort(combos.begin(), combos.end(), [form](QComboBox* a, QComboBox* b) {
        QPoint pa = a->mapTo(form, QPoint(0, 0)), pb = b->mapTo(form, QPoint(0, 0));
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return index < static_cast<int>(combos.size()) ? combos[static_cast<std::size_t>(index)]->currentText() : QString();
}

using MainWindowEndToEnd = MainWindowWalk;

// A user system on a datum of its own, defined through the forms while making a job, is the job's
// system: a point on its central meridian comes out at its false easting.
TEST_F(MainWindowEndToEnd, a_transverse_mercator_user_system_with_its_own_datum_serves_a_new_job) {
    Walker walker(ShotFolder(), "user-system");
    std::wstring wkt;
    double easting = 0, northing = 0, height = 0;
    bool converted = false;
    WalkProgram(walker, [&](CKVBApp& app) {
        return FromMenu({"Job", "New..."}) +
               Steps{Form("New", "user-system-job"),
                     TypeInto(0, "tmjob"),
                     SoftKey("Save"),
                     Form("", "user-system-chooser"),
                     Button("New..."),
                     Form("", "user-system-projection"),
                     PickCombo(0, "Transverse Mercator"),
                     WaitFor("the projection's parameters",
                             [] { return TopDialog() && DropDownText(0) == "Transverse Mercator"; }),
                     TypeInto(0, "WALK TM"),
                     TypeInto(1, "0"),
                     TypeInto(2, "15"),
                     TypeInto(3, "0.9999"),
                     TypeInto(4, "500000"),
                     TypeInto(5, "-5000000"),
                     Tab("Datum"),
                     Do("grab the projection",
                        [&] { walker.ShotAndCheck(TopDialog(), "user-system-projection-filled"); }),
                     TypeIntoDropDown(0, "WALK DATUM"),
                     TypeInto(0, "6377397.155"),
                     TypeInto(1, "299.1528128"),
                     TypeInto(2, "682"), // DX; the edits go row by row: DX, RX, DY, RY, DZ, RZ
                     TypeInto(4, "-203"),
                     TypeInto(6, "480"),
                     Do("grab the datum", [&] { walker.ShotAndCheck(TopDialog(), "user-system-datum"); }),
                     Button("ok"),
                     Form("", "user-system-chosen"),
                     Button("ok"),
                     Closed(""),
                     Do("read the job's system", [&] {
                         CKVBDoc* doc = app.GetDocument();
                         ASSERT_NE(doc, nullptr);
                         wkt = doc->CoordSystem().GetWkt();
                         converted = doc->CoordSystem().FromWgs84(46.0, 15.0, 300.0, easting, northing, height);
                     })};
    });
    EXPECT_TRUE(walker.Failures().empty());
    EXPECT_NE(wkt.find(L"Transverse_Mercator"), std::wstring::npos) << std::string(wkt.begin(), wkt.end());
    EXPECT_NE(wkt.find(L"WALK DATUM"), std::wstring::npos) << std::string(wkt.begin(), wkt.end());
    EXPECT_NE(wkt.find(L"6377397.155"), std::wstring::npos) << std::string(wkt.begin(), wkt.end());
    ASSERT_TRUE(converted);
    // The datum's shift of some hundred metres moves the point off the meridian by less than a
    // kilometre; the false easting moves it by 500 km.
    EXPECT_NEAR(easting, 500000.0, 1000.0);
    EXPECT_GT(northing, 0.0);
}

// A change on an Options page is there again when the program has been started anew.
TEST_F(MainWindowEndToEnd, an_options_change_is_kept_after_a_restart) {
    QString before, picked, after;
    {
        Walker walker(ShotFolder(), "options-change");
        WalkProgram(walker, [&](CKVBApp&) {
            return FromMenu({"Options..."}) + Steps{Form("Options", "options-change"),
                                                    Tab("Units"),
                                                    Do("note the unit", [&] { before = DropDownText(0); }),
                                                    EveryCombo("options-change-units"),
                                                    Do("note the pick", [&] { picked = DropDownText(0); }),
                                                    Button("ok"),
                                                    Closed("")};
        });
        EXPECT_TRUE(walker.Failures().empty());
    }
    registry::UnloadHives(); // the next start reads the settings from the device
    {
        Walker walker(ShotFolder(), "options-restart");
        WalkProgram(walker, [&](CKVBApp&) {
            return FromMenu({"Options..."}) + Steps{Form("Options", "options-restart"), Tab("Units"),
                                                    Do("read the unit", [&] { after = DropDownText(0); }), Button("ok"),
                                                    Closed("")};
        });
        EXPECT_TRUE(walker.Failures().empty());
    }
    EXPECT_NE(before, picked);
    EXPECT_EQ(after, picked);
}

INSTANTIATE_TEST_SUITE_P(Forms, MainWindowWalk, testing::Range<std::size_t>(0, Forms().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             std::string name = Forms()[info.param].name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
