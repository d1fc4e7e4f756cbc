/*
 * Checks that a locator reading lands in a matching point layer of the map, or in a newly made
 * one, and that the attribute values for the next feature are filled on the way. A test builds a
 * LocatorData with Reading, hands it to one of the FindOrCreate functions together with a MapFile
 * and an AttributeValues, and gets back the layer's index or -1. The fixture prepares what they
 * share: a device root with its documents folder, a set device clock and the path of the job file.
 * Where a test cares about messages to the user, a MessageBoxRecorder collects them.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cwchar>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/map/locator_layers.h"
#include "app/map/map_file.h"
#include "app/map/shape_layer.h"
#include "app/receiver/position/tests/device_root_fixture.h"
#include "platform/files/file_modes.h"
#include "platform/time/device_clock.h"
#include "platform/ui/modal_hooks.h"

namespace {

class LocatorLayersTest : public DeviceRootTest {
protected:
    const std::wstring job_ = L"\\My Documents\\Site.map";

    void SetUp() override {
        // The base set-up goes first because the folder below is created under the device root
        // that it prepares.
        DeviceRootTest::SetUp();
        ASSERT_TRUE(files::CreateFolders(L"\\My Documents"));
        devclock::SystemTime t;
        t.year = 2016;
        t.month = 3;
        t.day = 9;
        t.hour = 14;
        t.minute = 5;
        t.second = 7;
        ASSERT_TRUE(devclock::SetSystemTime(t)); // TZ is UTC: local time is the same
    }
    // The count grows from its default, so a new LocatorData has to start with no entries. wcsncpy
    // copies at most 127 characters and writes no terminator for a text that long, which leaves
    // the last element to the default contents.
    static LocatorData Reading(const wchar_t* name, std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> entries) {
        LocatorData d;
        std::wcsncpy(d.name, name, 127);
        for (const auto& [label, value] : entries) {
            std::wcsncpy(d.entries[d.count].label, label, 127);
            std::wcsncpy(d.entries[d.count].value, value, 127);
            ++d.count;
        }
        return d;
    }
    // A point layer in the map named `title` with text fields of these names.
    void AddLayer(MapFile& map, const std::wstring& title, std::initializer_list<const wchar_t*> fields) {
        // The title becomes the file name, and the cast below relies on a .shp path opening as a
        // ShapeLayer. A failed ASSERT in this helper returns from the helper alone; the calling
        // test runs on.
        MapLayer* layer = map.OpenLayer(L"\\My Documents\\" + title + L".shp", true, kGeometryPoint, 0, true);
        ASSERT_NE(layer, nullptr);
        for (const wchar_t* field : fields)
            ASSERT_EQ(static_cast<ShapeLayer*>(layer)->GetStorage()->AddField(kFieldText, field, 128, 0), 1);
    }
    static std::wstring LayerName(MapFile& map, int index) { return map.GetVectorLayer(index)->GetName(); }
    // 14:05:07 becomes 14 * 3600 + 5 * 60 + 7 = 50707. Comparing such numbers works within one
    // day, and the time set in SetUp keeps the tests far from midnight.
    static int SecondOfDay(const devclock::SystemTime& t) { return t.hour * 3600 + t.minute * 60 + t.second; }
};

TEST_F(LocatorLayersTest, a_cable_reading_makes_its_layer_once_and_fills_the_values) {
    MapFile map;
    ui::MessageBoxRecorder boxes;
    const LocatorData reading = Reading(L"Site_loc", {{L"Depth", L"1.25"}, {L"Signal Strength", L"87"}});
    AttributeValues values = {};
    // Taken just before and just after the call, these two bracket the time that the call writes,
    // so the test needs no exact second.
    const int before = SecondOfDay(devclock::GetLocalTime());
    ASSERT_EQ(FindOrCreateRD8000Layer(reading, map, values, job_), 0);
    const int after = SecondOfDay(devclock::GetLocalTime());
    EXPECT_TRUE(files::FileExists(L"\\My Documents\\Site_loc.shp"));
    VectorStorage* storage = static_cast<ShapeLayer*>(map.GetVectorLayer(0))->GetStorage();
    // Two entries of the reading plus the four fixed fields Date, Time, Comment and Picture.
    ASSERT_EQ(storage->GetFieldCount(), 6);
    wchar_t name[16];
    // The table keeps ten characters of a field name, so "Signal Strength" comes back as "Signal
    // Str".
    const wchar_t* names[] = {L"Depth", L"Signal Str", L"Date", L"Time", L"Comment", L"Picture"};
    const int types[] = {kFieldText, kFieldText, kFieldDate, kFieldText, kFieldText, kFieldText};
    const int widths[] = {128, 128, 8, 8, 250, 250};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(std::wstring(storage->GetFieldName(k, name, 16)), names[k]);
        EXPECT_EQ(storage->GetFieldType(k), types[k]);
        EXPECT_EQ(storage->GetFieldWidth(k), widths[k]);
    }
    EXPECT_EQ(std::wstring(values[0].text), L"1.25");
    EXPECT_EQ(std::wstring(values[1].text), L"87");
    // A date value is held as day, month, year, in that order.
    EXPECT_EQ(values[2].date[0], 9);
    EXPECT_EQ(values[2].date[1], 3);
    EXPECT_EQ(values[2].date[2], 2016);
    // The device clock's local time of the call: set to 14:05:07, it runs on while the call works.
    int hour = -1, minute = -1, second = -1;
    ASSERT_EQ(swscanf(values[3].text, L"%2d:%2d:%2d", &hour, &minute, &second), 3) << values[3].text;
    // The scan above would also accept one-digit parts such as 9:5:7; the length of eight proves
    // the leading zeros.
    EXPECT_EQ(std::wstring(values[3].text).size(), 8u);
    EXPECT_GE(hour * 3600 + minute * 60 + second, before);
    EXPECT_LE(hour * 3600 + minute * 60 + second, after);
    EXPECT_GE(before, 14 * 3600 + 5 * 60 + 7);
    EXPECT_EQ(std::wstring(values[4].text), L"");
    // The job was saved and lists the layer.
    std::string listing;
    ASSERT_TRUE(files::ReadAnsiTextFile(job_, listing));
    EXPECT_NE(listing.find("Site_loc.shp"), std::string::npos);

    // The same reading again must find the layer made above: index 0 once more, and still one
    // layer in the map.
    ASSERT_EQ(FindOrCreateRD8000Layer(reading, map, values, job_), 0);
    EXPECT_EQ(map.GetVectorLayerCount(), 1);
    EXPECT_TRUE(boxes.Calls().empty());
}

TEST_F(LocatorLayersTest, new_layers_take_the_first_free_number) {
    const LocatorData reading = Reading(L"Site_loc", {{L"Depth", L"1"}});
    // With Site_loc and Site_loc1 present the next name is Site_loc2. With Site_loc2 alone it is
    // Site_loc1, not the plain name. In the last row the file Site_loc1.shp has no layer but still
    // takes its number.
    const struct {
        std::vector<std::wstring> present;
        bool onDisk; // a file of the counted name exists without a layer in the map
        const wchar_t* made;
    } cases[] = {
        {{L"Site_loc", L"Site_loc1"}, false, L"Site_loc2"},
        {{L"Site_loc2"}, false, L"Site_loc1"},
        {{L"Site_locOld"}, false, L"Site_loc"}, // a name with other characters is not counted
        {{L"Site_loc"}, true, L"Site_loc2"},
    };
    for (const auto& c : cases) {
        // Shape files left by the previous row would count as taken names, so each row starts with
        // an empty folder.
        std::filesystem::remove_all(HostPath(L"\\My Documents"));
        ASSERT_TRUE(files::CreateFolders(L"\\My Documents"));
        MapFile map;
        ui::MessageBoxRecorder boxes;
        // The single field "Other" does not fit the reading, so none of these layers can be reused
        // and a new one has to be made.
        for (const std::wstring& title : c.present)
            AddLayer(map, title, {L"Other"});
        if (c.onDisk)
            files::WriteBinaryFile(L"\\My Documents\\Site_loc1.shp", "x");
        AttributeValues values = {};
        const int index = FindOrCreateRD8000Layer(reading, map, values, job_);
        // A new layer goes to the end of the list, so its index equals the number of layers that
        // were there before.
        ASSERT_EQ(index, static_cast<int>(c.present.size())) << c.made;
        EXPECT_EQ(LayerName(map, index), c.made);
        EXPECT_TRUE(boxes.Calls().empty());
    }
}

TEST_F(LocatorLayersTest, field_tests_of_the_three_devices) {
    MapFile map;
    AddLayer(map, L"Site_locOld", {L"Depth", L"Signal Str", L"Date", L"Time", L"Comment", L"Picture", L"Extra"});
    AddLayer(map, L"Marker", {L"LongLabelN", L"B", L"C"});
    AttributeValues values = {};
    // More than count + 4 fields, a shortened name and a layer name that is not counted: a match.
    EXPECT_EQ(FindOrCreateRD8000Layer(Reading(L"Site_loc", {{L"Depth", L"1"}, {L"Signal Strength", L"2"}}), map,
                                      values, job_),
              0);
    // The marker locator needs exactly its entries; a long label is compared as the table keeps it.
    EXPECT_EQ(FindOrCreateMarkerLocatorLayer(
                  Reading(L"Marker", {{L"LongLabelName", L"1"}, {L"B", L"2"}, {L"C", L"3"}}), map, values, job_),
              1);
    EXPECT_EQ(map.GetVectorLayerCount(), 2);
    ui::MessageBoxRecorder boxes;
    // Two entries do not match the three fields of Marker, so a layer is made; the plain name is
    // taken and it becomes Marker1.
    EXPECT_EQ(FindOrCreateMarkerLocatorLayer(Reading(L"Marker", {{L"LongLabelName", L"1"}, {L"B", L"2"}}), map,
                                             values, job_),
              2);
    EXPECT_EQ(LayerName(map, 2), L"Marker1");
}

TEST_F(LocatorLayersTest, vlocpro_readings_of_other_modes_go_to_other_layers) {
    MapFile map;
    AttributeValues values = {};
    const LocatorData first = Reading(L"Site_loc", {{L"Mode", L"Peak"}, {L"Depth", L"1"}});
    ASSERT_EQ(FindOrCreateVLocProLayer(first, map, values, job_), 0);
    // The new layer holds no feature yet: it passes the mode test.
    const LocatorData second = Reading(L"Site_loc", {{L"Mode", L"Null"}, {L"Depth", L"2"}});
    ASSERT_EQ(FindOrCreateVLocProLayer(second, map, values, job_), 0);
    VectorStorage* storage = static_cast<ShapeLayer*>(map.GetVectorLayer(0))->GetStorage();
    AttributeValues peak = {};
    // Mode is the first entry of the reading and therefore field 0 of the layer.
    SetAttributeText(peak[0], L"Peak");
    ASSERT_EQ(storage->AddPoint({1, 2, 0}, peak, nullptr), 1);
    EXPECT_EQ(FindOrCreateVLocProLayer(first, map, values, job_), 0);
    // The stored feature now ties layer 0 to Peak, so a Null reading gets layer 1. The repeat
    // below finds that layer again, as it is still empty.
    EXPECT_EQ(FindOrCreateVLocProLayer(second, map, values, job_), 1);
    EXPECT_EQ(FindOrCreateVLocProLayer(second, map, values, job_), 1);
}

TEST_F(LocatorLayersTest, a_device_name_that_is_no_plain_file_name_makes_no_layer) {
    // The names hold a parent path, a slash, a drive colon, a control character and nothing at
    // all.
    for (const wchar_t* name : {L"..\\..\\Windows\\x", L"a/b", L"C:x", L"bad\x01name", L""}) {
        MapFile map;
        ui::MessageBoxRecorder boxes;
        AttributeValues values = {};
        EXPECT_EQ(FindOrCreateMarkerLocatorLayer(Reading(name, {{L"A", L"1"}}), map, values, job_), -1);
        EXPECT_EQ(map.GetVectorLayerCount(), 0);
        ASSERT_EQ(boxes.Calls().size(), 1u);
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(boxes.LastText().rfind(L"Cannot create file ", 0), 0u);
    }
    std::vector<std::string> made;
    // The search covers the whole device root, so a file made outside the documents folder would
    // be found too.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_))
        if (entry.path().extension() == ".shp")
            made.push_back(entry.path());
    EXPECT_TRUE(made.empty());
}

TEST_F(LocatorLayersTest, a_cable_reading_keeps_46_entries) {
    LocatorData reading = Reading(L"Site_loc", {});
    reading.count = 50;
    for (int j = 0; j < 50; ++j) {
        swprintf(reading.entries[j].label, 128, L"L%d", j);
        swprintf(reading.entries[j].value, 128, L"%d", j);
    }
    MapFile map;
    AttributeValues values = {};
    ASSERT_EQ(FindOrCreateRD8000Layer(reading, map, values, job_), 0);
    // Of the 50 entries 46 are kept, and the four fixed fields bring the table to 50. Value 45 is
    // thus the last entry and value 46 the date.
    EXPECT_EQ(static_cast<ShapeLayer*>(map.GetVectorLayer(0))->GetStorage()->GetFieldCount(), 50);
    EXPECT_EQ(std::wstring(values[45].text), L"45");
    EXPECT_EQ(values[46].date[2], 2016);
}

TEST_F(LocatorLayersTest, a_layer_whose_fields_cannot_all_be_added_is_removed_with_its_files) {
    std::vector<std::pair<const wchar_t*, const wchar_t*>> entries;
    // The file size limit applies to a whole process, so it is set in a child and the test runner
    // keeps its own.
    const pid_t child = fork();
    if (child == 0) {
        // By default this signal ends a process that writes past the limit; ignored, the write
        // fails with an error that the code under test can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit r {};
        getrlimit(RLIMIT_FSIZE, &r);
        r.rlim_cur = 600; // the table outgrows this after a few fields
        setrlimit(RLIMIT_FSIZE, &r);
        LocatorData reading = Reading(L"Site_loc", {});
        reading.count = 30;
        for (int j = 0; j < 30; ++j)
            swprintf(reading.entries[j].label, 128, L"L%d", j);
        MapFile map;
        ui::MessageBoxRecorder boxes;
        AttributeValues values = {};
        // _exit skips the destructors and the test framework's own exit work in the child. The
        // exit code tells which check failed: 1 for the returned index, 2 for the map or the
        // message.
        if (FindOrCreateRD8000Layer(reading, map, values, job_) != -1)
            _exit(1);
        if (map.GetVectorLayerCount() != 0 || boxes.LastText() != L"Cannot create file \\My Documents\\Site_loc.shp")
            _exit(2);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal has no exit code to read, so this is checked first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    for (const wchar_t* extension : {L".shp", L".shx", L".dbf"})
        EXPECT_FALSE(files::PathExists(std::wstring(L"\\My Documents\\Site_loc") + extension)) << extension;
}

} // namespace
