// The feature form of a tapped feature: nothing without a selection, the values written back
// through the selected layer's storage, a deleted feature forgotten, and the photos of picture
// fields stamped with the feature's position (a line's last vertex) in WGS 84.
#include <gtest/gtest.h>

#include "app/forms/attribute_form_ids.h"
#include "app/forms/feature_property_dlg.h"
#include "app/frame/feature_photos.h"
#include "app/frame/kvb_app.h"
#include "app/frame/kvb_doc.h"
#include "app/frame/tests/frame_fixture.h"
#include "app/frame/tests/photo_latitude.h"
#include "app/map/tests/fake_layer.h"
#include "platform/files/device_root.h"
#include "platform/files/file_ops.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/resources.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using frame_testing::PhotoLatitude;

// Points and lines with attribute values kept in memory.
class PhotoStorage : public FakeStorage {
public:
    using FakeStorage::FakeStorage;
    // Features are numbered with the points first and the lines after them. With the fixture's one
    // point and one line, feature 0 is kind 1 and feature 1 is kind 2.
    int GetFeatureKind(int feature) override { return feature < static_cast<int>(points.size()) ? 1 : 2; }
    int GetFeatureCount() override { return static_cast<int>(points.size() + lines.size()); }
    int GetLine(int feature, Line& line) override {
        // The line's index is the feature number less the number of points, so feature 1 reads
        // lines[0]. For a point's number the subtraction wraps to a huge value, and at() throws
        // instead of reading another line.
        for (const MapPoint& p : lines.at(static_cast<size_t>(feature) - points.size())) {
            line.AddPoint(p);
        }
        return 1;
    }
    int ReadAttributes(int feature, AttributeValue* values, GpsData* data) override {
        // Copies the whole row of slots, so `values` must have room for as many as one entry of
        // `stored` holds.
        std::copy(std::begin(stored[feature]), std::end(stored[feature]), values);
        if (data != nullptr) {
            data->satellites = satellites;
        }
        return 1;
    }
    int WriteAttributes(int feature, const AttributeValue* values) override {
        // Counted before the refusal, so `writes` is the number of attempts, and a zero means that
        // not even a refused write was tried.
        ++writes;
        if (!acceptWrites) {
            return 0;
        }
        std::copy(values, values + kAttributeSlots, stored[feature]);
        return 1;
    }
    // One row per feature number, points and lines together. There are four rows and the index is
    // not checked, so a test with more features needs a larger array.
    AttributeValues stored[4]{};
    int satellites = 0;
    bool acceptWrites = true;
    int writes = 0;
};

// Hands out `photos` in place of the storage a FakeLayer has of its own, so tests must put their
// features and values into `photos` for the document to see them.
class PhotoLayer : public FakeLayer {
public:
    explicit PhotoLayer(const std::wstring& path) : FakeLayer(path), photos(path) {}
    std::wstring GetName() override { return L"Poles"; }
    VectorStorage* GetStorage() override { return &photos; }
    PhotoStorage photos;
};

// Reads in binary so that two results can be compared byte for byte. A file that cannot be opened
// gives an empty string, not an error.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FeaturePropertiesTest : public frame_testing::FreshProgramRoot {
protected:
    void SetUp() override {
        FreshProgramRoot::SetUp();
        ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv"));
        ASSERT_TRUE(files::CreateFolders(L"\\My Documents"));
        // The document works in WGS 84, so the x and y of the features below are longitude and
        // latitude in degrees.
        ASSERT_TRUE(doc_.CoordSystem().UseDefaultWgs84());
        // A field's place here is its slot in the form's values: 1 is Picture, 2 is Picture01 and
        // 3 is Picture5. The last one looks like a picture field but does not count as one.
        layer_.photos.fields = {
            {L"Name", 0, 20, 0}, {L"Picture", 0, 200, 0}, {L"Picture01", 0, 200, 0}, {L"Picture5", 0, 200, 0}};
        layer_.photos.kind = kGeometryLine; // its features are one point and then lines
        layer_.photos.points = {{10.0, 45.0, 100.0}};
        // The three vertices differ in x and y, so a position taken from the wrong vertex shows
        // up. This single line is feature 1.
        layer_.photos.lines = {{{11.0, 46.0, 0.0}, {11.5, 46.5, 0.0}, {12.0, 47.25, 50.0}}};
    }
    // A copy of a photo without EXIF in the device root, under `name`.
    std::wstring Photo(const std::string& name) {
        // copy_file throws when the target exists, so a test can use each name only once. The name
        // is widened character by character, which holds for plain ASCII names.
        std::filesystem::copy_file(std::string(VELTRA_SOURCE_ROOT) + "/app/map/exif/tests/data/inputs/jfif.jpg",
                                   Host(name));
        return std::wstring(name.begin(), name.end());
    }
    void Select(int feature) {
        doc_.selectedLayer = &layer_;
        doc_.selectedFeature = feature;
    }
    // Declared before the document, so it is built first and destroyed last.
    CKVBApp app_;
    CKVBDoc doc_;
    PhotoLayer layer_{L"\\My Documents\\poles.csv"};
};

