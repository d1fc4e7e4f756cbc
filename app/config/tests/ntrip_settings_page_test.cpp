// The network sheet's NTRIP page offscreen, against a receiver that logs what it is sent: the caster
// list saved by name, the base layout, the browse with its station dialog, and the receiver's caster
// settings given back after it.
#include "app/config/link_lists/link_fields.h"
#include "app/config/links/link_resources.h"
#include "app/config/links/network_config_sheet.h"
#include "app/config/links/ntrip_station_dialog.h"
#include "fake_link_receiver.h"
#include "link_forms_fixture.h"
#include "platform/ui/buttons.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/modal_hooks.h"

#include <functional>

namespace {

using Calls = std::vector<std::string>;

// The tests compare three things: the texts on the page, the values the sheet holds after the run,
// and the calls logged by the fake receiver. The caster list goes through its file, which the
// helpers write before a run and read back after it.
class NtripPageTest : public LinkFormsTest {
protected:
    // Runs a network sheet in NTRIP mode: `onPage` acts on the NTRIP page, then OK (or Cancel).
    // Station dialogs go to `onStations`.
    int Run(CNetworkConfigSheet& sheet, const std::function<void(CNtripSettingsPage&)>& onPage,
            const std::function<void(CNtripStationDialog&)>& onStations = {}, bool ok = true) {
        // The station dialog opens from inside onPage, while the sheet's own call of this hook is
        // still running, so the hook is entered a second time. Its branch must return before the
        // sheet's part, or the page actions would start again.
        ui::ScopedModalHook hook([&](ui::Dialog& d) {
            if (auto* stations = dynamic_cast<CNtripStationDialog*>(&d)) {
                if (onStations)
                    onStations(*stations);
                return;
            }
            if (&d != &sheet)
                return;
            // The NTRIP page is the last one in this mode: index 1 without the GPRS page, index 2
            // with it.
            sheet.SetActivePage(sheet.GetPageCount() - 1);
            onPage(sheet.ntripPage);
            d.PressButton(ok ? ui::IdOk : ui::IdCancel);
        });
        return sheet.DoModal();
    }

    static std::wstring Text(ui::Dialog& page, int id) { return page.Item(id)->GetText(); }
    static void Type(ui::Dialog& page, int id, const std::wstring& text) { page.Item(id)->SetText(text); }

    // Starts from an empty list and saves it over the file, so nothing from an earlier run or case
    // remains. A failed ASSERT leaves only this helper, not the test that called it.
    static void SaveList(std::initializer_list<std::pair<const char*, const char*>> entries) {
        NtripDataList list;
        for (const auto& [name, host] : entries) {
            NtripData r;
            linklists::SetField(r.name, name);
            linklists::SetField(r.host, host);
            // The same port for each entry. The tests that look for an entry by the sheet's
            // values, or pick one, count on 2101.
            r.port = 2101;
            list.AddEntry(false, r);
        }
        ASSERT_TRUE(list.Save());
    }
    static std::vector<std::string> ListNames() {
        NtripDataList list;
        list.Load();
        std::vector<std::string> names;
        for (int i = 0; i < list.GetCount(); ++i)
            names.push_back(std::string(list.GetAt(i).name) + "@" + list.GetAt(i).host);
        return names;
    }

