// The map export: attribute values as the export writes them, and the copy of every feature of
// every layer into the target's layer at the same position, stopping at the first failure.
#include "app/forms/map_exporter.h"

#include "app/map/map_file.h"
#include "app/map/tests/fake_layer.h"
#include "platform/text/date_time_text.h"
#include "platform/ui/resources.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

// Checks the export in two steps: hand-built attribute values go through ExportValueText, then
// whole maps of fake layers go through MapExporter. The small builders fill one member of an
// AttributeValue and leave the rest zero. For the map tests, LineLayer brings a storage that can
// read lines back, and the fixture fills a source map and sets up an empty target with the same
// kinds in the same order. The results are read straight from the target layers' storages.
AttributeValue Number(double v) {
    AttributeValue value{};
    value.number = v;
    return value;
}
// The parts are stored as day, month, year, hour, minute, second, so DateTime(1, 13, 2024) is the
// case of month 13. They are not checked here, which lets the tests build impossible dates.
AttributeValue DateTime(int day, int month, int year, int hour = 0, int minute = 0, int second = 0) {
    AttributeValue value{};
    const int parts[6] = {day, month, year, hour, minute, second};
    std::copy(parts, parts + 6, value.dateTime);
    return value;
}
AttributeValue Time(int hours, int minutes, int seconds) {
    AttributeValue value{};
    // Stored in reverse, with seconds first: Time(7, 5, 9) holds 9, 5, 7 and must come out as
    // 07:05:09.
    value.time[0] = seconds;
    value.time[1] = minutes;
    value.time[2] = hours;
    return value;
}
// Takes a number and not a bool, so that a value such as 7 reaches the export unchanged.
AttributeValue Logical(unsigned char v) {
    AttributeValue value{};
    value.logical = v;
    return value;
}
AttributeValue Text(const wchar_t* text) {
    AttributeValue value{};
    SetAttributeText(value, text);
    return value;
}

