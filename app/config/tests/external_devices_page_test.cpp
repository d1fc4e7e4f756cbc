// The external devices page in the options sheet, offscreen, with the document's drivers on
// pseudo-terminals: the connect dialog answered by the test, the registry key of the RD8000.
#include <gtest/gtest.h>

#include "app/config/connect_device_dlg.h"
#include "app/config/external_devices_page.h"
#include "app/config/external_devices_resources.h"
#include "app/devices/locator_rd8000.h"
#include "app/devices/locator_vlocpro.h"
#include "app/devices/marker_locator.h"
#include "app/devices/tests/device_line.h"
#include "app/devices/tru_pulse.h"
#include "platform/registry/registry.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/resources.h"

#include <filesystem>
#include <functional>

namespace {

using external_devices::kMarkerLocator;
using external_devices::kRangefinder;
using external_devices::kRD8000;
using external_devices::kVLocPro;

// Checks that the page's entries, its list box and the four drivers agree after connecting and
// disconnecting. The fixture owns the drivers and lends their addresses to the page, so a test can
// look at both sides directly. Run shows the page in a modal sheet and serves the sheet and the
// connect dialogs opened from it through one hook, while Pick builds the usual answers for those
// dialogs. A test creates its lines before a driver opens their ports, and fills the entries
// before Run when the page is to start with devices. The registry tests need no sheet and call
// ConnectDevice on the page itself.
class ExternalDevicesPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        device_line::DeviceRoot();
        ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv"));
        // The hives are dropped from memory before their files are deleted, so neither copy
        // carries keys of an earlier test into this one.
        registry::UnloadHives();
        std::filesystem::remove_all(device_line::DeviceRoot() + "/Windows/Registry");
        // The page holds plain pointers to members of this fixture. The drivers are declared
        // before the page and therefore outlive it.
        page_.drivers.rangefinder = &rangefinder_;
        page_.drivers.rd8000 = &rd8000_;
        page_.drivers.marker = &marker_;
        page_.drivers.vlocPro = &vlocPro_;
    }
    // Lines that are locals of a test body are already destroyed when this runs, so the drivers
    // close ports whose other end is gone. Each driver is closed whether or not the test opened
    // it.
    void TearDown() override {
        rangefinder_.Close();
        rd8000_.Close();
        marker_.Close();
        vlocPro_.Close();
        registry::UnloadHives();
    }

    // Runs the page in its sheet: `onPage` acts on it, each connect dialog gets the next answer.
    void Run(const std::function<void()>& onPage, std::vector<std::function<void(CConnectDeviceDlg&)>> answers = {}) {
        ui::PropertySheet sheet(L"Options");
        sheet.AddPage(page_);
        std::size_t next = 0;
        // The sheet arrives here first. A connect dialog opened by onPage comes in while that
        // outer call is still running, so the lambda is re-entered and the counter has to live
        // outside it.
        ui::ScopedModalHook modal([&](ui::Dialog& d) {
            if (auto* connect = dynamic_cast<CConnectDeviceDlg*>(&d)) {
                // A dialog the test did not foresee fails here instead of indexing past the last
                // answer. The assertion returns from this callback only, not from Run.
                ASSERT_LT(next, answers.size());
                answers[next++](*connect);
                return;
            }
            onPage();
            // An assertion that fails inside onPage leaves only onPage, so the sheet is still
            // ended with OK and DoModal can return.
            d.PressButton(ui::IdOk);
        });
        sheet.DoModal();
        // A smaller count means that a connect dialog the test expected never opened.
        EXPECT_EQ(next, answers.size());
    }

    // Reads the texts from the control and not from the page's entries, so a test can compare the
    // two. Without the control the result is empty as well, so an empty list says something only
    // while the page is shown.
    std::vector<std::wstring> Listed() {
        std::vector<std::wstring> names;
        if (auto* list = page_.ItemAs<ui::ListBox>(IDC_DEVICES_LIST))
            for (int i = 0; i < list->GetCount(); ++i)
                names.push_back(list->GetText(i));
        return names;
    }

    // A connect dialog answer: picks the entries as the user would, then OK.
    static std::function<void(CConnectDeviceDlg&)> Pick(const std::wstring& device, const std::wstring& port,
                                                        int baudIndex) {
        // Captures by value because the answer runs later, inside DoModal, when the strings passed
        // to Pick may be gone.
        return [=](CConnectDeviceDlg& d) {
            auto* baud = d.ItemAs<ui::ComboBox>(IDC_CONNECT_BAUD);
            auto* kind = d.ItemAs<ui::ComboBox>(IDC_CONNECT_DEVICE_TYPE);
            auto* ports = d.ItemAs<ui::ComboBox>(IDC_CONNECT_PORT);
            ASSERT_TRUE(baud && kind && ports);
            // The rate is chosen before the kind, because picking the rangefinder disables the
            // baud box.
            baud->PickByUser(baudIndex);
            kind->PickByUser(kind->FindStringExact(-1, device));
            ports->PickByUser(ports->FindStringExact(-1, port));
            d.PressButton(ui::IdOk);
        };
    }

    TruPulse rangefinder_;
    CLocatorRD8000 rd8000_;
    MarkerLocator marker_;
    CLocatorVLocPro vlocPro_;
    CExternalDevicesPage page_;
};

