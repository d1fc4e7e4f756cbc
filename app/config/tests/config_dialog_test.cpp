// The configuration dialog, its receiver sheet and the base station pages offscreen, scripted as a
// user would act on them, against a recording driver that answers the link queries the test sets.
#include "app/config/base_config_resources.h"
#include "app/config/config_dlg.h"
#include "app/config/gps_config_sheet.h"
#include "app/config/links/bluetooth_scan.h"
#include "app/config/links/gsm_config_sheet.h"
#include "app/config/links/network_config_sheet.h"
#include "app/config/links/other_config_sheet.h"
#include "app/config/links/uhf_config_sheet.h"
#include "app/config/receiver_config_resources.h"
#include "app/forms/form_ids.h"
#include "app/forms/keyboard_dlg.h"
#include "app/forms/keyboard_setting.h"
#include "app/forms/goto_dlg.h"
#include "app/forms/tests/page_picture.h"
#include "app/map/vector_layer.h"
#include "app/map/vector_storage.h"
#include "app/storage/csv/survey_job.h"
#include "platform/text/code_page.h"
#include "platform/ui/buttons.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/input_simulation.h"
#include "platform/ui/list_box.h"
#include "platform/ui/modal_hooks.h"

#include "link_forms_fixture.h"
#include "recording_gps.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

namespace {

// The recording driver with the link exchanges of the base's data-link page.
class LinkGps : public RecordingGps {
public:
    // What the receiver answers when asked. LinkGps copies these into the caller's variables on
    // each query, so a test sees the same PIN, or the same baud code 7, in the form that asked.
    std::wstring modemPin = L"4321";
    int portBaud = 7;
    std::vector<std::wstring> bluetoothPorts;

    // The outputs are filled before Query gives its verdict, so a caller finds values in them even
    // when the call returns false. The forms must go by the returned flag, not by what stands in
    // the variables.
    bool QueryModemSettings(std::wstring& pin, std::wstring& phone) override {
        pin = modemPin;
        phone = L"+38640111222";
        return Query("$PZEBQ,GSM", "GSM");
    }
    bool SetModemGsm(const std::wstring& pin, const std::wstring& phone) override {
        return Note("$PZEBS,GSM," + text::WideToAnsi(pin) + "," + text::WideToAnsi(phone), "GSM");
    }
    bool QueryPortSettings(int port, int& baudCode) override {
        baudCode = portBaud;
        // The port number indexes the letters, so 0 asks for A and 1 for B. Only 0 to 4 name a
        // port; 5 would pick up the string's terminating null.
        return Query(text::Format("$PZEBQ,PRT,%c", "ABCDE"[port]), "PRT");
    }
    bool SetPortSettings(int port, int baudCode, int flowSwitch) override {
        // Flow switch 0 adds ",ON", 1 adds ",OFF" and any other value adds nothing. Port 1 with
        // baud code 5 and switch 0 is therefore recorded as "$PZEBS,PRT,B,5,ON", the form the
        // serial-port test compares.
        const char* suffix = flowSwitch == 0 ? ",ON" : flowSwitch == 1 ? ",OFF" : "";
        return Note(text::Format("$PZEBS,PRT,%c,%d%s", "ABCDE"[port], baudCode, suffix), "PRT");
    }
    bool SetBluetoothPort(const std::wstring& value) override {
        return Note("$PZEBS,BTP," + text::WideToAnsi(value), "BTP");
    }
};

// Answers the next real message box with its default button, first writing its picture into the
// build folder; its text goes to `text`.
void GrabNextMessageBox(const std::string& fileName, std::wstring& text) {
    // Call this before the box opens: it only starts a timer and returns at once. The timer then
    // fires from the event loop that the modal box itself runs. `text` is held by reference, so
    // the caller's string must live until the box has been answered.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll, fileName, &text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Until a message box is the active modal window the cast gives null, and the timer just
        // tries again 50 ms later. Other modal windows are passed over in the same way.
        if (box == nullptr)
            return;
        // Stopped first, so that one call answers one box. The timer is running this very slot, so
        // it is handed to deleteLater instead of being deleted on the spot.
        poll->stop();
        poll->deleteLater();
        text = box->text().toStdWString();
        box->grab().save(QString::fromStdString(std::string(VELTRA_BINARY_ROOT) + "/" + fileName));
        box->accept();
    });
    poll->start(50);
}

// Base fixture for the sheet, dialog and link page tests. It owns the recording driver that the
// forms reach through Access() and starts each test with the large keyboard off; the one test that
// needs it on switches it back afterwards.
class ConfigDialogTest : public LinkFormsTest {
protected:
    void SetUp() override {
        LinkFormsTest::SetUp();
        StoreLargeKeyboard(false);
    }
    ReceiverAccess Access() {
        // Forms get a function and not a pointer, so they ask for the driver when they need it.
        // The lambda captures the fixture, so a form must not call it after the test has ended.
        return [this]() -> GpsCom* { return &gps_; };
    }
    // A sheet whose receiver page finds the receiver connected where it is: leaving it switches nothing.
    static void StayConnected(CGpsConfigSheet& sheet) {
        sheet.receiverPage.internalPort = L"COM1";
        sheet.receiverPage.connectedPort = L"COM1";
    }
    // Runs `dialog` with `act` under the modal hook; every other form goes to `other` (or is cancelled).
    static int Run(ui::Dialog& dialog, const std::function<void(ui::Dialog&)>& act,
                   const std::function<void(ui::Dialog&)>& other = nullptr) {
        // The hook receives each modal form opened while it is in scope, nested ones included. The
        // form under test is told apart by its address, which is why `act` can open a second form
        // and leave it to `other`.
        ui::ScopedModalHook hook([&](ui::Dialog& d) {
            if (&d == &dialog)
                act(d);
            else if (other)
                other(d);
            // A form that its handler leaves open is cancelled, so a test cannot hang in DoModal.
            // An OK that the form refuses therefore shows up as the result IdCancel, which the
            // station ID test relies on.
            if (!d.IsEnded())
                d.PressButton(ui::IdCancel);
        });
        return dialog.DoModal();
    }
    static std::vector<std::wstring> Tabs(const CGpsConfigSheet& sheet) {
        std::vector<std::wstring> tabs;
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            tabs.push_back(sheet.GetPage(i)->TabText());
        return tabs;
    }
    // Reads a combo box or a list box, whichever the id names, so the link and format tests share
    // one helper. An id that is neither gives an empty list rather than a failure.
    static std::vector<std::wstring> Entries(ui::Dialog& page, int id) {
        std::vector<std::wstring> texts;
        if (auto* combo = page.ItemAs<ui::ComboBox>(id))
            for (int i = 0; i < combo->GetCount(); ++i)
                texts.push_back(combo->GetLBText(i));
        if (auto* list = page.ItemAs<ui::ListBox>(id))
            for (int i = 0; i < list->GetCount(); ++i)
                texts.push_back(list->GetText(i));
        return texts;
    }
    static bool Shown(ui::Dialog& page, int id) { return page.Item(id) && page.Item(id)->IsVisible(); }