// Numbers are rounded to the field's decimals, 1234.5678 with two giving 1234.57, but a zero with
// three decimals stays a plain 0. A date or time with one part out of range gives an empty text
// and is not carried over into the next month or hour.
TEST(ExportValueTextTest, writes_each_type_as_the_export_gives_it) {
    const AttributeWords words{L"Ja", L"Nein"};
    // The expected text comes from the platform's own formatter, so the test does not depend on
    // the locale's date order. This formatter takes the year first, unlike the builder above.
    const std::wstring date = text::FormatLocaleDateTime(L'x', {2024, 12, 31, 0, 0, 0});
    const std::wstring dateTime = text::FormatLocaleDateTime(L'c', {2024, 2, 29, 23, 59, 59});
    const struct {
        const char* label;
        int type;
        AttributeValue value;
        int decimals;
        std::wstring text;
    } cases[] = {
        {"text", kFieldText, Text(L"Oak 12"), 0, L"Oak 12"},
        {"zero", kFieldNumeric, Number(0), 3, L"0"},
        {"hundred, no decimals", kFieldNumeric, Number(100), 0, L"100"},
        {"decimals", kFieldNumeric, Number(1234.5678), 2, L"1234.57"},
        {"negative fraction", kFieldNumeric, Number(-0.25), 2, L"-0.25"},
        {"yes", kFieldLogical, Logical(1), 0, L"Ja"},
        {"any non-zero is yes", kFieldLogical, Logical(7), 0, L"Ja"},
        {"no", kFieldLogical, Logical(0), 0, L"Nein"},
        {"date", kFieldDate, DateTime(31, 12, 2024), 0, date},
        {"month 13", kFieldDate, DateTime(1, 13, 2024), 0, L""},
        {"year 1899", kFieldDate, DateTime(1, 1, 1899), 0, L""},
        {"date and time", kFieldDateTime, DateTime(29, 2, 2024, 23, 59, 59), 0, dateTime},
        {"hour 24", kFieldDateTime, DateTime(29, 2, 2024, 24, 0, 0), 0, L""},
        {"minute 60", kFieldDateTime, DateTime(29, 2, 2024, 12, 60, 0), 0, L""},
        {"second -1", kFieldDateTime, DateTime(29, 2, 2024, 12, 0, -1), 0, L""},
        {"time", kFieldTime, Time(7, 5, 9), 0, L"07:05:09"},
        {"other type", 9, Number(5), 0, L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExportValueText(c.type, c.value, c.decimals, words), c.text) << c.label;
    // If the formatter gave nothing, the valid date would expect the same empty text as the
    // impossible ones and prove nothing.
    EXPECT_FALSE(date.empty());
}

// A storage of lines whose features are read back from what was added.
class LineStorage : public FakeStorage {
public:
    using FakeStorage::FakeStorage;
    // Points are counted by the base storage and lines from the vector here, so one class serves
    // both kinds of layer.
    int GetFeatureCount() override {
        return kind == kGeometryPoint ? FakeStorage::GetFeatureCount() : static_cast<int>(lines.size());
    }
    // Appends to the line it is given without clearing it, so the caller has to pass an empty one.
    // A feature number out of range throws, through `at`.
    int GetLine(int feature, Line& line) override {
        for (const MapPoint& p : lines.at(static_cast<size_t>(feature)))
            line.AddPoint(p);
        return 1;
    }
    int ReadAttributes(int feature, AttributeValue* values, GpsData* data) override {
        if (kind == kGeometryPoint)
            return FakeStorage::ReadAttributes(feature, values, data);
        // Fills the first field alone, with a different number for each feature: 10.5, then 11.5.
        values[0].number = 10.5 + feature;
        return 1;
    }
};

class LineLayer : public FakeLayer {
public:
    // Sets the kind on this class's own storage, which GetStorage hands out in place of the
    // base's.
    explicit LineLayer(int kind) : FakeLayer(L"lines"), lines(L"lines") { lines.kind = kind; }
    VectorStorage* GetStorage() override { return &lines; }
    LineStorage lines;
};

class MapExporterTest : public testing::Test {
protected:
    void SetUp() override {
        ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv"));
        auto* points = new LineLayer(kGeometryPoint);
        points->lines.AddField(kFieldText, L"Id", 20, 0);
        points->lines.AddField(kFieldText, L"Description", 40, 0);
        AttributeValues values{};
        SetAttributeText(values[0], L"p1");
        SetAttributeText(values[1], L"corner");
        points->lines.AddPoint({1, 2, 3}, values, nullptr);
        // Just the first value is replaced; the description is still "corner", which is why the
        // copy is expected to hold it twice.
        SetAttributeText(values[0], L"p2");
        points->lines.AddPoint({4, 5, 6}, values, nullptr);
        source.AddLayer(points);
        auto* roads = new LineLayer(kGeometryLine);
        roads->lines.AddField(kFieldNumeric, L"Width", 10, 1);
        // Two lines of different length, two points and three, so a copy that mixed up the
        // features would show in the sizes.
        roads->lines.lines = {{{0, 0, 0}, {1, 1, 0}}, {{2, 2, 1}, {3, 3, 1}, {4, 2, 1}}};
        source.AddLayer(roads);
        for (int kind : {kGeometryPoint, kGeometryLine}) {
            auto* copy = new LineLayer(kind);
            target.AddLayer(copy);
            // The map holds the same pointers in the same order, so targets[0] is the point layer
            // and targets[1] the line layer.
            targets.push_back(copy);
        }
    }
    MapFile source, target;
    std::vector<LineLayer*> targets;
};

TEST_F(MapExporterTest, copies_every_feature_into_the_layer_at_the_same_position) {
    MapExporter exporter(source, target);
    exporter.Run();
    EXPECT_TRUE(exporter.Succeeded());
    const FakeStorage& points = targets[0]->lines;
    ASSERT_EQ(points.points.size(), 2u);
    EXPECT_DOUBLE_EQ(points.points[1].z, 6);
    EXPECT_EQ(points.names, (std::vector<std::wstring>{L"p1", L"p2"}));
    EXPECT_EQ(points.descriptions, (std::vector<std::wstring>{L"corner", L"corner"}));
    const FakeStorage& roads = targets[1]->lines;
    ASSERT_EQ(roads.lines.size(), 2u);
    ASSERT_EQ(roads.lines[1].size(), 3u);
    // The last point of the second road, {4, 2, 1}, shows that points arrive in order and keep
    // their height.
    EXPECT_DOUBLE_EQ(roads.lines[1][2].x, 4);
    EXPECT_DOUBLE_EQ(roads.lines[1][2].z, 1);
}

TEST_F(MapExporterTest, the_first_feature_that_cannot_be_added_ends_the_run) {
    const struct {
        const char* label;
        int refusingLayer;
        // With layer 0 refusing, the line layer must stay empty too; with layer 1 refusing, both
        // points were already copied and remain.
        size_t pointsCopied, linesCopied;
    } cases[] = {
        {"points refused", 0, 0, 0},
        {"lines refused", 1, 2, 0},
    };
    for (const auto& c : cases) {
        // The targets are shared by the cases, so earlier copies and refusals are cleared here;
        // otherwise the counts would add up from case to case.
        for (LineLayer* layer : targets) {
            layer->lines.points.clear();
            layer->lines.names.clear();
            layer->lines.lines.clear();
            layer->lines.acceptPoints = layer->lines.acceptLines = true;
        }
        // Both kinds are refused, so the case need not know whether the layer holds points or
        // lines.
        targets[c.refusingLayer]->lines.acceptPoints = false;
        targets[c.refusingLayer]->lines.acceptLines = false;
        MapExporter exporter(source, target);
        exporter.Run();
        EXPECT_FALSE(exporter.Succeeded()) << c.label;
        EXPECT_EQ(targets[0]->lines.points.size(), c.pointsCopied) << c.label;
        EXPECT_EQ(targets[1]->lines.lines.size(), c.linesCopied) << c.label;
    }
}

TEST_F(MapExporterTest, a_target_with_fewer_layers_fails) {
    MapFile small;
    auto* only = new LineLayer(kGeometryPoint);
    small.AddLayer(only);
    MapExporter exporter(source, small);
    exporter.Run();
    EXPECT_FALSE(exporter.Succeeded());
    // The point layer was copied before the missing second layer was met, and a failed run does
    // not take those features back.
    EXPECT_EQ(only->lines.points.size(), 2u);
}

} // namespace