TEST(PictureFields, the_name_or_the_name_and_two_characters_reading_one_to_four) {
    ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv"));
    // The two characters after "Picture" are read as a number that must be 1 to 4: "04" and " 3"
    // pass, "00" and "05" do not. One or three further characters fail whatever they read as, and
    // the comparison minds the case.
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"Picture", true},    {L"Picture01", true},  {L"Picture04", true}, {L"Picture 3", true},
        {L"Picture00", false}, {L"Picture05", false}, {L"Picture5", false}, {L"Picture001", false},
        {L"Pictures", false},  {L"picture", false},   {L"Photo", false},
    };
    for (auto [name, expected] : cases) {
        EXPECT_EQ(IsPictureField(name), expected) << std::string(name, name + std::wcslen(name));
    }
}

TEST_F(FeaturePropertiesTest, without_a_selection_no_form_opens) {
    int shown = 0;
    // The hook receives each dialog opened while it is in scope and plays the user, so the count
    // stays 0 only if no form was opened.
    ui::ScopedModalHook hook([&](ui::Dialog&) { ++shown; });
    EXPECT_EQ(doc_.ShowSelectedFeatureProperties(), 0);
    // Only the layer is set here. The feature index keeps its initial -1, which must not pass for
    // a selection.
    doc_.selectedLayer = &layer_;
    EXPECT_EQ(doc_.ShowSelectedFeatureProperties(), 0) << "a tap beside every feature selects feature -1";
    EXPECT_EQ(shown, 0);
}

TEST_F(FeaturePropertiesTest, the_form_gets_the_feature_and_changed_values_go_back_through_its_storage) {
    SetAttributeText(layer_.photos.stored[0][0], L"pole 7");
    layer_.photos.satellites = 9;
    Select(0);
    doc_.selectionNotOfJob = 1;
    ui::ScopedModalHook hook([&](ui::Dialog& shown) {
        // A cast to a reference throws if some other dialog is shown, so the checks below never
        // run on the wrong form.
        auto& form = dynamic_cast<CFeaturePropertyDlg&>(shown);
        EXPECT_EQ(form.Item(IDC_FEATURE_TITLE)->GetText(), L"Poles");
        EXPECT_EQ(form.viewOnly, 0) << "a tapped feature's values and photos can be edited";
        EXPECT_EQ(form.layer, &layer_);
        EXPECT_EQ(form.featureIndex, 0);
        EXPECT_STREQ(form.values[0].text, L"pole 7");
        // An ASSERT inside the hook leaves only the lambda: OK is then not pressed, and the test
        // itself goes on after the call.
        ASSERT_NE(form.position, nullptr);
        EXPECT_EQ(form.position->y, 45.0);
        ASSERT_NE(form.gpsData, nullptr);
        EXPECT_EQ(form.gpsData->satellites, 9);
        EXPECT_EQ(form.notOfJob, 1);
        EXPECT_EQ(doc_.ready, 0) << "the view's tick waits while the form is open";
        // The form holds its own copy of the values, so storage changes only once OK is pressed
        // with `modified` set.
        SetAttributeText(form.values[0], L"pole 8");
        form.modified = 1;
        shown.PressButton(ui::IdOk);
    });
    EXPECT_EQ(doc_.ShowSelectedFeatureProperties(), 1);
    EXPECT_STREQ(layer_.photos.stored[0][0].text, L"pole 8");
    EXPECT_EQ(doc_.ready, 1);

    // A line gives no position, a point without satellites no GPS data; a refused write says so.
    layer_.photos.satellites = 0;
    // From here the storage refuses every write, which leads to the message checked at the end.
    layer_.photos.acceptWrites = false;
    Select(1);
    ui::MessageBoxRecorder messages;
    // The first hook is still in scope, but the newer one takes the call. The first would fail
    // here, as it expects a position and GPS data.
    ui::ScopedModalHook lineHook([&](ui::Dialog& shown) {
        auto& form = dynamic_cast<CFeaturePropertyDlg&>(shown);
        EXPECT_EQ(form.position, nullptr);
        EXPECT_EQ(form.gpsData, nullptr);
        form.modified = 1;
        shown.PressButton(ui::IdOk);
    });
    // The result tells that the form was shown, not that the values were saved: it is 1 for the
    // refused write too.
    EXPECT_EQ(doc_.ShowSelectedFeatureProperties(), 1);
    ASSERT_EQ(messages.Calls().size(), 1u);
    EXPECT_EQ(messages.Calls()[0].text, L"Cannot save Poles");
}