    LinkGps gps_;
};

// --- the sheet ----------------------------------------------------------------------------------

TEST_F(ConfigDialogTest, the_sheet_holds_the_pages_of_the_role_the_survey_mode_and_the_job) {
    // A real-time base has Position, Link, Format and Station where a post-processing base has
    // Site alone. Only the real-time rover has Advanced. A shapefile job loses Recording and
    // nothing else: the fifth row is the first without it, and the last row is the fourth without
    // it.
    const struct {
        int base, realTime;
        bool shapefile;
        std::vector<std::wstring> tabs;
    } cases[] = {
        {1,
         1,
         false,
         {L"GNSS", L"Antenna", L"Position", L"Link", L"Format", L"Station", L"Recording", L"Troubleshoot"}},
        {1, 0, false, {L"GNSS", L"Antenna", L"Site", L"Recording", L"Troubleshoot"}},
        {0, 1, false, {L"GNSS", L"Antenna", L"Link", L"Recording", L"Advanced", L"Troubleshoot"}},
        {0, 0, false, {L"GNSS", L"Antenna", L"Recording", L"Troubleshoot"}},
        {1, 1, true, {L"GNSS", L"Antenna", L"Position", L"Link", L"Format", L"Station", L"Troubleshoot"}},
        {0, 0, true, {L"GNSS", L"Antenna", L"Troubleshoot"}},
    };
    for (const auto& c : cases) {
        // The constructor takes real time before base, the reverse of the order in the rows above.
        // Both are ints, so a swap would compile and merely build the other role's pages.
        CGpsConfigSheet sheet(Access(), c.realTime, c.base, L"", nullptr, 0, c.shapefile);
        EXPECT_EQ(Tabs(sheet), c.tabs) << c.base << c.realTime << c.shapefile;
        EXPECT_EQ(sheet.antennaPage.sendToReceiver, 1);
    }
}

TEST_F(ConfigDialogTest, the_base_sheet_keeps_a_station_id_beyond_the_format_s_limit) {
    // The limit depends on the format: 31 for 3 and 4, 1023 for 5 and 6, 4095 for 0, 2, 7 and 8.
    // Rows sit on the limit or one past it, so 31 closes the sheet and 32 does not. A negative ID
    // is refused with the same message. The double spaces belong to the expected text.
    const struct {
        int format, id;
        const wchar_t* message; // null: the sheet closes
    } cases[] = {
        {3, 31, nullptr},   {3, 32, L"Station ID shouldn't  be greater than  31"},
        {4, 0, nullptr},    {4, 32, L"Station ID shouldn't  be greater than  31"}, // CMR
        {5, 1023, nullptr}, {6, 1024, L"Station ID shouldn't  be greater than  1023"},
        {0, 4095, nullptr}, {7, 4096, L"Station ID shouldn't  be greater than  4095"},
        {8, 4095, nullptr}, {2, -1, L"Station ID shouldn't  be greater than  4095"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " " << c.id);
        CGpsConfigSheet sheet(Access(), 1, 1, L"");
        StayConnected(sheet);
        sheet.baseFormatPage.format = c.format;
        // CMR with 32 is shown as the user sees it (and pictured); the others are recorded.
        std::wstring shownText;
        // The recorder takes message boxes over, so it must not exist in the pictured case, where
        // a real box has to appear on screen. Either way the arrangement has to be in place before
        // Run opens the sheet.
        std::optional<ui::MessageBoxRecorder> boxes;
        const bool pictured = c.format == 4 && c.id == 32;
        if (pictured)
            GrabNextMessageBox("station_id_message.png", shownText);
        else
            boxes.emplace();
        const int result = Run(sheet, [&](ui::Dialog&) {
            // A failed ASSERT leaves only this lambda, not the test. Run then cancels the sheet
            // and the checks after it still execute, so one failure here may be followed by
            // others.
            ASSERT_TRUE(sheet.SetActivePage(sheet.baseIdPage));
            sheet.baseIdPage.Item(IDC_BASE_STATION_ID)->SetText(std::to_wstring(c.id));
            if (pictured) {
                EXPECT_TRUE(TakePicture(sheet, "base_station_page.png"));
            }
            sheet.PressButton(ui::IdOk);
            EXPECT_EQ(sheet.IsEnded(), c.message == nullptr);
        });
        if (pictured) {
            EXPECT_EQ(shownText, c.message);
            // The sheet refused OK and stayed open, so this IdCancel comes from the Cancel that
            // Run presses afterwards and not from the sheet's own answer to OK.
            EXPECT_EQ(result, ui::IdCancel);
        } else if (c.message) {
            EXPECT_EQ(boxes->LastText(), c.message);
            EXPECT_EQ(result, ui::IdCancel);
        } else {
            EXPECT_TRUE(boxes->Calls().empty()) << boxes->LastText();
            EXPECT_EQ(result, ui::IdOk);
            EXPECT_EQ(sheet.baseIdPage.stationId, c.id);
        }
    }
}

TEST_F(ConfigDialogTest, every_page_of_both_sheets_opens_against_the_receiver) {
    for (int base : {0, 1}) {
        CGpsConfigSheet sheet(Access(), 1, base, L"");
        StayConnected(sheet);
        sheet.basePosPage.unitLabel = L"m";
        Run(sheet, [&](ui::Dialog&) {
            for (int i = 0; i < sheet.GetPageCount(); ++i) {
                ASSERT_TRUE(sheet.SetActivePage(i)) << base << " " << i;
                // The name carries role, index and tab text, for example "base_sheet_0_GNSS.png".
                // The index keeps pictures in page order, and the role keeps the second pass from
                // overwriting the first.
                const std::string name = std::string(base ? "base" : "rover") + "_sheet_" + std::to_string(i) + "_" +
                                         text::WideToAnsi(sheet.GetPage(i)->TabText()) + ".png";
                EXPECT_TRUE(TakePicture(sheet, name));
            }
            sheet.PressButton(ui::IdOk);
            EXPECT_TRUE(sheet.IsEnded());
        });
    }
}