// The answer first checks what the dialog presets from the entry, then walks the kinds by index: 0
// is None, 3 the RD8000, 1 the rangefinder. The baud box must follow each pick. Ending on the
// rangefinder matters, since OK then connects it on COM4.
TEST_F(ExternalDevicesPageTest, the_connect_dialog_offers_every_kind_and_the_rangefinder_at_4800_baud_only) {
    device_line::Line com4("COM4");
    ui::MessageBoxRecorder boxes;
    // The entry is set without opening the driver, so the open driver found at the end can only
    // come from the dialog.
    page_.entries = {{kRangefinder, L"COM4", 0}};
    Run([&] { page_.PressButton(IDC_DEVICES_CONNECT); }, {[](CConnectDeviceDlg& d) {
            auto* kind = d.ItemAs<ui::ComboBox>(IDC_CONNECT_DEVICE_TYPE);
            auto* port = d.ItemAs<ui::ComboBox>(IDC_CONNECT_PORT);
            auto* baud = d.ItemAs<ui::ComboBox>(IDC_CONNECT_BAUD);
            ASSERT_TRUE(kind && port && baud);
            ASSERT_EQ(kind->GetCount(), 5);
            const std::wstring kinds[] = {L"None", kRangefinder, kMarkerLocator, kRD8000, kVLocPro};
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(kind->GetLBText(i), kinds[i]);
            EXPECT_EQ(kind->GetLBText(kind->GetCurSel()), kRangefinder); // preset from the selected entry
            EXPECT_EQ(port->GetCount(), 10);
            EXPECT_EQ(port->GetLBText(port->GetCurSel()), L"COM4");
            EXPECT_EQ(baud->GetCount(), 6);
            EXPECT_EQ(baud->GetCurSel(), 0);
            EXPECT_FALSE(baud->IsEnabled());
            kind->PickByUser(0);
            EXPECT_TRUE(baud->IsEnabled());
            ASSERT_TRUE(d.GrabToPng(VELTRA_BINARY_ROOT "/connect_device_dlg.png"));
            kind->PickByUser(3);
            EXPECT_TRUE(baud->IsEnabled()) << "a locator at its own rate";
            kind->PickByUser(1);
            EXPECT_FALSE(baud->IsEnabled());
            d.PressButton(ui::IdOk);
        }});
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_TRUE(rangefinder_.IsOpen());
}

