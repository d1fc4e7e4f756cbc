/*
 * Picks the layer for a locator reading and fills the attribute values that go with its point. The
 * three public functions differ only in the variant they pass to FindOrCreate, which limits the
 * entry count, puts layers whose names start with the reading's name to Matches until one fits
 * and, failing that, creates a layer and gives it fields through AddFields. Matching, creation and
 * filling share the same count and field order: the entries first, then for cable readings the
 * date, time, comment and picture.
 */
#include "app/map/locator_layers.h"

#include <cwchar>
#include <cwctype>
#include <set>
#include <vector>

#include "app/map/map.h"
#include "app/map/vector_layer.h"
#include "platform/files/file_ops.h"
#include "platform/text/format.h"
#include "platform/time/device_clock.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"

namespace {

// kMarker layers hold the labels alone; the other two variants add four fields, and kVLocPro also
// keeps readings of different modes in separate layers.
enum Variant { kMarker, kRD8000, kVLocPro };

constexpr int kMaxEntriesWithExtras = kAttributeSlots - 4;
constexpr int kDbfNameLength = 10;
constexpr int kTextWidth = 128;
constexpr int kLongTextWidth = 250;
constexpr int kDateTextWidth = 10; // yyyy-mm-dd

std::wstring Text(int id, const wchar_t* fallback) {
    std::wstring text = ui::LoadString(id);
    return text.empty() ? std::wstring(fallback) : text;
}

// Told once per path when the caller keeps the paths told: readings come on every tick.
void ShowCannotCreate(const std::wstring& path, std::set<std::wstring>* told) {
    if (told != nullptr && !told->insert(path).second)
        return;
    ui::MessageBox(ui::FormatMessageText(Text(137, L"Cannot create file %1"), {path}), ui::MbOk | ui::MbIconError);
}

// Bounded at 128, so an entry that fills its whole array without a terminator is not read past the
// end.
std::wstring Entry(const wchar_t (&text)[128]) {
    return std::wstring(text, wcsnlen(text, 128));
}

// A name that stays one file name in the job's folder.
bool IsPlainFileName(const std::wstring& name) {
    // Two dots are refused anywhere in the name, so "a..b" fails as well as "..".
    if (name.empty() || name == L"." || name.find(L"..") != std::wstring::npos)
        return false;
    for (wchar_t c : name)
        if (c == L'\\' || c == L'/' || c == L':' || c < 0x20 || c == 0x7F)
            return false;
    return true;
}

// Ignores case, as Windows file names do: a layer "SITE_LOC1" already takes the title "Site_loc1".
bool SameName(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i])))
            return false;
    return true;
}

bool Matches(Variant variant, const LocatorData& reading, int count, VectorStorage& storage) {
    const int fields = storage.GetFieldCount();
    // With 6 entries a marker layer must have exactly 6 fields and a cable layer 10 or more. Only
    // the first 6 are then compared with the labels.
    if (variant == kMarker ? fields != count : fields < count + 4)
        return false;
    const std::wstring mode = Text(278, L"Mode");
    for (int j = 0; j < count; ++j) {
        if (storage.GetFieldType(j) != kFieldText)
            return false;
        const std::wstring label = Entry(reading.entries[j].label);
        std::vector<wchar_t> buffer(label.size() + 1);
        storage.GetFieldName(j, buffer.data(), static_cast<int>(buffer.size()));
        const std::wstring name(buffer.data());
        if (variant == kMarker) {
            // The table keeps 10 characters of a name: a longer label is compared as kept.
            if (name != label.substr(0, kDbfNameLength))
                return false;
            continue;
        }
        // The field name may be a shortened label: a field "Depth to c" fits the label "Depth to
        // cable".
        if (label.compare(0, name.size(), name) != 0)
            return false;
        // The first feature stands for the mode of the whole layer: a reading in another mode goes
        // elsewhere, while a layer without features accepts any mode. A first record that cannot
        // be read counts as no match.
        if (variant == kVLocPro && label == mode && storage.GetFeatureCount() > 0) {
            AttributeValues first = {};
            if (!storage.ReadAttributes(0, first, nullptr) || Entry(reading.entries[j].value) != first[j].text)
                return false;
        }
    }
    return true;
}

