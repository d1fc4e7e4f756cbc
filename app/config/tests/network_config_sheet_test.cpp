// The network sheet offscreen: its pages by role and receiver, the third page swapped with the mode,
// "SendPosToNet" read when the sheet is made and written when it goes, the GPRS and direct-IP pages.
#include "app/config/link_lists/link_fields.h"
#include "app/config/links/link_resources.h"
#include "app/config/links/network_config_sheet.h"
#include "fake_link_receiver.h"
#include "link_forms_fixture.h"
#include "platform/registry/profile.h"
#include "platform/ui/buttons.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/modal_hooks.h"

#include <functional>

namespace {

// Gives -1 when the value is missing, so a setting that was never written can't pass for a saved 0
// or 1.
int SendPosToNet() {
    return registry::Profile(registry::kCurrentUser, L"Brenlow", L"Veltra Field").GetInt(L"Settings", L"SendPosToNet", -1);
}

// Each test builds its own sheet on the stack and drives it through Run(). What the sheet hands
// back is checked after the modal loop has ended.
class NetworkSheetTest : public LinkFormsTest {
protected:
    // DoModal() blocks, so the test's actions go in as a callback: the hook calls onSheet on the
    // open sheet, then presses OK or Cancel, which ends the loop and lets DoModal() return.
    int Run(CNetworkConfigSheet& sheet, const std::function<void()>& onSheet, bool ok = true) {
        ui::ScopedModalHook hook([&](ui::Dialog& d) {
            // The hook sees other modal dialogs too. Without this test onSheet would run again for
            // a dialog opened from one of the pages.
            if (&d != &sheet)
                return;
            onSheet();
            d.PressButton(ok ? ui::IdOk : ui::IdCancel);
        });
        return sheet.DoModal();
    }
    // Tab texts in page order, so one comparison checks the number of pages, their kind and their
    // sequence.
    static std::vector<std::wstring> Tabs(CNetworkConfigSheet& sheet) {
        std::vector<std::wstring> tabs;
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            tabs.push_back(sheet.GetPage(i)->TabText());
        return tabs;
    }
    // The sheets hold a pointer to it. As a fixture member it outlives the sheets, which are
    // locals of the test bodies.
    FakeLinkReceiver receiver_;
};

TEST_F(NetworkSheetTest, pages_follow_the_receiver_and_the_mode_and_a_base_has_no_resend_box) {
    // Mode 1 brings the NTRIP page and mode 0 the direct-IP page; external 1 puts the GPRS page
    // before it. Role 0 is the base, the case without a resend box.
    const struct {
        int mode, external, role;
        std::vector<std::wstring> tabs;
        bool resendShown;
    } cases[] = {
        {1, 0, 1, {L"Mode", L"NTRIP"}, true},
        {0, 0, 1, {L"Mode", L"Direct IP"}, true},
        {1, 1, 0, {L"Mode", L"GPRS", L"NTRIP"}, false},
    };
    for (const auto& c : cases) {
        receiver_.brd = 1;
        CNetworkConfigSheet sheet(&receiver_, c.mode, c.external, L"Network Settings", c.role);
        bool shown = false;
        // No state of the check box is -1, so a callback that never ran fails the later comparison
        // with 1.
        int checked = -1;
        Run(sheet, [&] {
            EXPECT_EQ(Tabs(sheet), c.tabs);
            shown = sheet.modePage.Item(IDC_MODE_RESEND)->IsVisible();
            checked = sheet.modePage.ItemAs<ui::CheckBox>(IDC_MODE_RESEND)->GetCheck();
            // Cleared only where the user could do it. The box starts at 1 from the receiver, so a
            // false resend after OK can come only from this click.
            if (shown)
                sheet.modePage.ItemAs<ui::CheckBox>(IDC_MODE_RESEND)->SetCheck(0);
        });
        EXPECT_EQ(shown, c.resendShown);
        if (c.resendShown) {
            EXPECT_EQ(checked, 1) << "the receiver's resend state";
            EXPECT_FALSE(sheet.modePage.resend) << "the check box comes back on OK";
        }
    }
}

TEST_F(NetworkSheetTest, switching_the_mode_swaps_the_third_page_and_the_caster_list_is_read_once_each_time) {
    NtripDataList casters;
    NtripData caster;
    linklists::SetField(caster.name, "Home");
    linklists::SetField(caster.host, "home.caster");
    casters.AddEntry(true, caster);
    ASSERT_TRUE(casters.Save());
    CNetworkConfigSheet sheet(&receiver_, 1, 0, L"Network Settings", 1);
    Run(sheet, [&] {
        // Clicked while the sheet is open: the page is exchanged at once, without closing the
        // sheet. With external 0 it sits at index 1.
        sheet.modePage.ItemAs<ui::RadioButton>(IDC_MODE_DIRECT_IP)->Click();
        EXPECT_EQ(Tabs(sheet), (std::vector<std::wstring>{L"Mode", L"Direct IP"}));
        EXPECT_EQ(sheet.mode, 0);
        sheet.modePage.ItemAs<ui::RadioButton>(IDC_MODE_NTRIP)->Click();
        EXPECT_EQ(Tabs(sheet), (std::vector<std::wstring>{L"Mode", L"NTRIP"}));
        sheet.SetActivePage(1);
        // One caster was saved above. Filling the box again on top of the earlier entries would
        // give 2.
        EXPECT_EQ(sheet.ntripPage.ItemAs<ui::ComboBox>(IDC_NTRIP_NAME)->GetCount(), 1) << "not twice";
    });
    // The mode went 1, 0, 1, and OK keeps the last choice.
    EXPECT_EQ(sheet.mode, 1);
}

TEST_F(NetworkSheetTest, send_position_is_read_at_construction_and_written_however_the_sheet_ends) {
    // A known start value: the first block must leave this 1 alone and the second must turn it
    // into 0.
    registry::Profile(registry::kCurrentUser, L"Brenlow", L"Veltra Field").WriteInt(L"Settings", L"SendPosToNet", 1);
    {
        // The sheet has a block of its own because the setting is written when the sheet is
        // destroyed. Reading the registry inside the block would come too early.
        CNetworkConfigSheet sheet(&receiver_, 1, 0, L"Network Settings", 1);
        EXPECT_EQ(sheet.sendPosition, 1);
        Run(
            sheet,
            [&] {
                sheet.SetActivePage(1);
                sheet.ntripPage.ItemAs<ui::CheckBox>(IDC_NTRIP_SEND_POSITION)->SetCheck(0);
            },
            false);
    }
    EXPECT_EQ(SendPosToNet(), 1) << "Cancel takes nothing from the page";
    {
        // The same change as before, now ended with OK: the cleared box reaches the sheet, and the
        // destructor stores 0.
        CNetworkConfigSheet sheet(&receiver_, 1, 0, L"Network Settings", 1);
        Run(sheet, [&] {
            sheet.SetActivePage(1);
            sheet.ntripPage.ItemAs<ui::CheckBox>(IDC_NTRIP_SEND_POSITION)->SetCheck(0);
        });
    }
    EXPECT_EQ(SendPosToNet(), 0);
}

TEST_F(NetworkSheetTest, gprs_page_lists_access_points_once_fills_a_chosen_one_and_keeps_no_empty_one) {
    {
        // The test calls no Save() here, so it relies on the entries being stored by the end of
        // this block.
        GprsDataList list;
        // "INTERNET" equals "internet" when case is ignored and the empty name is not kept, so
        // four calls leave two entries.
        for (const char* apn : {"internet", "INTERNET", "internet.mobile", ""}) {
            GprsData r;
            linklists::SetField(r.accessPoint, apn);
            linklists::SetField(r.login, std::string("login-") + apn);
            list.AddOrUpdate(r);
        }
    }
    CNetworkConfigSheet sheet(&receiver_, 1, 1, L"Network Settings", 1);
    // Set before the sheet opens, because the page takes its first texts from the sheet's fields.
    sheet.gprsPin = L"1111";
    std::vector<std::wstring> items;
    Run(sheet, [&] {
        sheet.SetActivePage(1);
        auto* box = sheet.gprsPage.ItemAs<ui::ComboBox>(IDC_GPRS_ACCESS_POINT);
        for (int i = 0; i < box->GetCount(); ++i)
            items.push_back(box->GetLBText(i));
        EXPECT_EQ(sheet.gprsPage.Item(IDC_GPRS_PIN)->GetText(), L"1111");
        // PickByUser() stands for a choice made by hand, which is what makes the page fill in the
        // login stored with that access point. The -1 starts the search at the top of the list.
        box->PickByUser(box->FindStringExact(-1, L"internet.mobile"));
        EXPECT_EQ(sheet.gprsPage.Item(IDC_GPRS_LOGIN)->GetText(), L"login-internet.mobile");
        sheet.SetActivePage(2); // leaving hands the values over at once
        EXPECT_EQ(sheet.gprsAccessPoint, L"internet.mobile");
        // Back to the GPRS page to empty the box. OK must then replace the "internet.mobile"
        // handed over a moment ago, so the field ends up empty.
        sheet.SetActivePage(1);
        box->SetText(L"");
    });
    EXPECT_EQ(items, (std::vector<std::wstring>{L"internet", L"internet.mobile"}));
    EXPECT_EQ(sheet.gprsAccessPoint, L"");
}

TEST_F(NetworkSheetTest, direct_ip_page_saves_an_equal_name_in_place_and_a_bad_port_as_zero) {
    {
        DipDataList list;
        for (const char* name : {"Base", "Office"}) {
            DipData r;
            linklists::SetField(r.name, name);
            linklists::SetField(r.host, "10.0.0.1");
            r.port = 5000;
            // The entries must stay in loop order, Base at 0 and Office at 1, since the checks at
            // the end go by index.
            list.AddEntry(false, r);
        }
        ASSERT_TRUE(list.Save());
    }
    CNetworkConfigSheet sheet(&receiver_, 0, 0, L"Network Settings", 1);
    // Both saved entries have this host and port. The first match wins, so the page opens on index
    // 0, "Base".
    sheet.ipHost = L"10.0.0.1";
    sheet.ipPort = 5000;
    Run(sheet, [&] {
        sheet.SetActivePage(1);
        auto* names = sheet.directIpPage.ItemAs<ui::ComboBox>(IDC_DIP_NAME);
        EXPECT_EQ(names->GetCurSel(), 0) << "the entry of the sheet's host and port";
        // Equals "Office" when case is ignored, so entry 1 is replaced, takes the new spelling,
        // and the count stays 2.
        names->SetText(L"OFFICE");
        sheet.directIpPage.Item(IDC_DIP_HOST)->SetText(L"192.168.1.9");
        // The text must be a number as a whole: "12x" gives 0, not 12.
        sheet.directIpPage.Item(IDC_DIP_PORT)->SetText(L"12x");
    });
    EXPECT_EQ(sheet.ipHost, L"192.168.1.9");
    EXPECT_EQ(sheet.ipPort, 0);
    // Loaded afresh, so the checks see what OK wrote to disk and not what the page held in memory.
    DipDataList list;
    list.Load();
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_STREQ(list.GetAt(0).name, "Base");
    EXPECT_STREQ(list.GetAt(1).name, "OFFICE");
    EXPECT_STREQ(list.GetAt(1).host, "192.168.1.9");
}

} // namespace