TEST_F(ExternalDevicesPageTest, connecting_keeps_one_entry_a_kind_and_a_failure_drops_it) {
    // Both lines start at 9600, so a rate of 4800 seen later must have been set by the driver.
    device_line::Line com4("COM4", 9600), com5("COM5", 9600);
    // Connect at 115200 asked: the rangefinder opens at 4800 whatever was chosen.
    Run(
        [&] {
            // Each press takes the next answer from the list at the end of this call: COM4, COM5,
            // COM3, then None. The press returns after the dialog has closed, so the result can be
            // checked on the next line.
            page_.PressButton(IDC_DEVICES_CONNECT);
            EXPECT_EQ(Listed(), std::vector<std::wstring>{kRangefinder});
            ASSERT_EQ(page_.entries.size(), 1u);
            EXPECT_EQ(page_.entries[0].port, L"COM4");
            EXPECT_TRUE(rangefinder_.IsOpen());
            // The rate is polled, since it is observed from the other end of the line.
            EXPECT_TRUE(device_line::WaitFor([&] { return com4.BaudRate() == 4800; }));
            ASSERT_TRUE(page_.GrabToPng(VELTRA_BINARY_ROOT "/external_devices_page.png"));
            page_.PressButton(IDC_DEVICES_CONNECT); // the same kind again, on COM5
            // Entries are kept by kind: the second connect replaces the COM4 entry with the COM5
            // one.
            ASSERT_EQ(page_.entries.size(), 1u);
            EXPECT_EQ(page_.entries[0].port, L"COM5");
            EXPECT_EQ(Listed().size(), 1u);
            // The recorder starts only now, so the count of one below belongs to the failed
            // connect and shows that None adds no further message.
            ui::MessageBoxRecorder boxes;
            page_.PressButton(IDC_DEVICES_CONNECT); // COM3 is no port of this handheld
            EXPECT_EQ(boxes.LastText(), L"Cannot connect external device.");
            // The entry that goes is the working COM5 one: a failed attempt on another port still
            // removes the kind.
            EXPECT_TRUE(page_.entries.empty());
            EXPECT_TRUE(Listed().empty());
            page_.PressButton(IDC_DEVICES_CONNECT); // "None" changes nothing
            EXPECT_EQ(boxes.Calls().size(), 1u);
            EXPECT_TRUE(page_.entries.empty());
        },
        {Pick(kRangefinder, L"COM4", 5), Pick(kRangefinder, L"COM5", 0), Pick(kRangefinder, L"COM3", 0),
         Pick(L"None", L"COM4", 0)});
}

TEST_F(ExternalDevicesPageTest, disconnect_closes_the_driver_of_the_selected_entry) {
    device_line::Line com4("COM4");
    // The driver is opened with a colon after the port name, while the entry stores the name
    // without it.
    ASSERT_TRUE(rangefinder_.Open(L"COM4:", 0));
    page_.entries = {{kRangefinder, L"COM4", 0}};
    Run([&] {
        EXPECT_EQ(Listed(), std::vector<std::wstring>{kRangefinder});
        // No row is picked beforehand, so the button works on the selection the page makes itself.
        page_.PressButton(IDC_DEVICES_DISCONNECT);
        EXPECT_TRUE(page_.entries.empty());
        EXPECT_TRUE(Listed().empty());
        EXPECT_FALSE(rangefinder_.IsOpen());
        page_.PressButton(IDC_DEVICES_DISCONNECT); // nothing left: nothing happens
    });
}

TEST_F(ExternalDevicesPageTest, the_rd8000_rewrites_the_incoming_port_key_with_its_six_values) {
    using registry::Value;
    {
        // The inner block closes this handle before the page rewrites the key. The value left
        // behind is not among the expected six, so the page has to clear the key and not merely
        // overwrite values.
        registry::ScopedKey old;
        ASSERT_EQ(registry::CreateKey(registry::kLocalMachine, external_devices::kIncomingPortKey, old.Out()),
                  registry::kSuccess);
        ASSERT_EQ(registry::SetValue(old.Get(), L"Stale", Value::Dword(7)), registry::kSuccess);
    }
    device_line::Line com5("COM5");
    // Rate index 2 stands for 19200, which the line confirms below.
    EXPECT_TRUE(page_.ConnectDevice(kRD8000, L"COM5", 2));
    EXPECT_TRUE(page_.incomingPortWritten);
    // No Bluetooth service here opens the incoming port for the locator: its driver reads it.
    EXPECT_TRUE(rd8000_.IsOpen());
    EXPECT_TRUE(device_line::WaitFor([&] { return com5.BaudRate() == 19200; }));
    registry::ScopedKey key;
    ASSERT_EQ(registry::OpenKey(registry::kLocalMachine, external_devices::kIncomingPortKey, key.Out()),
              registry::kSuccess);
    std::vector<std::pair<std::wstring, Value>> values;
    std::wstring name;
    Value value;
    // Enumeration ends at the first index without a value. The pairs are collected in the order
    // the registry returns them, so the comparison covers the order of writing as well as names,
    // types and data.
    for (std::uint32_t i = 0; registry::EnumValue(key.Get(), i, name, &value) == registry::kSuccess; ++i)
        values.emplace_back(name, value);
    const std::vector<std::pair<std::wstring, Value>> expected = {
        {L"Port", Value::String(L"COM5")}, {L"RemoteDCB", Value::Dword(0)},      {L"KeepDCD", Value::Dword(0)},
        {L"Encryption", Value::Dword(1)},  {L"Authentication", Value::Dword(1)}, {L"Server", Value::Dword(1)}};
    EXPECT_EQ(values, expected);
}

