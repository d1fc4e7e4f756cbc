// Every form reachable from the main window, driven by clicks in a real X window: the soft keys and
// the menu rows that open it, each page of a sheet by its tab, each drop-down by a row of its list,
// and the form closed by its own buttons. Each page is grabbed to walk/<form>-<page>.png in the build
// folder and checked for controls off the screen or cut. To walk a new form, add a row to kForms.
#include "app/frame/kvb_app.h"
#include "app/frame/kvb_doc.h"
#include "app/frame/library_messages.h"
#include "app/frame/tests/simulated_program_fixture.h"
#include "app/frame/tests/walk/walker.h"
#include "app/frame/ui_utils.h"
#include "app/map/vector_layer.h"
#include "coordinates/objects/tulm_library.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabBar>
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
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

// A new job named `name` of the type `type` (a row of the New dialog's type list), made through
// Job > New... with the coordinate system it offers, or with UTM zone 33N (the receiver's zone).
Steps NewJob(const QString& name, const QString& type = {}, bool utm = false) {
    Steps s = FromMenu({"Job", "New..."}) + Steps{Form("New", "job-new"), TypeInto(0, name)};
    if (!type.isEmpty())
        s.push_back(PickCombo(2, type));
    s = s + Steps{SoftKey("Save"), Form("", "job-new-coordinate-system")};
    if (utm)
        s = s + Steps{PickCombo(0, "UTM"), PickCombo(1, "WGS 84"), PickCombo(2, "UTM zone 33N")};
    return s + Steps{Button("ok")};
}

VectorStorage* JobStorage() {
    CKVBDoc* doc = GetMainDocument();
    return doc && doc->GetJobMap().GetVectorLayerCount() > 0
               ? static_cast<VectorLayer*>(doc->GetJobMap().GetVectorLayer(0))->GetStorage()
               : nullptr;
}

int StoredFeatures() {
    VectorStorage* storage = JobStorage();
    return storage ? storage->GetFeatureCount() : 0;
}

// Options > Survey: the survey type `type` ("Stop-and-go kinematic", "Continuous kinematic").
Steps SurveyType(const QString& type) {
    // A static survey cannot be real time: the type is chosen first.
    return FromMenu({"Options..."}) + Steps{Form("Options", "options-survey-type"),
                                            Tab("Survey"),
                                            Button(type),
                                            Button("Real-time"),
                                            Button("ok"),
                                            Closed("")};
}

// A point logged by the Log soft key once the receiver has a fix, through the logging sheet:
// `pages` grabs every page first; a time on point of one second keeps the occupation short.
Steps LogPoint(const std::string& shot, bool pages = false) {
    auto before = std::make_shared<int>(0);
    Steps s{Do("count the points", [before] { *before = StoredFeatures(); }), SoftKey("Log"), Form("", shot)};
    if (pages)
        s.push_back(EveryPage(shot));
    auto shown = std::make_shared<bool>(false);
    return s + Steps{Tab("Settings"),
                     TypeInto(0, "1"),
                     Button("ok"),
                     {"the point stored, its form confirmed",
                      [before, shown, shot](Walker& w) {
                          if (StoredFeatures() == *before + 1)
                              return true;
                          // In real time the point is shown before it is stored: its form is
                          // confirmed with OK.
                          QWidget* form = TopDialog();
                          QAbstractButton* ok = form && !qobject_cast<QMessageBox*>(form) && !SheetTabs(form)
                                                    ? FindButton(form, "OK")
                                                    : nullptr;
                          if (!*shown && ok && ok->isEnabled()) {
                              *shown = true;
                              w.ShotAndCheck(form, shot + "-point");
                              PostClick(ok);
                          }
                          return false;
                      }},
                     Closed("")};
}

Step Check(std::string what, std::function<void(Walker&)> check) {
    return {std::move(what), [check](Walker& w) {
                check(w);
                return true;
            }};
}

// A text field named `name` added on the layer sheet's Attributes page through its Add dialog.
Steps AddTextField(const QString& name, const std::string& shot) {
    return Steps{Button("Add..."), Form("Add Attribute", shot), TypeIntoDropDown(0, name), Button("OK"),
                 Closed("Add Attribute")};
}