// --- the dialog ---------------------------------------------------------------------------------

TEST_F(ConfigDialogTest, each_settings_press_carries_that_role_s_values_to_a_fresh_sheet_and_back_on_ok) {
    CConfigDlg dialog;
    dialog.receiver = Access();
    dialog.internalPort = L"COM1";
    dialog.connectedPort = L"COM1";
    // Survey mode 0 brings up the real-time pages. The test reads this off the third tab, which is
    // Link for the rover and Position for the base; in post-processing it would be Recording and
    // Site.
    dialog.settings.SurveyMode = 0;
    dialog.settings.ConfigType = 1;
    dialog.settings.AntennaHeight = 1.25;
    dialog.settings.AntennaSlant = true;
    dialog.settings.AntennaName = L"KTR205";
    dialog.settings.BaseAntennaHeight = 2.0;
    dialog.settings.BaseStationId = 12;
    dialog.settings.BaseFormat = 5;
    dialog.settings.BaseDataLink = 2;
    dialog.settings.NtripAddress = L"caster.example";
    dialog.settings.RTCMCoordTransform = true;
    dialog.settings.ListBluetoothLongRangeDevices = L"LR one;";
    dialog.settings.BaseSiteId = L"PILLAR";
    dialog.baseX = 1000.5;
    dialog.baseY = 2000.25;
    dialog.baseZ = 300.125;
    dialog.distanceUnitName = L"m";
    std::vector<std::wstring> tabs;
    const int result = Run(
        dialog,
        [&](ui::Dialog&) {
            // The list index and ConfigType share one numbering, 0 for Base and 1 for Rover.
            // Picking entry 0 below thus ends as ConfigType 0 once the dialog is closed with OK.
            EXPECT_EQ(dialog.ItemAs<ui::ComboBox>(IDC_CONFIG_ROLE)->GetCurSel(), 1);
            EXPECT_EQ(Entries(dialog, IDC_CONFIG_ROLE), (std::vector<std::wstring>{L"Base", L"Rover"}));
            EXPECT_TRUE(TakePicture(dialog, "configuration_dialog.png"));
            dialog.PressButton(IDC_CONFIG_SETTINGS); // the rover sheet: its values edited, then OK
            dialog.ItemAs<ui::ComboBox>(IDC_CONFIG_ROLE)->PickByUser(0);
            dialog.PressButton(IDC_CONFIG_SETTINGS); // the base sheet: cancelled
            dialog.PressButton(IDC_CONFIG_SETTINGS); // the base sheet again: OK
            dialog.PressButton(ui::IdOk);
        },
        [&](ui::Dialog& shown) {
            auto* sheet = dynamic_cast<CGpsConfigSheet*>(&shown);
            ASSERT_NE(sheet, nullptr);
            // Besides the tab, each entry counts a sheet shown: one means the rover sheet, two the
            // first base sheet and three the second. The choice between Cancel and OK at the end
            // of this handler depends on that count.
            tabs.push_back(Tabs(*sheet)[2]);
            if (!sheet->base) {
                EXPECT_EQ(sheet->antennaPage.height, 1.25);
                // Measurement 0 stands for a slant height and 1 for the other kind: the rover was
                // set to slant and shows 0, while the base, whose slant flag was left alone, shows
                // 1.
                EXPECT_EQ(sheet->antennaPage.measurement, 0);
                EXPECT_EQ(sheet->realTimeDiffPage.longRangeDevices, L"LR one;");
                EXPECT_EQ(sheet->roverAdvancedPage.rtcmCoordTransform, 1);
                sheet->antennaPage.height = 1.5;
                sheet->roverAdvancedPage.rtcmCoordTransform = 0;
                sheet->PressButton(ui::IdOk);
                return;
            }
            EXPECT_EQ(sheet->antennaPage.height, 2.0);
            EXPECT_EQ(sheet->antennaPage.measurement, 1);
            EXPECT_EQ(sheet->antennaPage.showVirtualAntenna, 1);
            EXPECT_EQ(sheet->baseFormatPage.format, 5);
            // This check runs for both base sheets. The first one sets the ID to 1000 and the site
            // to MARK and is then cancelled, so finding 12 and PILLAR again in the second proves
            // that a cancelled sheet leaves the settings as they were.
            EXPECT_EQ(sheet->baseIdPage.stationId, 12);
            EXPECT_EQ(sheet->baseDataLinkPage.linkKind, 2);
            EXPECT_EQ(sheet->baseDataLinkPage.ntripAddress, L"caster.example");
            EXPECT_EQ(sheet->basePosPage.siteName, L"PILLAR");
            EXPECT_EQ(sheet->basePosPage.x, 1000.5);
            EXPECT_EQ(sheet->basePosPage.height, 300.125);
            sheet->baseIdPage.stationId = 1000;
            sheet->basePosPage.siteName = L"MARK";
            sheet->PressButton(tabs.size() == 2 ? ui::IdCancel : ui::IdOk);
        });
    EXPECT_EQ(result, ui::IdOk);
    EXPECT_EQ(tabs, (std::vector<std::wstring>{L"Link", L"Position", L"Position"}));
    EXPECT_EQ(dialog.settings.ConfigType, 0);
    EXPECT_EQ(dialog.settings.AntennaHeight, 1.5);
    EXPECT_TRUE(dialog.settings.AntennaSlant);
    EXPECT_EQ(dialog.settings.AntennaName, L"KTR205");
    EXPECT_FALSE(dialog.settings.RTCMCoordTransform);
    EXPECT_EQ(dialog.settings.BaseStationId, 1000);
    EXPECT_EQ(dialog.settings.BaseSiteId, L"MARK");
    // The base height is still 2.0 although the rover's went from 1.25 to 1.5. Both roles use the
    // same antenna page, so this guards against one role's values being written into the other's
    // settings.
    EXPECT_EQ(dialog.settings.BaseAntennaHeight, 2.0);
    EXPECT_FALSE(dialog.settings.BaseAntennaSlant);
    EXPECT_EQ(dialog.baseX, 1000.5);
}