// Adds the fields in the order in which FindOrCreate later fills the values. Each call stands
// before `&& ok`, so the remaining fields are still tried after a failure; the result is true only
// if all were added.
bool AddFields(Variant variant, const LocatorData& reading, int count, VectorStorage& storage) {
    bool ok = true;
    for (int j = 0; j < count; ++j)
        ok = storage.AddField(kFieldText, Entry(reading.entries[j].label).c_str(), kTextWidth, 0) == 1 && ok;
    if (variant != kMarker) {
        // A storage of text fields only (a drawing's layer) keeps the date as text.
        const std::wstring date = Text(146, L"Date");
        ok = (storage.AddField(kFieldDate, date.c_str(), 8, 0) == 1 ||
              storage.AddField(kFieldText, date.c_str(), kDateTextWidth, 0) == 1) &&
             ok;
        ok = storage.AddField(kFieldText, Text(581, L"Time").c_str(), 8, 0) == 1 && ok;
        ok = storage.AddField(kFieldText, Text(424, L"Comment").c_str(), kLongTextWidth, 0) == 1 && ok;
        ok = storage.AddField(kFieldText, Text(352, L"Picture").c_str(), kLongTextWidth, 0) == 1 && ok;
    }
    return ok;
}

// Removes a layer that could not be completed, with its files. A shapefile beside a job that
// keeps its own layers is taken out of the list alone, as it was put in.
void DropLayer(Map& map, MapLayer* layer, bool beside) {
    const std::wstring path = layer->GetFileName();
    const int index = map.IndexOfLayer(layer);
    // A successful RemoveLayer hands over ownership, hence the delete; a map that keeps the layer
    // still owns it. The Map:: prefix calls the base version past any override, matching how
    // FindOrCreate opened a shapefile beside the job. The path was copied above because the layer
    // may be gone when its files are deleted.
    if (index >= 0 && (beside ? map.Map::RemoveLayer(index) : map.RemoveLayer(index)))
        delete layer;
    for (const wchar_t* extension : {L".shp", L".shx", L".dbf", L".cpg", L".prj", L".drw", L".mnd"})
        files::DeleteFile(ReplaceExtension(path, extension));
}