// The text the job's first feature holds in the field named `name`; "(no field)" without one.
std::wstring StoredText(const wchar_t* name) {
    VectorStorage* storage = JobStorage();
    AttributeValues values{};
    if (!storage || storage->ReadAttributes(0, values, nullptr) != 1)
        return L"(no point)";
    for (int i = 0; i < storage->GetFieldCount(); ++i) {
        wchar_t field[64] = {};
        storage->GetFieldName(i, field, 63);
        if (std::wstring(field) == name)
            return values[i].text;
    }
    return L"(no field)";
}

// The forms, each opened from the main window, walked, and closed by the user's way out. Export,
// Calibration and Stakeout are offered only once the job holds points: their walks log one first.
// Go To has no menu row or key of the main window, so no walk reaches it.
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
         NewJob("walk1") + Steps{Closed("")} + FromMenu({"Job", "Properties"}) +
             Steps{Form("", "job-properties"), EveryPage("job-properties"), Button("ok"), Closed("")}},
        {"points", NewJob("walk2") + Steps{Closed("")} + FromMenu({"Job", "Points..."}) +
                       Steps{Form("", "points"), Button("ok"), Closed("")}},
        {"job-open", FromMenu({"Job", "Open..."}) + Steps{Form("", "job-open"), Button("Cancel"), Closed("")}},
        {"job-import", NewJob("walk3") + Steps{Closed("")} + FromMenu({"Job", "Import..."}) +
                           Steps{Form("", "job-import"), Button("Cancel"), Closed("")}},
        {"known-point", NewJob("walk7") + Steps{Closed("")} + FromMenu({"Initialize", "From Known Point..."}) +
                            Steps{Form("", "known-point"), Button("ok"), Closed("")}},
        // A point shapefile job: its layer sheet at New, then a point logged through every page of
        // the logging sheet, the fix's satellites, PDOP and status in its fields.
        {"survey-layer-and-log",
         NewJob("walk8", "3D Point Shape File (*.shp)") + Steps{Form("", "survey-layer"), Button("ok"), Closed("")} +
             LogPoint("log-point", true) +
             Steps{Check("the fix's values in the point's fields",
                         [](Walker& w) {
                             GpsData data;
                             AttributeValues values{};
                             w.Expect(JobStorage()->ReadAttributes(0, values, &data) == 1, "the point does not read");
                             w.Expect(data.satellites == 9, "Satellites: " + std::to_string(data.satellites));
                             w.Expect(data.status == 5, "Status: " + std::to_string(data.status));
                             w.Expect(data.pdop > 0.5f && data.pdop < 10.0f, "PDOP: " + std::to_string(data.pdop));
                             w.Expect(GetKVBApp()->TimeOnPoint == 1, "the time on point typed is not kept");
                         })}},
        // Fields named as the automatic attributes are filled from the fix when the point is logged.
        {"automatic-attributes",
         NewJob("walk13", "3D Point Shape File (*.shp)") + Steps{Form("", "auto-layer")} +
             AddTextField("Satellites", "auto-satellites") + AddTextField("PDOP", "auto-pdop") +
             AddTextField("Status", "auto-status") + Steps{Button("ok"), Closed("")} + LogPoint("auto-log") +
             Steps{Check("the fix's values in the fields named for them",
                         [](Walker& w) {
                             const std::wstring satellites = StoredText(L"Satellites");
                             const std::wstring pdop = StoredText(L"PDOP");
                             w.Expect(satellites == L"9",
                                      "Satellites: " + QString::fromStdWString(satellites).toStdString());
                             const double value = std::wcstod(pdop.c_str(), nullptr);
                             w.Expect(value > 0.5 && value < 10.0,
                                      "PDOP: " + QString::fromStdWString(pdop).toStdString());
                             w.Expect(!StoredText(L"Status").empty() && StoredText(L"Status")[0] != L'(',
                                      "Status: " + QString::fromStdWString(StoredText(L"Status")).toStdString());
                         })}},
        // Continuous logging of a line: the sheet's interval and advanced pages.
        {"continuous-log",
         SurveyType("Continuous kinematic") + NewJob("walk9", "3D Line Shape File (*.shp)") +
             Steps{Form("", "line-layer"), Button("ok"), Closed(""), SoftKey("Log"), Form("", "log-line"),
                   EveryPage("log-line"), Tab("Settings"), TypeInto(0, "2"), Button("ok"), Closed(""),
                   Check("the interval typed is kept",
                         [](Walker& w) { w.Expect(GetKVBApp()->LogTimeInterval == 2, "the interval typed is lost"); }),
                   SoftKey("Menu"), MenuItem("Stop"),
                   WaitFor("the line stored", [] { return StoredFeatures() == 1; })}},
        {"export", NewJob("walk10") + Steps{Closed("")} + SurveyType("Stop-and-go kinematic") + LogPoint("export-log") +
                       FromMenu({"Job", "Export..."}) +
                       Steps{Form("New", "export"), TypeInto(0, "walkexport"), PickCombo(2, "Text File (*.txt)"),
                             SoftKey("Save"), Form("", "export-text"), ClickRow(0, 0), Button("->"), Button("ok"),
                             ExpectMessageBox("1 records have been exported", "OK"), Closed("")}},
        {"stakeout",
         NewJob("walk11") + Steps{Closed("")} + SurveyType("Stop-and-go kinematic") + LogPoint("stakeout-log") +
             FromMenu({"Stakeout..."}) +
             Steps{Form("", "stakeout"), ClickRow(0, 0), Closed(""),
                   Check("the stakeout runs",
                         [](Walker& w) { w.Expect(GetMainDocument()->stakeoutActive == 1, "no stakeout after OK"); })}},
        {"calibration", NewJob("walk12", {}, true) + Steps{Closed("")} + SurveyType("Stop-and-go kinematic") +
                            LogPoint("calibration-log") + FromMenu({"Calibration..."}) +
                            Steps{Form("", "calibration"), EveryPage("calibration"), Tab("Ver. correction"),
                                  TypeInto(0, "0.5"), Button("ok"), Closed(""),
                                  Check("the height offset in the job's system",
                                        [](Walker& w) {
                                            const std::wstring wkt = GetMainDocument()->CoordSystem().GetWkt();
                                            w.Expect(wkt.find(L"0.5") != std::wstring::npos,
                                                     "the job's system after calibration: " +
                                                         QString::fromStdWString(wkt).toStdString());
                                        })}},
        // The predefined UTM system's own definition: a projection with its parameters.
        {"utm-properties",
         FromMenu({"Job", "New..."}) +
             Steps{Form("New", "utm-job"), TypeInto(0, "walk13"), SoftKey("Save"), Form("", "utm-job-system"),
                   PickCombo(0, "UTM"), PickCombo(1, "WGS 84"), PickCombo(2, "UTM zone 33N"), Button("Properties..."),
                   WaitFor("the definition's pages", [] { return TopDialog() && SheetTabs(TopDialog()); }),
                   Form("", "utm-properties"),
                   Check("the projection shown",
                         [](Walker& w) {
                             QStringList shown;
                             // The pages are windows of their own inside the sheet.
                             for (QWidget* c : QApplication::allWidgets())
                                 if (auto* e = qobject_cast<QLineEdit*>(c); e && e->isVisible())
                                     shown << e->text();
                             w.Expect(shown.contains("Transverse Mercator") && shown.contains("500000") &&
                                          !shown.contains("Latitude/Longitude"),
                                      "the UTM system shows " + shown.join(", ").toStdString());
                         }),
                   Button("ok"), Form("", "utm-job-system-again"), Button("ok"), Closed("")}},
    };
    return forms;
}

class MainWindowWalk : public frame_testing::SimulatedProgram, public testing::WithParamInterface<std::size_t> {
protected:
    void FillRoot() override {
        const char* installed = std::getenv("VELTRA_INSTALLED_ROOT");
        ASSERT_NE(installed, nullptr) << "the walk runs on an installed device root";
        std::filesystem::copy(installed, Root(), std::filesystem::copy_options::recursive);
    }
    void SetUp() override {
        SimulatedProgram::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        simreceiver::SimConfig config;
        config.track.speed = 1.5;
        config.conditions.satellites = {{9, 0.0}}; // of the eleven in view
        StartReceiverOn("COM2", config);
    }
    static std::string ShotFolder() { return std::string(VELTRA_BINARY_ROOT) + "/walk"; }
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