TEST_F(ConfigDialogTest, a_cancelled_sheet_changes_nothing_but_the_port_its_receiver_page_connected) {
    CConfigDlg dialog;
    dialog.receiver = Access();
    dialog.connectedPort = L"COM1";
    dialog.internalPort = L"COM1";
    dialog.settings.ConfigType = 1;
    dialog.settings.LastUsedExternalRoverComPort = L"COM3";
    std::vector<std::wstring> opened;
    // Stands in for the owner of the connection: it notes the port name and reports success if a
    // driver came along. The driver itself is destroyed when the lambda returns, as nothing keeps
    // it.
    dialog.replaceReceiver = [&](std::unique_ptr<GpsCom> driver, const std::wstring& name) {
        opened.push_back(name);
        return driver != nullptr;
    };
    Run(
        dialog,
        [&](ui::Dialog&) {
            dialog.PressButton(IDC_CONFIG_SETTINGS);
            dialog.PressButton(ui::IdCancel);
        },
        [&](ui::Dialog& shown) {
            auto& sheet = dynamic_cast<CGpsConfigSheet&>(shown);
            // The sheet is built inside the dialog, so the factory can only be put in once the
            // sheet is shown. It must be set before the page is left, because that is when a
            // driver is made.
            sheet.receiverPage.makeDriver = [](bool) { return std::make_unique<RecordingGps>(); };
            sheet.receiverPage.ItemAs<ui::Button>(IDC_RECEIVER_EXTERNAL)->Click();
            sheet.receiverPage.ItemAs<ui::Button>(IDC_RECEIVER_SERIAL)->Click();
            sheet.receiverPage.ItemAs<ui::ComboBox>(IDC_RECEIVER_PORT)->PickByUser(6);
            // Leaving the receiver page is what connects the chosen port, before anyone presses
            // OK. The Cancel that follows cannot undo it, so the dialog has to learn the new port
            // even from a cancelled sheet.
            ASSERT_TRUE(sheet.SetActivePage(1));
            sheet.PressButton(ui::IdCancel);
        });
    // Entry 6 is opened as "COM6:", with the colon, but remembered as "COM6" without it. Code that
    // compares port names has to keep the two forms apart.
    EXPECT_EQ(opened, std::vector<std::wstring>{L"COM6:"});
    EXPECT_EQ(dialog.connectedPort, L"COM6");
    EXPECT_FALSE(dialog.settings.IsExternalGps);
    EXPECT_EQ(dialog.settings.LastUsedExternalRoverComPort, L"COM3");
}

TEST_F(ConfigDialogTest, add_on_the_receiver_page_opens_the_bluetooth_scan_without_a_scan_of_the_owner) {
    CConfigDlg dialog;
    dialog.receiver = Access();
    dialog.connectedPort = L"COM1";
    dialog.internalPort = L"COM1";
    dialog.settings.ListBluetoothDevices = L"Rover A (0011A2B3C4D5):1;";
    int scans = 0;
    Run(
        dialog,
        [&](ui::Dialog&) {
            dialog.PressButton(IDC_CONFIG_SETTINGS);
            dialog.PressButton(ui::IdCancel);
        },
        [&](ui::Dialog& shown) {
            // Both the settings sheet and the scan arrive in this handler, so the scan is sorted
            // out first. The cast to a sheet reference further down would throw std::bad_cast if
            // it were given the scan dialog.
            if (dynamic_cast<CBluetoothScan*>(&shown) != nullptr) {
                ++scans;
                shown.PressButton(ui::IdCancel);
                return;
            }
            auto& sheet = dynamic_cast<CGpsConfigSheet&>(shown);
            sheet.receiverPage.ItemAs<ui::Button>(IDC_RECEIVER_EXTERNAL)->Click();
            sheet.receiverPage.ItemAs<ui::Button>(IDC_RECEIVER_BLUETOOTH)->Click();
            sheet.receiverPage.ItemAs<ui::Button>(IDC_RECEIVER_ADD)->Click();
            EXPECT_EQ(sheet.receiverPage.ItemAs<ui::ListBox>(IDC_RECEIVER_DEVICES)->GetCount(), 1)
                << "a cancelled scan adds nothing";
            sheet.PressButton(ui::IdCancel);
        });
    EXPECT_EQ(scans, 1) << "Add opened the Bluetooth Scan dialog";
}

TEST_F(ConfigDialogTest, pages_talk_to_the_receiver_the_switch_connected) {
    LinkGps second;
    second.model = 10;
    // The sheet's accessor returns whatever `current` points to at the time of the call. Pointing
    // it at `second` changes the receiver for pages that ask again, while a page holding on to an
    // old pointer would still talk to gps_.
    GpsCom* current = &gps_;
    CGpsConfigSheet sheet([&current] { return current; }, 1, 1, L"");
    sheet.receiverPage.internalPort = L"COM1";
    // Unlike in StayConnected, the two ports differ, so leaving the receiver page makes it switch.
    // Without the difference replaceReceiver would not run and `current` would stay on gps_.
    sheet.receiverPage.connectedPort = L"COM2";
    sheet.receiverPage.makeDriver = [](bool) { return std::make_unique<RecordingGps>(); };
    sheet.receiverPage.replaceReceiver = [&](std::unique_ptr<GpsCom>, const std::wstring&) {
        current = &second;
        return true;
    };
    sheet.baseDataLinkPage.uhfRadioType = 3;
    Run(sheet, [&](ui::Dialog&) {
        ASSERT_TRUE(sheet.SetActivePage(sheet.baseFormatPage));
        EXPECT_EQ(Entries(sheet.baseFormatPage, IDC_BASE_FORMAT_LIST).back(), L"RTCM 3.2") << "model 10 answers";
        EXPECT_EQ(sheet.realTimeDiffPage.receiver, &second);
        EXPECT_EQ(sheet.baseDataLinkPage.uhfRadioType, 10) << "the new receiver's radio is found anew";
    });
}

// --- base data link -----------------------------------------------------------------------------