// `values` must have room for one slot per kept entry, and four more for a cable reading.
int FindOrCreate(Variant variant, const LocatorData& reading, Map& map, AttributeValue* values,
                 const std::wstring& jobPath, std::set<std::wstring>* told) {
    int count = reading.count < 0 ? 0 : reading.count;
    if (count > 50)
        count = 50;
    // The four added fields must fit in the 50 slots: a cable reading keeps its first 46 entries.
    if (variant != kMarker && count > kMaxEntriesWithExtras)
        count = kMaxEntriesWithExtras;
    const std::wstring base = Entry(reading.name);
    const int layers = map.GetVectorLayerCount();
    int counter = 0;
    int result = -1;
    for (int i = 0; i < layers && result < 0; ++i) {
        auto* layer = dynamic_cast<VectorLayer*>(map.GetVectorLayer(i));
        if (layer == nullptr)
            continue;
        const std::wstring name = layer->GetName();
        if (name.compare(0, base.size(), base) != 0 || name.size() < base.size())
            continue;
        // Only the bare name, or the name followed by digits alone, raises the counter: "Site_loc"
        // and "Site_loc12" count, "Site_loc_old" does not, though it may still match.
        bool digits = name.size() > base.size();
        for (size_t k = base.size(); k < name.size(); ++k)
            digits = digits && name[k] >= L'0' && name[k] <= L'9';
        if (digits || name == base)
            ++counter;
        if (layer->GetStorage() != nullptr && Matches(variant, reading, count, *layer->GetStorage()))
            result = i;
    }
    if (result < 0) {
        const size_t slash = jobPath.find_last_of(L'\\');
        const std::wstring folder = slash == std::wstring::npos ? L"" : jobPath.substr(0, slash + 1);
        // Tested only when a layer has to be made, because the name then becomes part of a path to
        // create.
        if (!IsPlainFileName(base)) {
            ShowCannotCreate(folder + base + L".shp", told);
            return -1;
        }
        // A job that holds no further layer of its own kind (one CSV file, a database whose schema
        // stays) gets a shapefile beside its file, made by the file kinds every map opens.
        const bool beside = map.NewLayerLocation(folder, base).empty();
        // The counted name may be taken, on disk or by a layer of the map: the next free one is used.
        std::wstring path;
        // Starts at the number of layers counted above: none gives the bare "Site_loc", two give
        // "Site_loc2", and if that is taken "Site_loc3" is tried next.
        for (;; ++counter) {
            const std::wstring title = counter > 0 ? text::Format(L"%ls%d", base.c_str(), counter) : base;
            path = beside ? folder + title + L".shp" : map.NewLayerLocation(folder, title);
            bool inMap = false;
            for (int i = 0; i < layers && !inMap; ++i)
                if (MapLayer* layer = map.GetVectorLayer(i))
                    inMap = SameName(layer->GetName(), title);
            if (!inMap && !files::PathExists(path))
                break;
        }
        // Tested before OpenLayer, because a layer refused by a full list would leave its newly
        // created files on disk.
        if (layers >= Map::kMaxLayers) {
            ShowCannotCreate(path, told);
            return -1;
        }
        MapLayer* layer = beside ? map.Map::OpenLayer(path, true, kGeometryPoint, 0, true)
                                 : map.OpenLayer(path, true, kGeometryPoint, 0, true);
        auto* vector = dynamic_cast<VectorLayer*>(layer);
        if (vector == nullptr || vector->GetStorage() == nullptr) {
            ShowCannotCreate(path, told);
            return -1;
        }
        if (!AddFields(variant, reading, count, *vector->GetStorage())) {
            DropLayer(map, layer, beside);
            ShowCannotCreate(path, told);
            return -1;
        }
        if (!beside)
            map.Save(jobPath); // so that the job lists it
        // Relies on OpenLayer having appended the layer at the end of the vector list.
        result = map.GetVectorLayerCount() - 1;
    }
    for (int j = 0; j < count; ++j)
        SetAttributeText(values[j], Entry(reading.entries[j].value));
    // With 6 entries, slot 6 is the date, 7 the time, 8 the comment and 9 the picture; the last
    // two start empty.
    if (variant != kMarker) {
        const devclock::SystemTime now = devclock::GetLocalTime();
        auto* layer = dynamic_cast<VectorLayer*>(map.GetVectorLayer(result));
        VectorStorage* storage = layer != nullptr ? layer->GetStorage() : nullptr;
        // The field's own type decides the form: day 5 of month 3 becomes text ending in "-03-05",
        // or the numbers 5, 3 and the year in that order.
        if (storage != nullptr && storage->GetFieldType(count) == kFieldText) {
            SetAttributeText(values[count], text::Format(L"%04d-%02d-%02d", now.year, now.month, now.day));
        } else {
            values[count].date[0] = now.day;
            values[count].date[1] = now.month;
            values[count].date[2] = now.year;
        }
        SetAttributeText(values[count + 1], text::Format(L"%02d:%02d:%02d", now.hour, now.minute, now.second));
        SetAttributeText(values[count + 2], L"");
        SetAttributeText(values[count + 3], L"");
    }
    return result;
}

} // namespace

int FindOrCreateMarkerLocatorLayer(const LocatorData& reading, Map& map, AttributeValue* values,
                                   const std::wstring& jobPath, std::set<std::wstring>* told) {
    return FindOrCreate(kMarker, reading, map, values, jobPath, told);
}

int FindOrCreateRD8000Layer(const LocatorData& reading, Map& map, AttributeValue* values, const std::wstring& jobPath,
                            std::set<std::wstring>* told) {
    return FindOrCreate(kRD8000, reading, map, values, jobPath, told);
}

int FindOrCreateVLocProLayer(const LocatorData& reading, Map& map, AttributeValue* values, const std::wstring& jobPath,
                             std::set<std::wstring>* told) {
    return FindOrCreate(kVLocPro, reading, map, values, jobPath, told);
}
