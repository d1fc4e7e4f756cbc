/*
 * Checks the small helpers behind the forms and the application object: splitting and joining
 * texts and paths, converting screen units, reading table entries, and choosing device class, port
 * and language module. Most tests run a table of inputs against expected results, with the rows
 * placed at the limits where a result changes. The tests do not depend on each other; the one that
 * alters the global screen metrics puts them back.
 */
#include "app/frame/kvb_app.h"
#include "app/frame/static_tables.h"
#include "app/frame/ui_utils.h"
#include "app/storage/csv/csv_field_schema.h"
#include "platform/ui/screen.h"

#include <gtest/gtest.h>

namespace {

// Splitting stops at the first empty piece, so "a,,b," gives only "a" and ",a," gives nothing.
// Text after the last delimiter is dropped: "a,b,c" loses its "c".
TEST(SplitString, takes_only_pieces_a_delimiter_closes) {
    const struct {
        std::wstring text;
        std::vector<std::wstring> pieces;
    } cases[] = {
        {L"a,b,c", {L"a", L"b"}},
        {L"a,b,c,", {L"a", L"b", L"c"}},
        {L",a,", {}},
        {L"a,,b,", {L"a"}},
        {L"", {}},
        {L"abc", {}},
    };
    for (const auto& c : cases) {
        // The entry already in the list shows that pieces are appended, and that the returned
        // number is the size of the whole list: two pieces from "a,b,c" return 3.
        std::vector<std::wstring> list{L"kept"};
        EXPECT_EQ(SplitString(list, c.text, L','), static_cast<int>(c.pieces.size() + 1)) << c.text;
        list.erase(list.begin());
        EXPECT_EQ(list, c.pieces) << c.text;
    }
}

TEST(PathHelpers, folders_and_relative_paths) {
    // A folder without a leading backslash gets one, while a bare file name gives an empty folder
    // and not the root.
    const struct {
        const wchar_t* path;
        const wchar_t* folder;
    } folders[] = {{L"roads.shp", L""},
                   {L"a\\b.shp", L"\\a\\"},
                   {L"\\x.shp", L"\\"},
                   {L"\\My Documents\\Map.bkg", L"\\My Documents\\"}};
    for (const auto& c : folders)
        EXPECT_EQ(GetPathFolder(c.path), c.folder) << c.path;

    const struct {
        bool absolute;
        const wchar_t* base;
        const wchar_t* path;
        // The size told to the function, which may be less than the real buffer. In the last row
        // the joined path has 6 + 9 = 15 characters and a terminator, more than 12, so a true
        // result does not prove that the buffer changed.
        std::size_t capacity;
        bool result;
        // The relative form cuts everything up to the end of the base wherever the base occurs, so
        // "\Storage Card\Jobs\roads.shp" also becomes "roads.shp". A false result leaves the path
        // as it was.
        const wchar_t* after;
    } cases[] = {
        {false, L"\\Jobs\\", L"\\Storage Card\\Jobs\\roads.shp", 260, true, L"roads.shp"},
        {false, L"\\Jobs\\", L"\\Maps\\roads.shp", 260, false, L"\\Maps\\roads.shp"},
        {false, L"\\Jobs\\", L"roads.shp", 260, false, L"roads.shp"},
        {false, L"", L"\\Jobs\\roads.shp", 260, false, L"\\Jobs\\roads.shp"},
        {true, L"\\Jobs\\", L"roads.shp", 260, true, L"\\Jobs\\roads.shp"},
        {true, L"\\Jobs\\", L"\\Maps\\roads.shp", 260, false, L"\\Maps\\roads.shp"},
        {true, L"", L"roads.shp", 260, false, L"roads.shp"},
        // Too long for the buffer: still true, the buffer keeps the old path.
        {true, L"\\Jobs\\", L"roads.shp", 12, true, L"roads.shp"},
    };
    for (const auto& c : cases) {
        wchar_t buffer[260];
        std::wcscpy(buffer, c.path);
        const bool result =
            c.absolute ? MakeAbsolutePath(c.base, buffer, c.capacity) : MakeRelativePath(c.base, buffer, c.capacity);
        EXPECT_EQ(result, c.result) << c.path;
        EXPECT_STREQ(buffer, c.after) << c.path;
    }
}

TEST(ScreenUnits, points_pixels_and_vga) {
    // The metrics are global to the process, so they are saved here and restored before the test
    // ends.
    const ui::ScreenMetrics saved = ui::Screen();
    ui::SetScreen({480, 640, 96, 96});
    // A point is 1/72 inch, so at 96 dots per inch 9.75 points are 9.75 * 96 / 72 = 13 pixels.
    EXPECT_EQ(PointsToPixelsY(9.75f), 13);
    EXPECT_EQ(PointsToPixelsY(15.0f), 20);
    EXPECT_TRUE(IsVgaScreen());
    // The same resolution turned to landscape does not count as VGA.
    ui::SetScreen({640, 480, 96, 96});
    EXPECT_FALSE(IsVgaScreen());
    ui::SetScreen(saved);

    const PanelFontPixels p = ComputePanelFontPixels(192);
    // At 192 dots per inch 9.75 points are 26 pixels and 15 points are 40; the text offset of 7 is
    // half of the 14 pixels left over.
    EXPECT_EQ(p.textHeight, 26);
    EXPECT_EQ(p.lineHeight, 40);
    EXPECT_EQ(p.textOffset, 7);
    EXPECT_EQ(p.iconOffset, 4);
}

TEST(CMyComboBox, list_opens_to_at_most_eight_items) {
    // The heights fit two rows more than the items, (2 + 2) * 10 = 40, up to a limit of eight
    // rows, which six items just reach.
    EXPECT_EQ(CMyComboBox::ListHeight(10, 2), 40);
    EXPECT_EQ(CMyComboBox::ListHeight(10, 6), 80);
    EXPECT_EQ(CMyComboBox::ListHeight(10, 20), 80);
}

TEST(StaticTables, codes_sent_to_the_receiver) {
    EXPECT_STREQ(ReferenceReceiverMakerTable[1].code, "NOVATEL");
    EXPECT_STREQ(ReferenceReceiverMakerTable[6].code, "");
    // The sizes are asserted first because entry 26, the last one, is read below.
    ASSERT_EQ(SurveyFieldSchema.size(), 27u);
    ASSERT_EQ(CsvGisFieldSchema.size(), 3u);
    EXPECT_EQ(SurveyFieldSchema[3].name, L"Latitude");
    EXPECT_EQ(SurveyFieldSchema[26].name, L"Offset bearing");
    MapPoint point;
    // Readers take the number at the start of the text and ignore the rest. Text without a number
    // is still accepted, with 0.0 as the value.
    EXPECT_TRUE(SurveyFieldSchema[1].pointReader(point, L"12.5abc"));
    EXPECT_TRUE(SurveyFieldSchema[2].pointReader(point, L"no number"));
    EXPECT_EQ(point.y, 12.5);
    EXPECT_EQ(point.z, 0.0);
}

TEST(CKVBApp, device_class_port_and_language_module) {
    // The start of the serial number decides: 0217 is still class 1 and 0218 already class 2.
    // Class 2 is also the result for an empty serial and for "014", which is too short to match.
    const struct {
        const wchar_t* serial;
        int deviceClass;
        const wchar_t* port;
    } classes[] = {{L"01431234", 0, L"COM1"}, {L"0204AB", 1, L"COM3"}, {L"0217", 1, L"COM3"},
                   {L"0218", 2, L"COM2"},     {L"", 2, L"COM2"},       {L"014", 2, L"COM2"}};
    for (const auto& c : classes) {
        EXPECT_EQ(DeviceClassFromSerial(c.serial), c.deviceClass) << c.serial;
        EXPECT_STREQ(GetInternalReceiverPort(DeviceClassFromSerial(c.serial)), c.port) << c.serial;
    }

    // The two Chinese modules have names of their own; an identifier without a special name uses
    // the language text followed by "Lang.dll".
    const struct {
        int lcid;
        const wchar_t* language;
        const wchar_t* file;
    } languages[] = {{1028, L"Chinese (Traditional)", L"TChineseLang.dll"},
                     {2052, L"Chinese (Simplified)", L"SChineseLang.dll"},
                     {1031, L"German", L"GermanLang.dll"},
                     {1033, L"(x)", L"(x)Lang.dll"}};
    for (const auto& c : languages)
        EXPECT_EQ(LanguageModuleName({c.lcid, c.language}), c.file) << c.language;
}

TEST(CKVBApp, receiver_port_follows_the_active_configuration) {
    CKVBApp app;
    app.LastUsedExternalRoverComPort = L"COM7";
    app.LastUsedRoverBluetoothAddress = L"BT:rover";
    app.LastUsedExternalBaseComPort = L"COM8";
    app.LastUsedBaseBluetoothAddress = L"BT:base";
    const struct {
        int configType;
        bool external, bluetooth;
        const wchar_t* port;
        bool usesBluetooth;
    } cases[] = {
        {1, false, true, L"COM2", false}, {1, true, false, L"COM7", false},  {1, true, true, L"BT:rover", true},
        {0, true, false, L"COM8", false}, {0, true, true, L"BT:base", true}, {0, false, true, L"COM2", false},
        {5, true, true, L"COM2", false},
    };
    for (const auto& c : cases) {
        app.ConfigType = c.configType;
        // Rover and base flags are set alike, so only the configuration type can decide between
        // them, and the four different port texts show which one was read.
        app.IsExternalGps = app.IsExternalGpsBase = c.external;
        app.IsUsedRoverBluetoothAddress = app.IsUsedBaseBluetoothAddress = c.bluetooth;
        EXPECT_EQ(app.GetReceiverPort(), c.port) << c.configType << c.external << c.bluetooth;
        EXPECT_EQ(app.UsesBluetoothReceiver(), c.usesBluetooth);
    }
}

} // namespace
