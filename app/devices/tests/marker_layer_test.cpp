// A marker locator's block names the layer its point goes to: from the device through the driver to the
// layer code, a name that would leave the job's folder is refused.
#include <gtest/gtest.h>

#include "app/devices/marker_locator.h"
#include "app/map/locator_layers.h"
#include "app/map/map_file.h"
#include "device_cases.h"
#include "device_line.h"
#include "platform/files/file_ops.h"
#include "platform/ui/modal_hooks.h"

namespace {

TEST(MarkerLocator, a_block_named_outside_the_job_folder_makes_no_layer) {
    device_line::DeviceRoot();
    ASSERT_TRUE(files::CreateFolders(L"\\My Documents"));
    const std::wstring job = L"\\My Documents\\Site.map";
    device_line::Line line("COM9");
    MarkerLocator driver;
    ASSERT_TRUE(driver.Open(L"COM9:", 3));
    MapFile map;
    AttributeValues values = {};
    LocatorData record;

    ASSERT_TRUE(line.Write("HL,0001,20250114,1,..\\x\r\n01,02,Depth: 1.5 m\r\n"));
    ASSERT_TRUE(device_line::NextRecord(driver, record));
    EXPECT_EQ(locator_record::Text(record.name), L"..\\x");
    {
        ui::MessageBoxRecorder boxes;
        EXPECT_EQ(FindOrCreateMarkerLocatorLayer(record, map, values, job), -1);
        EXPECT_EQ(boxes.LastText(), L"Cannot create file \\My Documents\\..\\x.shp");
    }
    EXPECT_EQ(map.GetVectorLayerCount(), 0);

    ASSERT_TRUE(line.Write(device_cases::Bytes("marker", "gas")));
    ASSERT_TRUE(device_line::NextRecord(driver, record));
    ui::MessageBoxRecorder boxes;
    EXPECT_EQ(FindOrCreateMarkerLocatorLayer(record, map, values, job), 0);
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_TRUE(files::FileExists(L"\\My Documents\\Gas.shp"));
    EXPECT_EQ(std::wstring(values[0].text), L"1.25 m");
    driver.Close();
}

} // namespace
