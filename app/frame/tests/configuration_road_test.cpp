// A rover set up for NTRIP corrections from the Configuration command, as a user goes: the rover
// sheet, the receiver page, a 1.5 m slant height on a KTR205, the corrections link through a real
// caster (str2str) browsed by the simulated receiver, OK. The receiver then holds what was set, and
// so do the settings.
#include "app/config/base_config_resources.h"
#include "app/config/links/link_resources.h"
#include "app/config/links/network_config_sheet.h"
#include "app/config/links/ntrip_station_dialog.h"
#include "app/config/receiver_config_resources.h"
#include "app/config/tests/str2str_caster.h"
#include "app/frame/tests/configuration_fixture.h"
#include "platform/ui/buttons.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/list_view.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using configuration_testing::Configuration;
using configuration_testing::ScriptCommand;

// Each logged line is cut at its first '*', so the sentence is given without a checksum; a line
// with no '*' is compared whole. The rest must match exactly, down to the number of decimals.
bool Received(const simreceiver::SimReceiver& sim, const std::string& sentence) {
    const std::vector<std::string> lines = sim.ReceivedCommands();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.substr(0, line.find('*')) == sentence; });
}

TEST_F(Configuration, a_rover_is_set_up_for_ntrip_corrections_through_the_sheet) {
    if (!caster_testing::HaveStr2Str())
        GTEST_SKIP() << "str2str (Debian package rtklib) is not installed: no caster to browse";
    const int port = caster_testing::FreePort();
    // The entry's first field, VELTRA1, is the mount point the receiver must hold at the end. The
    // same port number is typed into the NTRIP page below.
    caster_testing::Str2StrCaster caster(
        port, "VELTRA1:Here;RTCM 3.3;1005(10);2;GPS;VELTRA;SVN;46.50;14.80;1;0;sim;none;N;N;9600;");
    ASSERT_TRUE(caster.Listening()) << "str2str listens on " << port;
    simreceiver::SimConfig config;
    config.casterFetch = true;
    StartReceiverOn("COM2", config);
    ui::MessageBoxRecorder boxes;
    CKVBApp app;
    ASSERT_TRUE(app.InitInstance());
    app.SurveyMode = 0;
    CKVBDoc* doc = app.GetDocument();
    ASSERT_TRUE(WaitForLatitude(*doc, 46.0512345));

    int stations = 0;
    ScriptCommand(
        app,
        [&](CConfigDlg& dialog) {
            // Entry 1 is the rover, found again as ConfigType 1 at the end. It is picked before
            // the settings button, whose press runs the sheet callback below and returns when the
            // sheet has closed.
            dialog.ItemAs<ui::ComboBox>(IDC_CONFIG_ROLE)->PickByUser(1);
            dialog.PressButton(IDC_CONFIG_SETTINGS);
            dialog.PressButton(ui::IdOk);
        },
        [&](CGpsConfigSheet& sheet) {
            // The receiver page: the handheld's own receiver, as connected.
            EXPECT_EQ(sheet.receiverPage.connectedPort, L"COM2");
            // A failed ASSERT in a callback leaves that callback alone, not the test.
            ASSERT_TRUE(sheet.SetActivePage(sheet.antennaPage));
            CAntennaHeightPage& antenna = sheet.antennaPage;
            antenna.Item(IDC_ANTENNA_HEIGHT)->SetText(L"1.5");
            antenna.ItemAs<ui::Button>(IDC_ANTENNA_SLANT)->Click();
            auto* types = antenna.ItemAs<ui::ComboBox>(IDC_ANTENNA_TYPE);
            // Picking by the full text keeps the test independent of the list's order. This
            // antenna brings the radius 0.105 and the vertical offset 0.041 that are checked
            // below.
            types->PickByUser(types->FindStringExact(-1, L"KTR205 (L1 GPS)"));
            ASSERT_TRUE(sheet.SetActivePage(sheet.realTimeDiffPage)); // leaving the antenna page sends it
            CRealTimeDiffPage& link = sheet.realTimeDiffPage;
            auto* kinds = link.ItemAs<ui::ListView>(IDC_LINK_LIST);
            // The network link is found by its item data, so its row may move.
            for (int row = 0; row < kinds->GetItemCount(); ++row)
                if (kinds->GetItemData(row) == CRealTimeDiffPage::kNetwork)
                    kinds->SetSelected(row, true);
            // The hook must be in place before the action button is pressed, because the dialogs
            // run inside that press. It answers both the network sheet and the station list that
            // the sheet's browse button opens.
            ui::ScopedModalHook links([&](ui::Dialog& d) {
                if (auto* network = dynamic_cast<CNetworkConfigSheet*>(&d)) {
                    network->SetMode(CNetworkConfigSheet::kNtrip);
                    ASSERT_TRUE(network->SetActivePage(network->ntripPage));
                    CNtripSettingsPage& ntrip = network->ntripPage;
                    ntrip.Item(IDC_NTRIP_HOST)->SetText(L"127.0.0.1");
                    ntrip.Item(IDC_NTRIP_PORT)->SetText(std::to_wstring(port));
                    ntrip.Item(IDC_NTRIP_LOGIN)->SetText(L"user");
                    ntrip.Item(IDC_NTRIP_PASSWORD)->SetText(L"pw");
                    // The hook is entered a second time within this press, for the station list;
                    // the mount point is chosen by the time OK is pressed on the next line.
                    ntrip.PressButton(IDC_NTRIP_BROWSE);
                    network->PressButton(ui::IdOk);
                } else if (auto* list = dynamic_cast<CNtripStationDialog*>(&d)) {
                    ++stations;
                    // The caster has one entry, so row 0 is VELTRA1.
                    list->List().SelectItem(0, false);
                    list->PressButton(ui::IdOk);
                }
            });
            link.PressButton(IDC_LINK_ACTION);
            EXPECT_EQ(link.Item(IDC_LINK_ACTION)->GetText(), L"Disconnect");
            sheet.PressButton(ui::IdOk);
            EXPECT_TRUE(sheet.IsEnded());
        });
    EXPECT_EQ(stations, 1);
    EXPECT_TRUE(boxes.Calls().empty()) << boxes.LastText();

    const simreceiver::SimReceiver& sim = *sims_[0];
    // The height 1.5 goes out as 1.500, the radius 0.105 as 0.1050, and the vertical offset 0.041
    // with its sign reversed, as -0.0410.
    EXPECT_TRUE(Received(sim, "$PZEBS,ANT,1.500,0.1050,-0.0410"));
    EXPECT_TRUE(Received(sim, "$PZEBS,CPD,MOD,ROV"));
    const simreceiver::ReceiverState state = sim.State();
    // The first three characters are compared; what follows the mode is left open.
    EXPECT_EQ(state.settings.at("CPD,MOD").substr(0, 3), "ROV");
    EXPECT_EQ(state.settings.at("ANH"), "1.500,S");
    EXPECT_EQ(state.settings.at("ANP"), "KTR205");
    EXPECT_EQ(state.links.mountPoint, "VELTRA1");
    const simreceiver::OutputList& e = state.outputs[4];
    // The GGA entry may stand anywhere in the list, beside others.
    EXPECT_NE(std::find(e.begin(), e.end(), std::pair<std::string, double>{"GGA", 5.0}), e.end());

    EXPECT_EQ(app.ConfigType, 1);
    // 1.5 has an exact binary form and is compared exactly; 0.105 and 0.041 have none, so they get
    // the few-ulp tolerance of EXPECT_DOUBLE_EQ.
    EXPECT_EQ(app.AntennaHeight, 1.5);
    EXPECT_TRUE(app.AntennaSlant);
    EXPECT_EQ(app.AntennaName, L"KTR205");
    EXPECT_DOUBLE_EQ(app.AntennaRadius, 0.105);
    EXPECT_DOUBLE_EQ(app.AntennaVerticalOffset, 0.041);
    EXPECT_FALSE(app.IsExternalGps);
    Exit(app);
}

} // namespace