    // Shared by the sheets of one test, so its call log keeps growing until the test clears it.
    FakeLinkReceiver receiver_;
};

TEST_F(NtripPageTest, ok_saves_under_an_equal_name_in_place_and_any_other_name_at_the_top) {
    // "Wor" and "Workshop" stand on either side of "Work": a comparison of beginnings only would
    // take one of them for the saved entry and replace it. Whole names are compared, so both
    // become new entries at the top.
    const struct {
        const wchar_t* name;
        const wchar_t* host;
        std::vector<std::string> after;
    } cases[] = {
        {L"WORK", L"new.caster", {"Home@home.caster", "WORK@new.caster"}}, // case ignored: replaced in place
        {L"Wor", L"short.caster", {"Wor@short.caster", "Home@home.caster", "Work@work.caster"}},
        {L"Workshop", L"long.caster", {"Workshop@long.caster", "Home@home.caster", "Work@work.caster"}},
        {L"Other", L"", {"Home@home.caster", "Work@work.caster"}}, // no host: nothing saved
    };
    for (const auto& c : cases) {
        // Saved again for each case, since the OK of the case before has changed the list.
        SaveList({{"Home", "home.caster"}, {"Work", "work.caster"}});
        const std::string file = root_ + "/ntrip_data.txt";
        // The file is set back by an hour so that a new write gives a clearly later time, even
        // where the file system keeps coarse times.
        std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
        // Read back from the file, not taken from the value just set, because the file system may
        // have rounded it.
        const auto before = std::filesystem::last_write_time(file);
        {
            CNetworkConfigSheet sheet(&receiver_, 1, 0, L"Network Settings", 1);
            EXPECT_EQ(Run(sheet, [&](CNtripSettingsPage& page) {
                          page.ItemAs<ui::ComboBox>(IDC_NTRIP_NAME)->SetText(c.name);
                          Type(page, IDC_NTRIP_HOST, c.host);
                          Type(page, IDC_NTRIP_PORT, L"70000"); // out of range: 0
                      }),
                      ui::IdOk);
            // The sheet gets the host back even when it is empty and no entry is saved for it.
            EXPECT_EQ(sheet.ntripHost, c.host);
            EXPECT_EQ(sheet.ntripPort, 0);
        }
        EXPECT_EQ(ListNames(), c.after) << c.name;
        // Holds for the case without a host too, where the list itself stays as it was.
        EXPECT_GT(std::filesystem::last_write_time(file), before) << "the file is written on every OK";
    }
}

TEST_F(NtripPageTest, opening_selects_the_entry_of_the_sheets_values_and_del_empties_the_last_one) {
    SaveList({{"Home", "home.caster"}});
    CNetworkConfigSheet sheet(&receiver_, 1, 0, L"Network Settings", 1);
    // Host and port equal those of the saved "Home", which is how the page finds the entry to
    // select when it opens.
    sheet.ntripHost = L"home.caster";
    sheet.ntripPort = 2101;
    Run(sheet, [&](CNtripSettingsPage& page) {
        auto* names = page.ItemAs<ui::ComboBox>(IDC_NTRIP_NAME);
        EXPECT_EQ(names->GetCurSel(), 0);
        EXPECT_TRUE(page.Item(IDC_NTRIP_DEL)->IsEnabled());
        // Removing the only entry leaves nothing to select, so the fields are cleared, the port
        // falls to 0 and the button switches itself off.
        page.PressButton(IDC_NTRIP_DEL);
        EXPECT_EQ(names->GetCount(), 0);
        EXPECT_EQ(names->GetText(), L"");
        EXPECT_EQ(Text(page, IDC_NTRIP_HOST), L"");
        EXPECT_EQ(Text(page, IDC_NTRIP_PORT), L"0");
        EXPECT_FALSE(page.Item(IDC_NTRIP_DEL)->IsEnabled());
    });
    // Read from the file after OK: the deletion was saved, not just shown.
    EXPECT_TRUE(ListNames().empty());

    // Values that match no entry: an empty name and a disabled "Del".
    SaveList({{"Home", "home.caster"}});
    CNetworkConfigSheet other(&receiver_, 1, 0, L"Network Settings", 1);
    other.ntripHost = L"elsewhere";
    Run(other, [&](CNtripSettingsPage& page) {
        EXPECT_EQ(page.ItemAs<ui::ComboBox>(IDC_NTRIP_NAME)->GetText(), L"");
        EXPECT_FALSE(page.Item(IDC_NTRIP_DEL)->IsEnabled());
        // A choice from the list fills the fields from the entry and gives the button something to
        // delete.
        page.ItemAs<ui::ComboBox>(IDC_NTRIP_NAME)->PickByUser(0);
        EXPECT_EQ(Text(page, IDC_NTRIP_HOST), L"home.caster");
        EXPECT_EQ(Text(page, IDC_NTRIP_PORT), L"2101");
        EXPECT_TRUE(page.Item(IDC_NTRIP_DEL)->IsEnabled());
        // "Hom" is only the beginning of "Home". No entry has that whole name, so there is nothing
        // to delete, although the fields still hold Home's values.
        page.ItemAs<ui::ComboBox>(IDC_NTRIP_NAME)->TypeByUser(L"Hom");
        EXPECT_FALSE(page.Item(IDC_NTRIP_DEL)->IsEnabled());
    });
}

TEST_F(NtripPageTest, a_base_page_has_no_login_row_and_hands_back_an_empty_login) {
    CNetworkConfigSheet sheet(&receiver_, 1, 0, L"Network Settings", 0);
    // Set on purpose although a base shows no login: the run must hand it back empty and leave the
    // password as it was.
    sheet.ntripLogin = L"someone";
    sheet.ntripPassword = L"secret";
    Run(sheet, [&](CNtripSettingsPage& page) {
        EXPECT_FALSE(page.Item(IDC_NTRIP_LOGIN)->IsVisible());
        EXPECT_FALSE(page.Item(IDC_NTRIP_LOGIN_LABEL)->IsVisible());
        EXPECT_FALSE(page.Item(IDC_NTRIP_SEND_POSITION)->IsVisible());
        // The password row takes the login row's place.
        EXPECT_EQ(page.Item(IDC_NTRIP_PASSWORD)->GetWindowRect().top, page.Item(IDC_NTRIP_LOGIN)->GetWindowRect().top);
        EXPECT_EQ(Text(page, IDC_NTRIP_PASSWORD), L"secret");
    });
    EXPECT_EQ(sheet.ntripLogin, L"");
    EXPECT_EQ(sheet.ntripPassword, L"secret");
}

TEST_F(NtripPageTest, a_text_that_would_break_the_receiver_command_keeps_the_user_on_the_page) {
    // In NMEA-style commands a comma separates fields, an asterisk starts the checksum and CR LF
    // ends the sentence. Each text holds one of these, so it would change the command it is put
    // into.
    const struct {
        int id;
        const wchar_t* text;
        const wchar_t* label;
    } cases[] = {{IDC_NTRIP_HOST, L"caster,evil", L"The caster address"},
                 {IDC_NTRIP_PASSWORD, L"pa*ss", L"The password"},
                 {IDC_NTRIP_MOUNT_POINT, L"MP\r\n$PZEBS", L"The mount point"}};
    for (const auto& c : cases) {
        CNetworkConfigSheet sheet(&receiver_, 1, 0, L"Network Settings", 1);
        // Catches the message boxes, so none waits for a click, and keeps their texts for the
        // checks below.
        ui::MessageBoxRecorder messages;
        bool stayed = false;
        Run(sheet, [&](CNtripSettingsPage& page) {
            Type(page, c.id, c.text);
            // An OK of the test's own, before the one Run() presses. The sheet must still exist
            // afterwards, which means the page refused to close.
            sheet.PressButton(ui::IdOk);
            stayed = sheet.IsCreated();
            // With the text corrected, Run()'s OK goes through. That is why exactly one message is
            // expected for the two presses.
            Type(page, c.id, L"fine");
        });
        EXPECT_TRUE(stayed) << c.label;
        ASSERT_EQ(messages.Calls().size(), 1u) << c.label;
        // rfind() with position 0 can match only at the start, so the message has to begin with
        // the field's label.
        EXPECT_EQ(messages.LastText().rfind(c.label, 0), 0u) << "names the field";
        EXPECT_EQ(messages.LastText().find(c.text), std::wstring::npos) << "never shows the value";
        // Only the first case types into the host box. In the others the sheet's host stays empty,
        // and that doesn't hold up OK.
        EXPECT_EQ(sheet.ntripHost, c.id == IDC_NTRIP_HOST ? L"fine" : L"");
    }
}

// The position 46.05 N 14.50 E and three stations: distances on the sphere of the receiver.
class NtripBrowseTest : public NtripPageTest {
protected:
    // The table is out of order and some texts have blanks around them, so the dialog has to trim
    // and sort. Without trimming, the blanks before ALFA would stay in the mount point handed
    // back.
    void SetUp() override {
        NtripPageTest::SetUp();
        receiver_.hasPosition = true;
        receiver_.position.latitude = 46.05;
        receiver_.position.longitude = 14.50;
        receiver_.position.fixStatus = 1;
        receiver_.table = {FakeLinkReceiver::Station("ZETA", " Far away ", 47.05, 14.50),
                           FakeLinkReceiver::Station("  ALFA ", "Near", 46.10, 14.50, 1, 0),
                           FakeLinkReceiver::Station("MID", "Middle", 46.50, 14.50)};
    }
    // "KEEP" is no station of the table, so a mount point replaced by the browse is easy to tell
    // from one left alone. The port is a parameter for the test that browses with 0.
    void Fill(CNtripSettingsPage& page, const wchar_t* port = L"2101") {
        Type(page, IDC_NTRIP_HOST, L"caster.example");
        Type(page, IDC_NTRIP_PORT, port);
        Type(page, IDC_NTRIP_LOGIN, L"user");
        Type(page, IDC_NTRIP_PASSWORD, L"pass");
        Type(page, IDC_NTRIP_MOUNT_POINT, L"KEEP");
    }
};

TEST_F(NtripBrowseTest, lists_the_stations_by_mount_point_with_whole_distances_and_returns_the_choice) {
    CNetworkConfigSheet sheet(&receiver_, 1, 0, L"Network Settings", 1);
    std::vector<std::vector<std::wstring>> rows;
    Run(
        sheet,
        [&](CNtripSettingsPage& page) {
            Fill(page);
            // Returns only after the station dialog has closed, so the mount point and the check
            // box can be read directly below.
            page.PressButton(IDC_NTRIP_BROWSE);
            EXPECT_EQ(Text(page, IDC_NTRIP_MOUNT_POINT), L"ALFA");
            EXPECT_EQ(page.ItemAs<ui::CheckBox>(IDC_NTRIP_SEND_POSITION)->GetCheck(), 1) << "ALFA wants NMEA";
        },
        [&](CNtripStationDialog& d) {
            CReportCtrl& list = d.List();
            for (int r = 0; r < list.GetItemCount(); ++r)
                rows.push_back({list.GetItemText(r, 0), list.GetItemText(r, 1), list.GetItemText(r, 2)});
            // The first row is selected from the start, so OK without any click takes ALFA.
            EXPECT_EQ(list.GetNextSelectedItem(-1), 0);
            d.PressButton(ui::IdOk);
        });
    // 0.05, 0.45 and 1.0 degree of latitude on the sphere of 6371 km: 5.56, 50.04 and 111.19 km.
    const std::vector<std::vector<std::wstring>> expected = {{L"ALFA", L"Near", L"    6 km"},
                                                             {L"MID", L"Middle", L"   50 km"},
                                                             {L"ZETA", L"Far away", L"  111 km"}};
    // The number is padded to five places, so " 6" and "111" line up in the column.
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(sheet.ntripMountPoint, L"ALFA");
    EXPECT_EQ(sheet.sendPosition, 1);
    // The order matters: the modem is prepared first, and the receiver's own caster is asked for
    // before the typed one overwrites it. After the table is loaded the old settings go back, so
    // browsing leaves the receiver as it was.
    const Calls calls = {"QueryBrd()", // the mode page
                         "SetModemGprs(0)",
                         "InitModem()",
                         "QueryNtrip()",
                         "SetNtrip(caster.example,2101,user,pass,0)",
                         "LoadNtripTable()",
                         "SetNtrip(old.caster,2101,olduser,oldpass,0)"};
    EXPECT_EQ(receiver_.calls, calls);
}

TEST_F(NtripBrowseTest, cancel_keeps_the_mount_point_and_gives_the_receiver_its_caster_back) {
    receiver_.hasPosition = false; // no position: every distance is 0
    CNetworkConfigSheet sheet(&receiver_, 1, 1, L"Network Settings", 1);
    // External 1 adds the GPRS page, and these values reach the receiver in the one extra call
    // below, after the modem is initialised. The fields left unset go out empty.
    sheet.gprsAccessPoint = L"internet";
    sheet.gprsPin = L"1234";
    std::vector<std::wstring> distances;
    Run(
        sheet,
        [&](CNtripSettingsPage& page) {
            Fill(page);
            page.PressButton(IDC_NTRIP_BROWSE);
            EXPECT_EQ(Text(page, IDC_NTRIP_MOUNT_POINT), L"KEEP");
        },
        [&](CNtripStationDialog& d) {
            for (int r = 0; r < d.List().GetItemCount(); ++r)
                distances.push_back(d.List().GetItemText(r, 2));
            d.PressButton(ui::IdCancel);
        });
    // Without a position the stations are still listed, with 0 km instead of a distance.
    EXPECT_EQ(distances, (std::vector<std::wstring>(3, L"    0 km")));
    // The same closing SetNtrip as after a choice: the old caster goes back however the station
    // dialog ends.
    const Calls calls = {"QueryBrd()", // the mode page
                         "SetModemGprs(0)",
                         "InitModem()",
                         "SetModemGprsAccess(1234,internet,,)",
                         "QueryNtrip()",
                         "SetNtrip(caster.example,2101,user,pass,0)",
                         "LoadNtripTable()",
                         "SetNtrip(old.caster,2101,olduser,oldpass,0)"};
    EXPECT_EQ(receiver_.calls, calls);
}

TEST_F(NtripBrowseTest, port_zero_stops_after_the_modem_and_a_silent_receiver_gets_no_empty_caster) {
    CNetworkConfigSheet sheet(&receiver_, 1, 0, L"Network Settings", 0);
    Run(sheet, [&](CNtripSettingsPage& page) {
        // Port 0 names no usable caster, so the browse stops before it asks for or changes the
        // receiver's caster.
        Fill(page, L"0");
        page.PressButton(IDC_NTRIP_BROWSE);
    });
    EXPECT_EQ(receiver_.calls, (Calls{"QueryBrd()", "SetModemGprs(0)", "InitModem()"}));

    // The log still holds the three calls of the first sheet, and the comparison below is for the
    // second one alone.
    receiver_.calls.clear();
    // The calls are still logged but get no answer, so the page never learns the old caster.
    // Sending it back would overwrite the receiver's settings with empty ones.
    receiver_.answers = false;
    ui::MessageBoxRecorder messages;
    CNetworkConfigSheet base(&receiver_, 1, 0, L"Network Settings", 0);
    Run(base, [&](CNtripSettingsPage& page) {
        Fill(page);
        page.PressButton(IDC_NTRIP_BROWSE);
    });
    // A base loads with type 1; the receiver that never said its caster gets nothing back.
    EXPECT_EQ(receiver_.calls, (Calls{"QueryBrd()", "SetModemGprs(0)", "InitModem()", "QueryNtrip()",
                                      "SetNtrip(caster.example,2101,user,pass,1)", "LoadNtripTable()"}));
    // The failed load is told to the user, and no station dialog opens.
    EXPECT_EQ(messages.LastText(), L"Unable to load the source table from the NTRIP caster!");
}

TEST_F(NtripBrowseTest, details_show_every_field_of_the_selected_station) {
    // Entry 0 of the table is ZETA, which becomes row 2 once the dialog has sorted by mount point.
    // Carrier 2 is shown as "L1&L2" and solution 1 as "Network".
    receiver_.table[0].carrier = 2;
    std::strcpy(receiver_.table[0].format, "RTCM 3.2");
    std::strcpy(receiver_.table[0].network, "NET");
    std::strcpy(receiver_.table[0].navSystem, "GPS+GLO");
    std::strcpy(receiver_.table[0].country, "SVN");
    receiver_.table[0].solution = 1;
    CNetworkConfigSheet sheet(&receiver_, 1, 0, L"Network Settings", 1);
    std::vector<std::pair<std::wstring, std::wstring>> shown;
    // Run() passes on only the sheet and the station dialog, so this test needs its own hook to
    // reach the details dialog as well.
    ui::ScopedModalHook details([&](ui::Dialog& d) {
        if (auto* stations = dynamic_cast<CNtripStationDialog*>(&d)) {
            stations->List().SelectItem(2, false); // ZETA
            // Opens the details from within this call. The hook is entered again, records the rows
            // and returns before Cancel is pressed here.
            stations->PressButton(IDC_STATIONS_DETAILS);
            stations->PressButton(ui::IdCancel);
            return;
        }
        if (d.GetText() == L"NTRIP Station Details") {
            auto* list = d.ItemAs<ui::ListView>(IDC_STATION_DETAILS_LIST);
            for (int r = 0; r < list->GetItemCount(); ++r)
                shown.emplace_back(list->GetItemText(r, 0), list->GetItemText(r, 1));
            return;
        }
        // Reached only for the sheet, since the other two dialogs have returned above. The sheet's
        // own call is thus the outermost one, and the browse starts from it.
        sheet.SetActivePage(1);
        Fill(sheet.ntripPage);
        sheet.ntripPage.PressButton(IDC_NTRIP_BROWSE);
        d.PressButton(ui::IdCancel);
    });
    sheet.DoModal();
    // The name keeps its blanks here, while the list shows it trimmed. The distance is the other
    // way round: padded in the list, plain "111 km" in the details.
    const std::vector<std::pair<std::wstring, std::wstring>> expected = {
        {L"Station", L"ZETA"},      {L"Name", L" Far away "}, {L"Distance", L"111 km"},  {L"Format", L"RTCM 3.2"},
        {L"Network", L"NET"},       {L"Carrier", L"L1&L2"},   {L"System", L"GPS+GLO"},   {L"Latitude", L"47.05"},
        {L"Longitude", L"14.50"},   {L"Country", L"SVN"},     {L"Solution", L"Network"}, {L"NMEA", L"No"}};
    EXPECT_EQ(shown, expected);
}

} // namespace