TEST_F(ConfigDialogTest, the_link_list_and_its_button_follow_the_model_and_the_receiver) {
    // Models 9 and 10 get a fifth entry, Bluetooth Long Range, and model 5 does not. Kind 1 has a
    // settings button only with an external receiver, as the second and third rows show. Kind 4
    // has no button; where it is not offered, the page falls back to entry 0, which has one.
    const struct {
        int model, external, kind;
        size_t entries;
        bool button;
    } cases[] = {
        {5, 0, 0, 4, true},  {5, 0, 1, 4, false}, {5, 1, 1, 4, true},
        {9, 1, 4, 5, false}, {10, 0, 3, 5, true}, {5, 0, 4, 4, true} /* not offered: the first entry, UHF */,
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.model << " " << c.external << " " << c.kind);
        gps_.model = c.model;
        CGpsBaseDataLinkPage page(Access());
        page.linkKind = c.kind;
        page.externalReceiver = c.external;
        ui::PropertySheet sheet(L"Settings");
        sheet.AddPage(page);
        Run(sheet, [&](ui::Dialog& s) {
            const std::vector<std::wstring> texts = Entries(page, IDC_BASE_LINK_LIST);
            EXPECT_EQ(texts.size(), c.entries);
            if (c.entries == 5) {
                EXPECT_EQ(texts.back(), L"Bluetooth Long Range");
            }
            EXPECT_EQ(Shown(page, IDC_BASE_LINK_SETTINGS), c.button);
            // Switches between two entries with the page open, to show that the button follows
            // each pick by the user and is not merely set up when the page is first shown.
            if (c.model == 9) {
                page.ItemAs<ui::ComboBox>(IDC_BASE_LINK_LIST)->PickByUser(0);
                EXPECT_TRUE(Shown(page, IDC_BASE_LINK_SETTINGS));
                page.ItemAs<ui::ComboBox>(IDC_BASE_LINK_LIST)->PickByUser(4);
                EXPECT_FALSE(Shown(page, IDC_BASE_LINK_SETTINGS));
                EXPECT_TRUE(TakePicture(s, "base_link_page.png"));
            }
            s.PressButton(ui::IdOk);
        });
        // Closing with OK stores the selection that was on view. Kind 4 on a model with four
        // entries was shown as entry 0 and is stored as 0; the other rows come back unchanged.
        EXPECT_EQ(page.linkKind, c.kind == 4 && c.entries == 4 ? 0 : c.kind);
    }
}

