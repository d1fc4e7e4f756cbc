// The serial-port sheet offscreen: the port found by its leading text from the second item on, the
// baud index in and out, and the port name cut at its first blank.
#include <gtest/gtest.h>

#include "app/config/links/link_resources.h"
#include "app/config/links/other_config_sheet.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/resources.h"

#include <functional>

namespace {

struct Shown {
    std::wstring port; // the selected port text, empty for none
    int baud = -2;
};

// Runs the sheet with the given values; `act` may change the boxes before OK.
Shown RunSheet(COtherConfigSheet& sheet, const std::function<void(ui::Dialog&)>& act = {}) {
    Shown shown;
    ui::ScopedModalHook hook([&](ui::Dialog& d) {
        ui::PropertyPage* page = sheet.GetPage(0);
        auto* ports = page->ItemAs<ui::ComboBox>(IDC_PORT_NAME);
        auto* bauds = page->ItemAs<ui::ComboBox>(IDC_PORT_BAUD);
        ASSERT_TRUE(ports && bauds);
        shown.port = ports->GetCurSel() < 0 ? L"" : ports->GetLBText(ports->GetCurSel());
        shown.baud = bauds->GetCurSel();
        if (act)
            act(*page);
        d.PressButton(ui::IdOk);
    });
    EXPECT_EQ(sheet.DoModal(), ui::IdOk);
    return shown;
}

class OtherConfigSheetTest : public ::testing::Test {
protected:
    void SetUp() override { ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv")); }
};

TEST_F(OtherConfigSheetTest, opens_on_the_port_found_by_prefix_and_returns_the_name_before_the_blank) {
    const struct {
        const wchar_t* port;
        int baud;
        const wchar_t* shown;
        const wchar_t* back; // the port after OK
    } cases[] = {
        {L"COM5", 0, L"COM5 (Cable)", L"COM5"},
        {L"com7", 9, L"COM7 (Bluetooth)", L"COM7"},
        {L"COM1", 3, L"COM1 (Bluetooth)", L"COM1"},
        {L"", 5, L"COM1 (Bluetooth)", L"COM1"}, // no port: the first item
        {L"COM3", 6, L"", L""},                 // not in the list: no selection, an empty port
    };
    for (const auto& c : cases) {
        COtherConfigSheet sheet(nullptr, IDS_SERIAL_PORT_SETTINGS);
        sheet.port = c.port;
        sheet.baudIndex = c.baud;
        const Shown shown = RunSheet(sheet);
        EXPECT_EQ(shown.port, c.shown) << c.port;
        EXPECT_EQ(shown.baud, c.baud) << c.port;
        EXPECT_EQ(sheet.port, c.back) << c.port;
        EXPECT_EQ(sheet.baudIndex, c.baud) << c.port;
        EXPECT_EQ(sheet.GetPage(0)->TabText(), L"Port");
    }
}

TEST_F(OtherConfigSheetTest, the_users_choice_comes_back_and_an_empty_choice_is_not_sendable) {
    COtherConfigSheet sheet(nullptr, L"Serial Port Settings");
    RunSheet(sheet, [](ui::Dialog& page) {
        page.ItemAs<ui::ComboBox>(IDC_PORT_NAME)->PickByUser(3);
        page.ItemAs<ui::ComboBox>(IDC_PORT_BAUD)->PickByUser(8);
    });
    EXPECT_EQ(sheet.port, L"COM9");
    EXPECT_EQ(sheet.baudIndex, 8);
    EXPECT_TRUE(IsSendablePortChoice(sheet.port, sheet.baudIndex));

    COtherConfigSheet unselected(nullptr, L"Serial Port Settings");
    unselected.baudIndex = -1;
    RunSheet(unselected, [](ui::Dialog& page) { page.ItemAs<ui::ComboBox>(IDC_PORT_NAME)->SetCurSel(-1); });
    EXPECT_EQ(unselected.port, L"");
    EXPECT_EQ(unselected.baudIndex, -1);
    EXPECT_FALSE(IsSendablePortChoice(unselected.port, unselected.baudIndex));
    EXPECT_FALSE(IsSendablePortChoice(L"COM5", -1));
}

} // namespace