TEST_F(FeaturePropertiesTest, cancel_writes_nothing_and_a_deleted_feature_leaves_the_selection) {
    Select(0);
    {
        // The braces end this hook before the next one is installed.
        ui::ScopedModalHook hook([](ui::Dialog& shown) {
            // With the form marked as modified, Cancel alone is what keeps the values from being
            // written.
            dynamic_cast<CFeaturePropertyDlg&>(shown).modified = 1;
            shown.PressButton(ui::IdCancel);
        });
        EXPECT_EQ(doc_.ShowSelectedFeatureProperties(), 1);
    }
    EXPECT_EQ(layer_.photos.writes, 0);
    ui::ScopedModalHook hook([](ui::Dialog& shown) {
        auto& form = dynamic_cast<CFeaturePropertyDlg&>(shown);
        // Both flags are set to show which one wins: a deleted feature is dropped from the
        // selection, and its changed values are not written.
        form.deleted = 1;
        form.modified = 1;
        shown.PressButton(ui::IdOk);
    });
    EXPECT_EQ(doc_.ShowSelectedFeatureProperties(), 1);
    EXPECT_EQ(doc_.selectedLayer, nullptr);
    EXPECT_EQ(doc_.selectedFeature, -1);
    EXPECT_EQ(layer_.photos.writes, 0);
}

TEST_F(FeaturePropertiesTest, photos_of_picture_fields_get_the_last_vertex_and_each_failure_says_so_once) {
    const std::wstring stamped = Photo("pole.jpg");
    const std::wstring other = Photo("other.jpg");
    // Read before the form runs, as the reference for the photo that must stay as it is.
    const std::string untouched = ReadAll(Host("other.jpg"));
    Select(1);
    ui::MessageBoxRecorder messages;
    ui::ScopedModalHook hook([&](ui::Dialog& shown) {
        auto& form = dynamic_cast<CFeaturePropertyDlg&>(shown);
        // Slots 1 and 3 both name an existing photo, but only slot 1 belongs to a picture field.
        // Slot 2 is a picture field holding one blank, which must count as empty and not as a
        // missing file.
        SetAttributeText(form.values[1], stamped);
        SetAttributeText(form.values[2], L" ");
        SetAttributeText(form.values[3], other);
        form.modified = 1;
        form.photoAdded = 1;
        shown.PressButton(ui::IdOk);
    });
    EXPECT_EQ(doc_.ShowSelectedFeatureProperties(), 1);
    double latitude = 0, longitude = 0, height = 0;
    // The expected latitude goes through the document's own conversion. The first vertex, at 46.0
    // instead of 47.25, would miss it by far more than the 1e-6 allowed.
    ASSERT_TRUE(doc_.CoordSystem().ToWgs84(12.0, 47.25, 50.0, latitude, longitude, height));
    EXPECT_NEAR(PhotoLatitude(stamped), latitude, 1e-6) << "the line's last vertex";
    EXPECT_EQ(ReadAll(Host("other.jpg")), untouched) << "Picture5 is no picture field";
    EXPECT_TRUE(messages.Calls().empty()) << "a single blank names no photo";

    Select(1);
    ui::ScopedModalHook missing([&](ui::Dialog& shown) {
        auto& form = dynamic_cast<CFeaturePropertyDlg&>(shown);
        // Picture still names pole.jpg from the first round, so one good and one missing photo are
        // handled together. The recorder covers both rounds and was empty after the first, so the
        // single message belongs to this file.
        SetAttributeText(form.values[2], L"\\My Documents\\gone.jpg");
        form.modified = 1;
        form.photoAdded = 1;
        shown.PressButton(ui::IdOk);
    });
    EXPECT_EQ(doc_.ShowSelectedFeatureProperties(), 1);
    ASSERT_EQ(messages.Calls().size(), 1u);
    EXPECT_EQ(messages.Calls()[0].text, L"Cannot save GPS data to image file.");
}

TEST_F(FeaturePropertiesTest, the_geotag_point_is_a_points_position_or_a_lines_last_vertex) {
    MapPoint point;
    ASSERT_TRUE(GetFeatureGeotagPoint(layer_.photos, 0, point));
    EXPECT_EQ(point.x, 10.0);
    // The same variable is used again, so the checks also show that the point's 10.0 and 100.0
    // were replaced.
    ASSERT_TRUE(GetFeatureGeotagPoint(layer_.photos, 1, point));
    EXPECT_EQ(point.x, 12.0);
    EXPECT_EQ(point.z, 50.0);
    layer_.photos.lines[0].clear();
    EXPECT_FALSE(GetFeatureGeotagPoint(layer_.photos, 1, point)) << "an empty line has none";
}

} // namespace