TEST_F(ConfigDialogTest, other_device_opens_com5_at_the_receiver_s_baud_and_sends_the_chosen_port) {
    // An external receiver is addressed on port A and the built-in one on port B, and only the
    // latter gets the ",ON" suffix. Choosing a port other than COM5 sends its name with BTP in
    // place of the port settings. The baud query comes first in each row.
    const struct {
        int external;
        bool answers;
        const wchar_t* chosenPort; // what the serial-port sheet gives back
        int expectedBaud;
        std::vector<std::string> sent;
    } cases[] = {
        {1, true, L"COM5", 7, {"$PZEBQ,PRT,A", "$PZEBS,PRT,A,7"}},
        {0, false, L"COM5", 5, {"$PZEBQ,PRT,B", "$PZEBS,PRT,B,5,ON"}},
        {0, true, L"COM8", 7, {"$PZEBQ,PRT,B", "$PZEBS,BTP,COM8"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.external);
        gps_.ClearSent();
        // A silenced PRT makes the query fail although the driver has already written 7 into the
        // output. The sheet must then open with 5, which shows that the page drops the value of a
        // failed query.
        gps_.silent = c.answers ? std::set<std::string>{} : std::set<std::string>{"PRT"};
        CGpsBaseDataLinkPage page(Access());
        page.linkKind = CGpsBaseDataLinkPage::kOther;
        page.externalReceiver = c.external;
        ui::PropertySheet sheet(L"Settings");
        sheet.AddPage(page);
        int shown = 0;
        Run(
            sheet, [&](ui::Dialog&) { page.PressButton(IDC_BASE_LINK_SETTINGS); },
            [&](ui::Dialog& d) {
                auto* serial = dynamic_cast<COtherConfigSheet*>(&d);
                ASSERT_NE(serial, nullptr);
                ++shown;
                EXPECT_EQ(serial->port, L"COM5");
                EXPECT_EQ(serial->baudIndex, c.expectedBaud);
                serial->port = c.chosenPort;
                // Ends the form directly instead of pressing its OK button, so the port set here
                // goes back as it is, without the form first reading its own controls.
                d.EndDialog(ui::IdOk);
            });
        EXPECT_EQ(shown, 1);
        // Run cancels the outer sheet afterwards, yet the port is kept. The page takes the values
        // over when the inner form ends with OK, not when the sheet around it closes.
        EXPECT_EQ(page.externalPort, c.chosenPort);
        EXPECT_EQ(gps_.Sent(), c.sent);
    }
}

TEST_F(ConfigDialogTest, the_gsm_link_asks_the_modem_s_pin_only_when_none_is_known_and_sends_it) {
    const struct {
        const wchar_t* pin;
        std::vector<std::string> sent;
    } cases[] = {
        {L"", {"$PZEBQ,GSM", "$PZEBS,GSM,4321,"}},
        {L"1111", {"$PZEBS,GSM,1111,"}},
    };
    for (const auto& c : cases) {
        gps_.ClearSent();
        CGpsBaseDataLinkPage page(Access());
        page.linkKind = CGpsBaseDataLinkPage::kGsm;
        page.externalReceiver = 1;
        page.gsmPin = c.pin;
        ui::PropertySheet sheet(L"Settings");
        sheet.AddPage(page);
        Run(
            sheet, [&](ui::Dialog&) { page.PressButton(IDC_BASE_LINK_SETTINGS); },
            [&](ui::Dialog& d) {
                auto* gsm = dynamic_cast<CGsmConfigSheet*>(&d);
                ASSERT_NE(gsm, nullptr);
                EXPECT_EQ(gsm->role, CGsmConfigSheet::kBase);
                EXPECT_EQ(gsm->pinShown, 1);
                EXPECT_EQ(gsm->phone, L"");
                // The first character tells whether the row has a PIN at all. An empty string
                // holds the terminating null there, so the modem's answer is expected.
                EXPECT_EQ(gsm->pin, c.pin[0] ? c.pin : L"4321");
                d.PressButton(ui::IdOk);
            });
        EXPECT_EQ(gps_.Sent(), c.sent) << c.pin;
    }
}

TEST_F(ConfigDialogTest, the_network_sheet_gets_the_page_s_values_and_gives_them_back_on_ok) {
    CGpsBaseDataLinkPage page(Access());
    page.linkKind = CGpsBaseDataLinkPage::kNetwork;
    page.networkProtocol = 1;
    page.externalReceiver = 1;
    page.gsmPin = L"1234";
    page.gprsAccessPoint = L"internet";
    page.gprsUser = L"user";
    page.gprsPassword = L"secret";
    page.ntripAddress = L"caster.example";
    page.ntripPort = 2101;
    page.ntripUser = L"rover";
    page.ntripPassword = L"pass";
    page.ntripMountPoint = L"BASE1";
    page.ipAddress = L"10.1.1.1";
    page.ipPort = 9000;
    ui::PropertySheet sheet(L"Settings");
    sheet.AddPage(page);
    // Cancel comes first on purpose. The second round repeats all the checks on the incoming
    // values, so it would fail if any edit from the cancelled round, such as mode 0 or port 9100,
    // had reached the page.
    for (int answer : {ui::IdCancel, ui::IdOk}) {
        Run(
            sheet, [&](ui::Dialog&) { page.PressButton(IDC_BASE_LINK_SETTINGS); },
            [&](ui::Dialog& d) {
                auto* network = dynamic_cast<CNetworkConfigSheet*>(&d);
                ASSERT_NE(network, nullptr);
                EXPECT_EQ(network->role, CNetworkConfigSheet::kBase);
                EXPECT_EQ(network->mode, 1);
                EXPECT_EQ(network->externalReceiver, 1);
                EXPECT_EQ(network->gprsPin, L"1234");
                EXPECT_EQ(network->gprsAccessPoint, L"internet");
                EXPECT_EQ(network->gprsLogin, L"user");
                EXPECT_EQ(network->gprsPassword, L"secret");
                EXPECT_EQ(network->ntripHost, L"caster.example");
                EXPECT_EQ(network->ntripPort, 2101);
                EXPECT_EQ(network->ntripLogin, L"rover");
                EXPECT_EQ(network->ntripPassword, L"pass");
                EXPECT_EQ(network->ntripMountPoint, L"BASE1");
                EXPECT_EQ(network->ipHost, L"10.1.1.1");
                EXPECT_EQ(network->ipPort, 9000);
                // What the sheet's pages would leave after a user's edits.
                network->mode = 0;
                network->gprsPin = L"9999";
                network->ipHost = L"192.0.2.7";
                network->ipPort = 9100;
                network->ntripMountPoint = L"BASE2";
                d.EndDialog(answer);
            });
    }
    EXPECT_EQ(page.networkProtocol, 0);
    EXPECT_EQ(page.gsmPin, L"9999");
    EXPECT_EQ(page.ipAddress, L"192.0.2.7");
    EXPECT_EQ(page.ipPort, 9100);
    EXPECT_EQ(page.ntripMountPoint, L"BASE2");
    EXPECT_EQ(page.ntripAddress, L"caster.example");
    EXPECT_TRUE(gps_.Sent().empty()) << "the page sends nothing itself";
}

TEST_F(ConfigDialogTest, the_uhf_sheet_gets_and_gives_back_the_radio_type) {
    // The link kind is left at its default, which is enough for the settings button to open the
    // UHF sheet. The link list test agrees, as its fallback entry 0 is UHF.
    CGpsBaseDataLinkPage page(Access());
    page.uhfRadioType = 4;
    ui::PropertySheet sheet(L"Settings");
    sheet.AddPage(page);
    Run(
        sheet, [&](ui::Dialog&) { page.PressButton(IDC_BASE_LINK_SETTINGS); },
        [&](ui::Dialog& d) {
            auto* uhf = dynamic_cast<CUhfConfigSheet*>(&d);
            ASSERT_NE(uhf, nullptr);
            EXPECT_EQ(uhf->rover, 0);
            EXPECT_EQ(uhf->radioType, 4);
            uhf->radioType = 2;
            d.EndDialog(ui::IdOk);
        });
    EXPECT_EQ(page.uhfRadioType, 2);
}

// --- base format --------------------------------------------------------------------------------

TEST_F(ConfigDialogTest, the_format_list_offers_rtcm_3_2_to_models_9_and_10_and_keeps_an_unoffered_format) {
    const struct {
        int model, format;
        size_t entries;
        int selected;
    } cases[] = {{5, 4, 8, 4}, {9, 8, 9, 8}, {10, 0, 9, 0}, {5, 8, 8, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.model << " " << c.format);
        gps_.model = c.model;
        CGpsBaseFormatPage page(Access());
        page.format = c.format;
        ui::PropertySheet sheet(L"Settings");
        sheet.AddPage(page);
        Run(sheet, [&](ui::Dialog& s) {
            const std::vector<std::wstring> texts = Entries(page, IDC_BASE_FORMAT_LIST);
            ASSERT_EQ(texts.size(), c.entries);
            EXPECT_EQ(texts[7], L"RTCM  3.0 & 3.1");
            EXPECT_EQ(page.ItemAs<ui::ListBox>(IDC_BASE_FORMAT_LIST)->GetCurSel(), c.selected);
            if (c.model == 9) {
                EXPECT_TRUE(TakePicture(s, "base_format_page.png"));
            }
            s.PressButton(ui::IdOk);
        });
        EXPECT_EQ(page.format, c.format) << "left without a choice, the format stays";
    }
}

// --- base position ------------------------------------------------------------------------------

// Taps `feature` in the go-to list, which closes it with OK.
void ChooseFeature(CGotoDlg& list, int feature) { list.TapFeature(feature); }

// Adds a job on disk holding a single point, KNOWN, as feature 0. A position saved by a page
// therefore becomes feature 1, and a count of 1 means that nothing was saved.
class BasePositionTest : public ConfigDialogTest {
protected:
    void SetUp() override {
        ConfigDialogTest::SetUp();
        std::filesystem::create_directories(root_ + "/My Documents");
        ASSERT_EQ(job_.Save(L"\\My Documents\\base.csv"), 1);
        // The job owns the storage and this is only a borrowed pointer, usable while job_ lives.
        // The cast is unchecked, so layer 0 has to be a vector layer.
        storage_ = static_cast<VectorLayer*>(job_.GetVectorLayer(0))->GetStorage();
        // Given in metres and chosen to be round in feet: 1524 / 0.3048 is 5000, 3048 / 0.3048 is
        // 10000 and 30.48 / 0.3048 is 100. The known point test can then compare exactly.
        AddPoint(L"KNOWN", {1524.0, 3048.0, 30.48});
    }
    void AddPoint(const std::wstring& name, MapPoint point) {
        AttributeValues values{};
        SetAttributeText(values[0], name);
        ASSERT_TRUE(storage_->AddPoint(point, values, nullptr));
    }
    // A projected job in metres shown in international feet.
    void InFeet(CGpsBasePosPage& page) {
        page.jobMap = &job_;
        page.unitLabel = L"ft";
        page.services.metresToDistUnits = [](double m) { return m / 0.3048; };
        page.services.distUnitsToMetres = [](double d) { return d * 0.3048; };
        page.services.metresToLinearUnit = [](double m) { return m; };
        page.services.jobOpen = [] { return true; };
        page.services.currentPosition = [](double& x, double& y, double& z) {
            // The extra 0.0004 m matters: 1000.0004 / 0.3048 is 3280.8412 and rounds to 3280.841,
            // while 1000 / 0.3048 would round to 3280.840. The last digit thus shows that
            // conversion comes before rounding.
            x = 1000.0004, y = 2000.0, z = 100.0;
            return true;
        };
        page.services.currentPositionXY = [](double& x, double& y) {
            x = 1000.0004, y = 2000.0;
            return true;
        };
    }
    std::wstring Text(CGpsBasePosPage& page, int id) { return page.Item(id)->GetText(); }

    SurveyJob job_;
    VectorStorage* storage_ = nullptr;
};

TEST_F(BasePositionTest, a_feet_job_shows_easting_and_northing_and_current_position_rounds_to_a_thousandth) {
    CGpsBasePosPage page(1);
    InFeet(page);
    page.siteName = L"OLD";
    ui::PropertySheet sheet(L"Settings");
    sheet.AddPage(page);
    ui::MessageBoxRecorder boxes(ui::IdYes);
    Run(sheet, [&](ui::Dialog& s) {
        EXPECT_EQ(Text(page, IDC_BASE_FIRST_LABEL), L"Easting:");
        EXPECT_EQ(Text(page, IDC_BASE_SECOND_LABEL), L"Northing:");
        for (int id : {IDC_BASE_FIRST_UNIT, IDC_BASE_SECOND_UNIT, IDC_BASE_ALTITUDE_UNIT})
            EXPECT_EQ(Text(page, id), L"ft");
        EXPECT_EQ(page.modified, 0) << "showing the values changes nothing";
        page.PressButton(IDC_BASE_CURRENT_POSITION);
        // Taking over the current position empties the site name, since OLD belonged to other
        // coordinates. This also matters for saving, because a position without a name is not
        // offered to the job.
        EXPECT_EQ(Text(page, IDC_BASE_SITE), L"");
        EXPECT_EQ(page.x, 3280.841);
        EXPECT_EQ(page.y, 6561.68);
        EXPECT_EQ(page.height, 328.084);
        EXPECT_EQ(page.modified, 1);
        EXPECT_TRUE(TakePicture(s, "base_position_page_feet.png"));
        s.PressButton(ui::IdOk); // no name: no question
        EXPECT_TRUE(s.IsEnded());
    });
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_EQ(storage_->GetFeatureCount(), 1);

    // Named, the changed position is offered to the job; Yes stores it in the job's unit.
    Run(sheet, [&](ui::Dialog& s) {
        // The same page object is shown again and still holds the position from the first run.
        // Only the name was missing, so giving one is enough to bring up the question.
        page.Item(IDC_BASE_SITE)->SetText(L"BASE1");
        s.PressButton(ui::IdOk);
    });
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.LastText(), L"Save base position to the current job?");
    ASSERT_EQ(storage_->GetFeatureCount(), 2);
    MapPoint stored;
    ASSERT_TRUE(storage_->GetPoint(1, stored));
    // What is stored is the rounded display value turned back into metres, 3280.841 * 0.3048 =
    // 1000.00034, not the 1000.0004 first measured. The tolerance of 1e-6 is tight enough to tell
    // the two apart.
    EXPECT_NEAR(stored.x, 3280.841 * 0.3048, 1e-6);
    EXPECT_NEAR(stored.y, 6561.68 * 0.3048, 1e-6);
    EXPECT_NEAR(stored.z, 328.084 * 0.3048, 1e-6);
    AttributeValues values{};
    ASSERT_TRUE(storage_->ReadAttributes(1, values, nullptr));
    EXPECT_EQ(std::wstring(values[0].text), L"BASE1");
    EXPECT_EQ(std::wstring(values[1].text), L"");
    EXPECT_EQ(page.modified, 0);

    // Unchanged since the question: it does not come again.
    Run(sheet, [&](ui::Dialog& s) { s.PressButton(ui::IdOk); });
    // The recorder spans all three runs, so the count staying at 1 means this last OK asked
    // nothing. Saving had put `modified` back to 0.
    EXPECT_EQ(boxes.Calls().size(), 1u);
}

