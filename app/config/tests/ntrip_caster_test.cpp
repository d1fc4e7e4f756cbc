// The NTRIP browse end to end: the simulated receiver fetches the source table from a real caster
// (RTKLIB's str2str) or from gpsd's recorded table served on a loopback port, the station dialog
// lists it, and the chosen mount point connects through the corrections link page.
#include "app/config/links/link_resources.h"
#include "app/config/links/network_config_sheet.h"
#include "app/config/links/ntrip_station_dialog.h"
#include "app/config/links/real_time_diff_page.h"
#include "app/receiver/position/distance_azimuth.h"
#include "link_forms_fixture.h"
#include "platform/ui/buttons.h"
#include "platform/ui/list_view.h"
#include "platform/ui/modal_hooks.h"
#include "simulated_receiver.h"
#include "str2str_caster.h"
#include "tools/simreceiver/tests/loopback_caster.h"

#include <fstream>
#include <sstream>

namespace {

using namespace std::chrono_literals;

using namespace caster_testing;

// One modal hook plays the user through four nested dialogs, while the simulator behind the real
// driver does the fetching. Run() returns what the dialogs showed, and the tests compare that with
// the simulator's own state.
class NtripCasterTest : public LinkFormsTest {
protected:
    // Browses the caster on `port` from the corrections link page (NTRIP mode), records the station
    // dialog's rows and its details of `detailRow`, chooses `choose` and connects.
    struct Browse {
        // One entry per station in the dialog's order: mount point, name and distance as shown.
        std::vector<std::vector<std::wstring>> rows;
        std::vector<std::pair<std::wstring, std::wstring>> details;
        // Text of the link button after the connect attempt.
        std::wstring caption;
    };
    // The calls nest: the link page's button opens the network sheet, its Browse button opens the
    // station dialog, and Details opens the last one. Each PressButton() that opens a dialog
    // returns only when that dialog has closed, so the branches below start in nearly the reverse
    // of their written order.
    Browse Run(SimulatedReceiver& sim, int port, int choose, int detailRow) {
        Browse b;
        // Declared before the sheet, which gets it by reference, so the page is destroyed after
        // the sheet.
        CRealTimeDiffPage page;
        page.receiver = &sim.Driver();
        page.ntripMode = 1;
        ui::PropertySheet sheet(L"Rover");
        sheet.AddPage(page);
        // Called once for each modal dialog. The two dialogs with their own class are told apart
        // by type, the details by their caption and the outer sheet by its address.
        ui::ScopedModalHook hook([&](ui::Dialog& d) {
            if (auto* network = dynamic_cast<CNetworkConfigSheet*>(&d)) {
                network->SetActivePage(1);
                CNtripSettingsPage& p = network->ntripPage;
                p.Item(IDC_NTRIP_HOST)->SetText(L"127.0.0.1");
                p.Item(IDC_NTRIP_PORT)->SetText(std::to_wstring(port));
                p.Item(IDC_NTRIP_LOGIN)->SetText(L"user");
                p.Item(IDC_NTRIP_PASSWORD)->SetText(L"pw");
                p.PressButton(IDC_NTRIP_BROWSE);
                // Pressed after the browse has returned, so the chosen mount point is already on
                // the page when OK takes its values.
                network->PressButton(ui::IdOk);
            } else if (auto* stations = dynamic_cast<CNtripStationDialog*>(&d)) {
                CReportCtrl& list = stations->List();
                for (int r = 0; r < list.GetItemCount(); ++r)
                    b.rows.push_back({list.GetItemText(r, 0), list.GetItemText(r, 1), list.GetItemText(r, 2)});
                // Details works on the selected row, and so does OK. The detail row therefore
                // comes first, and the row to connect to is selected last.
                list.SelectItem(detailRow, false);
                stations->PressButton(IDC_STATIONS_DETAILS);
                list.SelectItem(choose, false);
                stations->PressButton(ui::IdOk);
            } else if (d.GetText() == L"NTRIP Station Details") {
                auto* list = d.ItemAs<ui::ListView>(IDC_STATION_DETAILS_LIST);
                for (int r = 0; r < list->GetItemCount(); ++r)
                    b.details.emplace_back(list->GetItemText(r, 0), list->GetItemText(r, 1));
            } else if (&d == &sheet) {
                // The network row must be selected before the action button is pressed, as the
                // button acts on the selected link.
                Choose(page);
                page.PressButton(IDC_LINK_ACTION);
                // The whole network sheet has run inside the press above, so the caption now tells
                // whether the link is up.
                b.caption = page.Item(IDC_LINK_ACTION)->GetText();
                // Cancel only closes the outer sheet. The connection was already made by the
                // button.
                d.PressButton(ui::IdCancel);
            }
        });
        sheet.DoModal();
        return b;
    }
    // Finds the row by its item data, so the order of the links in the list doesn't matter.
    static void Choose(CRealTimeDiffPage& page) {
        auto* list = page.ItemAs<ui::ListView>(IDC_LINK_LIST);
        for (int row = 0; row < list->GetItemCount(); ++row)
            if (list->GetItemData(row) == CRealTimeDiffPage::kNetwork)
                list->SetSelected(row, true);
    }
    // The browsing tests need casterFetch, so that the simulator gets the table over a socket from
    // the caster's port.
    static simreceiver::SimConfig FetchingConfig() {
        simreceiver::SimConfig config;
        config.casterFetch = true;
        return config;
    }
};

TEST_F(NtripCasterTest, a_station_of_str2str_is_listed_at_its_distance_and_connects) {
    if (!HaveStr2Str())
        GTEST_SKIP() << "str2str (Debian package rtklib) is not installed: no caster to browse";
    // Picked before the caster starts, because str2str takes its port as an argument and the page
    // has to be given the same one.
    const int port = FreePort();
    // Mount point, a colon, then the fields of its source table entry. 46.50 and 14.80 are the
    // station's position, and the 1 after them asks for the rover's NMEA, which gives the "Yes" in
    // the details.
    Str2StrCaster caster(port, "VELTRA1:Here;RTCM 3.3;1005(10);2;GPS;VELTRA;SVN;46.50;14.80;1;0;sim;none;N;N;9600;");
    ASSERT_TRUE(caster.Listening()) << "str2str listens on " << port;
    SimulatedReceiver sim(root_, FetchingConfig());
    ASSERT_TRUE(sim.Opened());
    // The stations' distances are from the rover's position.
    ASSERT_TRUE(sim.WaitForFix()) << "no fix from the simulator within 30 s";
    // There is one station, so row 0 serves for both the details and the connection.
    const Browse b = Run(sim, port, 0, 0);
    ASSERT_EQ(b.rows.size(), 1u);
    // geod (data/station_distance.txt): 54795.914 m, so 55 km.
    EXPECT_EQ(b.rows[0], (std::vector<std::wstring>{L"VELTRA1", L"Here", L"   55 km"}));
    ASSERT_EQ(b.details.size(), 12u);
    EXPECT_EQ(b.details[11], (std::pair<std::wstring, std::wstring>{L"NMEA", L"Yes"}));
    EXPECT_EQ(b.caption, L"Disconnect");
    const simreceiver::ReceiverState state = sim.Sim().State();
    EXPECT_EQ(state.links.mountPoint, "VELTRA1");
    // The station wants the rover's position: GGA on port E every 5 s.
    const simreceiver::OutputList& e = state.outputs[4];
    EXPECT_NE(std::find(e.begin(), e.end(), std::pair<std::string, double>{"GGA", 5.0}), e.end());
}

TEST_F(NtripCasterTest, the_distance_agrees_with_geod_before_rounding) {
    const double geod =
        std::stod(ReadFile(std::string(VELTRA_SOURCE_ROOT) + "/app/config/tests/data/station_distance.txt"));
    DistanceAzimuth d;
    // The origin has to be set before Update(), which measures from it to the station of the
    // str2str test.
    d.SetOrigin(46.0512345, 14.5054321);
    d.Update(46.50, 14.80);
    double azimuth = 0, metres = 0;
    d.Get(azimuth, metres);
    // The dialog rounds to whole kilometres, so its 55 km would also fit an error of hundreds of
    // metres. Here one metre is the limit.
    EXPECT_NEAR(metres, geod, 1.0);
}

TEST_F(NtripCasterTest, gpsds_recorded_table_gives_four_sorted_stations_with_their_details) {
    std::string table;
    std::istringstream lines(
        ReadFile(std::string(VELTRA_SOURCE_ROOT) + "/app/receiver/tests/data/links/ntrip_sourcetable.log"));
    // getline() drops the LF, and lines starting with "#" are left out of what is served.
    for (std::string line; std::getline(lines, line);)
        if (!line.starts_with("#"))
            table += line + "\r\n"; // sent with CR LF, as a caster does
    simreceiver::testing::LoopbackCaster caster(table);
    ASSERT_GT(caster.Port(), 0);
    SimulatedReceiver sim(root_, FetchingConfig());
    ASSERT_TRUE(sim.Opened());
    // The stations' distances are from the rover's position.
    ASSERT_TRUE(sim.WaitForFix()) << "no fix from the simulator within 30 s";
    // Details of row 0 but connection to row 1, so mixing up the two rows would show in the checks
    // below.
    const Browse b = Run(sim, caster.Port(), 1, 0);
    std::vector<std::wstring> mountPoints;
    for (const auto& row : b.rows)
        mountPoints.push_back(row[0]);
    EXPECT_EQ(mountPoints, (std::vector<std::wstring>{L"EPS", L"FKP_3_2G", L"MAC_3_2G", L"VRS_3_2G"}));
    const std::vector<std::pair<std::wstring, std::wstring>> eps = {
        // geod: 720149.098 m from the simulator's start position.
        {L"Station", L"EPS"},       {L"Name", L"SAPOS-EPS"}, {L"Distance", L"720 km"},  {L"Format", L"RTCM2.3"},
        {L"Network", L"SAPOS-AdV"}, {L"Carrier", L"No"},     {L"System", L"GPS+GLO"},   {L"Latitude", L"52.48"},
        {L"Longitude", L"13.30"},   {L"Country", L"DEU"},    {L"Solution", L"Network"}, {L"NMEA", L"Yes"}};
    EXPECT_EQ(b.details, eps);
    // HTTP Basic authentication joins the login and password typed on the page with a colon and
    // sends them in Base64.
    EXPECT_NE(caster.Request().find("Authorization: Basic dXNlcjpwdw=="), std::string::npos);
    // Row 1 of the sorted list, not the row whose details were opened.
    EXPECT_EQ(sim.Sim().State().links.mountPoint, "FKP_3_2G");
}

} // namespace
