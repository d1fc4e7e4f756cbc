// Writes the DXF jobs the peer check reads, under the device root given as the only argument:
//   \site.dxf    a job logged as a surveyor would: points, a line and an area with values;
//   \export.dxf  a CSV survey job exported as the Export command does: the map saved, each layer
//                opened with its fields as text fields, each feature added with its values as text.
#include "app/storage/csv/survey_job.h"
#include "app/storage/dxf/dxf_line.h"
#include "app/storage/dxf/dxf_map.h"
#include "app/storage/dxf/dxf_storage.h"
#include "platform/files/device_root.h"
#include "platform/text/format.h"

#include <cstdio>
#include <cwchar>

namespace {

// Fills a whole attribute record: each slot first gets empty text, then the listed texts overwrite
// the leading slots in order. Values{L"Oak", L"12"} sets slots 0 and 1 and leaves the rest empty.
// The list must not be longer than the record. As a temporary it lasts until the end of the full
// expression, long enough for the call that takes its slots.
struct Values {
    Values(std::initializer_list<const wchar_t*> texts) {
        for (AttributeValue& v : slots)
            SetAttributeText(v, L"");
        int k = 0;
        for (const wchar_t* t : texts)
            SetAttributeText(slots[k++], t);
    }
    AttributeValues slots;
};

// Opens a layer and adds one text field per name, so a field's position in the list is its slot in
// Values. Returns null if the layer can't be opened as a DxfLayer or a field is refused. The
// storage belongs to the layer, so callers don't delete the pointer.
DxfStorage* NewLayer(DxfMap& map, const wchar_t* name, std::initializer_list<const wchar_t*> fields) {
    auto* layer = dynamic_cast<DxfLayer*>(map.OpenLayer(name, true, 1, 1, true));
    if (layer == nullptr)
        return nullptr;
    for (const wchar_t* f : fields)
        if (!layer->Storage().AddField(kFieldText, f, 250, 0))
            return nullptr;
    return &layer->Storage();
}

bool WriteSite() {
    DxfMap map(L"\\site.dxf");
    if (!map.Save(L"\\site.dxf"))
        return false;
    DxfStorage* trees = NewLayer(map, L"Trees", {L"Name", L"Height"});
    DxfStorage* roads = NewLayer(map, L"Roads", {L"Name"});
    DxfStorage* parcels = NewLayer(map, L"Parcels", {L"Owner"});
    DxfStorage* marks = NewLayer(map, L"Marks", {});
    // The four results are tested together, before the first use of any of them.
    if (!trees || !roads || !parcels || !marks)
        return false;
    DxfLine road, parcel;
    for (MapPoint p : {MapPoint{0, 0, 1}, MapPoint{50, 10, 2}, MapPoint{100, 0, 3}})
        road.AddPoint(p);
    // The fourth vertex repeats the first, (10, 10), so this triangle is closed by its own
    // coordinates.
    for (MapPoint p : {MapPoint{10, 10, 0}, MapPoint{40, 10, 0}, MapPoint{40, 30, 0}, MapPoint{10, 10, 0}})
        parcel.AddPoint(p);
    // The chain runs left to right and stops at the first failure, and its order fixes the
    // indices, which count from 0: Oak is 0, the accented name 1 and Ash 2. DeleteFeature(2)
    // therefore removes Ash, and WriteAttributes(0) turns Oak, 12 into Old oak, 13. One more tree
    // follows the deletion, holding a real line break next to a literal ^J, the form DXF text uses
    // for a line feed. Marks has no fields, so its point passes null for the values.
    return trees->AddPoint({12.5, 20.25, 101.5}, Values{L"Oak", L"12"}.slots, nullptr) &&
           trees->AddPoint({30, 40, 99}, Values{L"Chêne & 'Hêtre'", L""}.slots, nullptr) &&
           roads->AddLine(road, Values{L"Main St"}.slots) && parcels->AddLine(parcel, Values{L"Müller"}.slots) &&
           marks->AddPoint({5, 5, 0}, nullptr, nullptr) &&
           trees->AddPoint({60, 70, 98}, Values{L"Ash", L"7"}.slots, nullptr) && trees->DeleteFeature(2) &&
           trees->WriteAttributes(0, Values{L"Old oak", L"13"}.slots) &&
           trees->AddPoint({80, 90, 97}, Values{L"line1\r\nline2", L"^J"}.slots, nullptr);
}

bool WriteExport() {
    SurveyJob survey;
    if (!survey.Save(L"\\survey.csv"))
        return false;
    auto* surveyLayer = static_cast<VectorLayer*>(survey.GetVectorLayer(0));
    VectorStorage* source = surveyLayer->GetStorage();
    const wchar_t* names[] = {L"0001", L"0002"};
    // The second pass, for example, stores 0002 and gate at (500001, 5100001, 11).
    for (int i = 0; i < 2; ++i) {
        AttributeValues values{};
        for (int k = 0; k < source->GetFieldCount(); ++k)
            SetAttributeText(values[k], L"");
        SetAttributeText(values[0], names[i]);
        SetAttributeText(values[1], i == 0 ? L"fence" : L"gate");
        if (!source->AddPoint({500000.0 + i, 5100000.0 + i, 10.0 + i}, values, nullptr))
            return false;
    }
    DxfMap map(L"\\export.dxf");
    if (!map.Save(L"\\export.dxf"))
        return false;
    auto* layer = dynamic_cast<DxfLayer*>(map.OpenLayer(surveyLayer->GetName(), true, 1, 1, true));
    if (layer == nullptr)
        return false;
    // Fields are created in source order, so index k means the same field in both layers when the
    // values are copied below.
    for (int k = 0; k < source->GetFieldCount(); ++k) {
        wchar_t name[256];
        if (!layer->Storage().AddField(kFieldText, source->GetFieldName(k, name, 256), 250, 0))
            return false;
    }
    for (int f = 0; f < source->GetFeatureCount(); ++f) {
        // Both records start zeroed for each feature, so no value carries over from the one
        // before.
        AttributeValues read{};
        MapPoint p;
        if (!source->ReadAttributes(f, read, nullptr) || !source->GetPoint(f, p))
            return false;
        AttributeValues text{};
        for (int k = 0; k < source->GetFieldCount(); ++k) {
            // The target fields are all text, so the source type decides the conversion: text is
            // copied, a number gets three decimals (12.5 becomes 12.500), and other types are
            // written as empty text.
            switch (source->GetFieldType(k)) {
            case kFieldText:
                SetAttributeText(text[k], read[k].text);
                break;
            case kFieldNumeric:
                SetAttributeText(text[k], text::Format(L"%.3f", read[k].number));
                break;
            default:
                SetAttributeText(text[k], L"");
            }
        }
        if (!layer->Storage().AddPoint(p, text, nullptr))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // The count is tested first, so argv[1] is read only when it exists. The root has to be set
    // before either writer runs, since both open device paths. Exit code 2 means bad usage, 1 a
    // job that couldn't be written.
    if (argc != 2 || !files::SetDeviceRoot(argv[1])) {
        std::fprintf(stderr, "usage: %s DEVICE_ROOT\n", argv[0]);
        return 2;
    }
    if (!WriteSite()) {
        std::fprintf(stderr, "writing site.dxf failed\n");
        return 1;
    }
    if (!WriteExport()) {
        std::fprintf(stderr, "writing export.dxf failed\n");
        return 1;
    }
    return 0;
}