TEST_F(BasePositionTest, the_known_point_button_takes_the_go_to_list_s_point_and_name) {
    CGpsBasePosPage page(1);
    InFeet(page);
    int references = 0;
    // Replaces the service set by InFeet with one that counts its calls. The count is checked
    // while the list is open, so the position must be fetched before the list is shown, and only
    // once.
    page.services.currentPositionXY = [&references](double& x, double& y) {
        ++references;
        x = 1000.0004, y = 2000.0;
        return true;
    };
    ui::PropertySheet sheet(L"Settings");
    sheet.AddPage(page);
    int lists = 0;
    Run(
        sheet,
        [&](ui::Dialog& s) {
            page.PressButton(IDC_BASE_PICK_POINT);
            EXPECT_EQ(Text(page, IDC_BASE_SITE), L"KNOWN");
            EXPECT_EQ(page.x, 5000.0);
            EXPECT_EQ(page.y, 10000.0);
            EXPECT_EQ(page.height, 100.0);
            s.PressButton(ui::IdCancel);
        },
        [&](ui::Dialog& d) {
            auto* list = dynamic_cast<CGotoDlg*>(&d);
            ASSERT_NE(list, nullptr);
            ++lists;
            EXPECT_EQ(references, 1) << "the list measures from the current position";
            ChooseFeature(*list, 0);
        });
    EXPECT_EQ(lists, 1);
}