TEST_F(ExternalDevicesPageTest, an_rd8000_whose_key_cannot_be_written_opens_its_driver) {
    // A folder where the machine hive's file belongs: nothing can be written to it.
    std::filesystem::create_directories(device_line::DeviceRoot() + "/Windows/Registry/HKLM.reg");
    // Unloading makes the next access go to the disk, where it meets the folder. A hive still in
    // memory would hide it.
    registry::UnloadHives();
    device_line::Line com6("COM6");
    testing::internal::CaptureStderr(); // the unreadable hive is reported there
    // The key and the driver are separate results: the connect succeeds although the flag for the
    // written key stays false.
    EXPECT_TRUE(page_.ConnectDevice(kRD8000, L"COM6", 2));
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(page_.incomingPortWritten);
    EXPECT_TRUE(rd8000_.IsOpen());
    EXPECT_TRUE(device_line::WaitFor([&] { return com6.BaudRate() == 19200; }));
}

// Every device start-up opened is listed; a locator whose cable was pulled and plugged in again is
// picked in the list and connected again, and reads from the new line.
TEST_F(ExternalDevicesPageTest, a_listed_device_that_went_away_is_connected_again_and_reads) {
    // Held by pointer so that this one line can be replaced in the middle of the test, while the
    // others last until its end.
    auto com5 = std::make_unique<device_line::Line>("COM5", 9600);
    device_line::Line com4("COM4"), com6("COM6"), com7("COM7");
    ASSERT_TRUE(rangefinder_.Open(L"COM4:", 0));
    ASSERT_TRUE(marker_.Open(L"COM6:", 1));
    ASSERT_TRUE(rd8000_.Open(L"COM5:", 1));
    ASSERT_TRUE(vlocPro_.Open(L"COM7:", 1));
    page_.entries = {
        {kRangefinder, L"COM4", 0}, {kMarkerLocator, L"COM6", 1}, {kRD8000, L"COM5", 1}, {kVLocPro, L"COM7", 1}};
    com5->Pull();
    // The old line is destroyed first. Assigning the new one directly would create the second COM5
    // while the first still existed.
    com5.reset();
    com5 = std::make_unique<device_line::Line>("COM5", 9600); // plugged in again: a new line
    ui::MessageBoxRecorder boxes;
    Run(
        [&] {
            EXPECT_EQ(Listed(), (std::vector<std::wstring>{kRangefinder, kMarkerLocator, kRD8000, kVLocPro}));
            auto* list = page_.ItemAs<ui::ListBox>(IDC_DEVICES_LIST);
            ASSERT_NE(list, nullptr);
            // Row 2, counted from 0, is the RD8000, and the dialog takes its kind and port from
            // that row.
            list->PickByUser(2);
            page_.PressButton(IDC_DEVICES_CONNECT);
            ASSERT_TRUE(page_.GrabToPng(VELTRA_BINARY_ROOT "/external_devices_all.png"));
        },
        {[](CConnectDeviceDlg& d) {
            auto* kind = d.ItemAs<ui::ComboBox>(IDC_CONNECT_DEVICE_TYPE);
            auto* port = d.ItemAs<ui::ComboBox>(IDC_CONNECT_PORT);
            ASSERT_TRUE(kind && port);
            EXPECT_EQ(kind->GetLBText(kind->GetCurSel()), kRD8000); // preset from the picked row
            EXPECT_EQ(port->GetLBText(port->GetCurSel()), L"COM5");
            d.PressButton(ui::IdOk);
        }});
    EXPECT_TRUE(boxes.Calls().empty());
    // Connecting a kind that is already listed replaces its entry, so four remain.
    EXPECT_EQ(page_.entries.size(), 4u);
    ASSERT_TRUE(rd8000_.IsOpen());
    // The sentence goes to the new line only. A record read from the driver therefore proves that
    // it opened the port again and does not still hold the pulled line.
    ASSERT_TRUE(com5->Write("$RD8K,1,1,12,1,33000,7,0,1.25,62.5,0.125,45,78,30*6E\r\n"));
    LocatorData reading;
    ASSERT_TRUE(device_line::NextRecord(rd8000_, reading));
    EXPECT_GT(reading.count, 0);
}

} // namespace