TEST_F(BasePositionTest, a_geographic_job_edits_latitude_and_longitude_in_degrees_minutes_seconds) {
    CGpsBasePosPage page(1);
    InFeet(page);
    page.geographic = 1;
    // In a geographic job x is the longitude and y the latitude, yet the first box is the
    // latitude. The boxes are thus crossed against the members: the first shows y, ending in S for
    // -46.05, and the second shows x, ending in E for 14.5.
    page.x = 14.5054321;
    page.y = -46.0512345;
    page.height = 295.125;
    ui::PropertySheet sheet(L"Settings");
    sheet.AddPage(page);
    Run(sheet, [&](ui::Dialog& s) {
        EXPECT_NE(page.ItemAs<CGeoEdit>(IDC_BASE_FIRST), nullptr);
        EXPECT_EQ(Text(page, IDC_BASE_FIRST_LABEL), L"Latitude:");
        EXPECT_EQ(Text(page, IDC_BASE_FIRST).back(), L'S');
        EXPECT_EQ(Text(page, IDC_BASE_SECOND).back(), L'E');
        page.PressButton(IDC_BASE_CURRENT_POSITION);
        // Angles are neither converted nor rounded, so the service's number arrives untouched,
        // while the height of 100 m becomes 328.084 ft. The value serves only for this comparison,
        // being far outside the range of a longitude.
        EXPECT_EQ(page.x, 1000.0004) << "degrees stay as they are";
        EXPECT_EQ(page.height, 328.084) << "the height is a length in the display unit";
        page.x = 14.5054321;
        page.y = -46.0512345;
        // Writes the restored members into the boxes. Without it OK would read back the texts left
        // by the current position, and the checks below would not test the round trip through
        // degrees, minutes and seconds.
        page.UpdateData(false);
        s.PressButton(ui::IdOk);
    });
    EXPECT_NEAR(page.y, -46.0512345, 1e-8);
    EXPECT_NEAR(page.x, 14.5054321, 1e-8);
}

TEST_F(BasePositionTest, in_post_processing_the_page_asks_the_site_alone_and_never_offers_to_save) {
    // Argument 0 makes this the post-processing page, titled Site. The name is filled in and the
    // recorder would answer Yes, so the lack of a question comes from the mode and not from a
    // missing name or a refusal.
    CGpsBasePosPage page(0);
    InFeet(page);
    ui::PropertySheet sheet(L"Settings");
    sheet.AddPage(page);
    ui::MessageBoxRecorder boxes(ui::IdYes);
    Run(sheet, [&](ui::Dialog& s) {
        EXPECT_EQ(page.TabText(), L"Site");
        EXPECT_TRUE(Shown(page, IDC_BASE_SITE));
        EXPECT_TRUE(Shown(page, IDC_BASE_PICK_POINT));
        for (int id : {IDC_BASE_FIRST_LABEL, IDC_BASE_FIRST, IDC_BASE_FIRST_UNIT, IDC_BASE_SECOND_LABEL,
                       IDC_BASE_SECOND, IDC_BASE_SECOND_UNIT, IDC_BASE_ALTITUDE_LABEL, IDC_BASE_ALTITUDE,
                       IDC_BASE_ALTITUDE_UNIT, IDC_BASE_CURRENT_POSITION})
            EXPECT_FALSE(Shown(page, id)) << id;
        page.Item(IDC_BASE_SITE)->SetText(L"STATIC1");
        s.PressButton(ui::IdOk);
    });
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_EQ(page.siteName, L"STATIC1");
    EXPECT_EQ(storage_->GetFeatureCount(), 1);
}

TEST_F(BasePositionTest, with_the_large_keyboard_a_tap_opens_the_keyboard_of_the_box_and_marks_the_page_modified) {
    // The keyboard keeps state outside its dialog objects, so it is cleared here to keep earlier
    // use from affecting the forms this test opens.
    CKeyboardDlg::ResetState();
    StoreLargeKeyboard(true);
    CGpsBasePosPage page(1);
    InFeet(page);
    page.geographic = 1;
    ui::PropertySheet sheet(L"Settings");
    sheet.AddPage(page);
    std::vector<std::string> opened;
    auto tap = [&](int id) {
        // Taps the middle of the box as laid out on screen, so the test goes through the page's
        // own handling of a tap instead of calling a handler directly.
        const ui::Rect r = page.Item(id)->GetWindowRect();
        ui::SimulateTap(page, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    };
    Run(
        sheet,
        [&](ui::Dialog& s) {
            tap(IDC_BASE_SITE);
            EXPECT_EQ(page.Item(IDC_BASE_SITE)->GetText(), L"TAPPED");
            EXPECT_EQ(page.modified, 1);
            // Cleared between taps, so that each check speaks for the tap just before it. The last
            // clearing also matters on OK: the page has a name by then, and a modified position
            // would bring up the save question, which no recorder here would answer.
            page.modified = 0;
            tap(IDC_BASE_FIRST);
            EXPECT_EQ(page.Item(IDC_BASE_FIRST)->GetText(), L" 12\u00B0 30' 0.00000\" S");
            EXPECT_EQ(page.modified, 1);
            page.modified = 0;
            tap(IDC_BASE_ALTITUDE); // cancelled: the box keeps its text
            EXPECT_EQ(page.modified, 0);
            s.PressButton(ui::IdOk);
        },
        [&](ui::Dialog& d) {
            // The latitude keyboard is tested for first. If it also passes as a CKeyboardDlg, the
            // other order would note it as "text" and type the wrong string into it.
            if (dynamic_cast<CLatKeyboardDlg*>(&d)) {
                opened.push_back("latitude");
                d.Item(IDC_KEYBOARD_EDIT)->SetText(L" 12\u00B0 30' 0.00000\" S");
            } else if (dynamic_cast<CKeyboardDlg*>(&d)) {
                opened.push_back("text");
                d.Item(IDC_KEYBOARD_EDIT)->SetText(L"TAPPED");
            }
            // The third keyboard belongs to the altitude box and is cancelled. TAPPED has been
            // typed into it by then, so the unmarked page shows that a cancelled keyboard hands
            // nothing over.
            d.PressButton(opened.size() == 3 ? ui::IdCancel : ui::IdOk);
        });
    // The setting is stored outside the page and outlives it, so it is switched off again before
    // the checks.
    StoreLargeKeyboard(false);
    EXPECT_EQ(opened, (std::vector<std::string>{"text", "latitude", "text"}));
    EXPECT_EQ(page.siteName, L"TAPPED");
    // 12 degrees 30 minutes south is -(12 + 30 / 60) = -12.5. It lands in y because the first box
    // of a geographic job is the latitude.
    EXPECT_NEAR(page.y, -12.5, 1e-9);
}

} // namespace
