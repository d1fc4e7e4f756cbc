/*
 * Keeps a vector layer's display settings and mandatory field list, stores them in side files
 * beside the layer file, and copies a layer's set-up to a new layer. The side file paths come from
 * the layer's file name, so a name without a dot has none. Loading tests the numbers that have a
 * fixed range before they replace current values, and the colour and pattern look-ups test their
 * index again because the settings are public. Edits to features go to the storage first and reach
 * the spatial index after the storage has accepted them.
 */
#include "app/map/vector_layer.h"

#include <algorithm>
#include <cwchar>

#include "app/map/symbols.h"
#include "platform/files/file_find.h"
#include "platform/files/file_modes.h"
#include "platform/files/file_ops.h"

namespace {

constexpr uint8_t kColors[VectorLayer::kColorCount][3] = {
    {0, 0, 0},     {192, 192, 192}, {128, 128, 128}, {0, 0, 255},   {0, 128, 0},
    {0, 0, 128},   {255, 0, 0},     {255, 255, 0},   {0, 128, 128}, {0, 255, 255},
    {128, 0, 128}, {128, 128, 0},   {0, 255, 0},     {128, 0, 0},   {255, 0, 255}};

constexpr uint8_t kFillPatterns[VectorLayer::kFillPatternCount][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0xFF},
    {0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD}, {0xDD, 0xDD, 0x00, 0xDD, 0xDD, 0xDD, 0x00, 0xDD},
    {0xFE, 0xFD, 0xFB, 0xF7, 0xEF, 0xDF, 0xBF, 0x7F}, {0x7F, 0xBF, 0xDF, 0xEF, 0xF7, 0xFB, 0xFD, 0xFE},
    {0x7E, 0xBD, 0xDB, 0xE7, 0xE7, 0xDB, 0xBD, 0x7E}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};

constexpr int kFieldNameLength = 50; // 49 characters and the terminator

// A name is cut at 49 characters. The last element is set to zero after the call, so the
// conversion to a string ends within the buffer whatever the storage wrote.
std::wstring FieldName(VectorStorage& storage, int field) {
    wchar_t name[kFieldNameLength] = {};
    storage.GetFieldName(field, name, kFieldNameLength);
    name[kFieldNameLength - 1] = L'\0';
    return name;
}

// Everything up to and including the last backslash.
std::wstring FolderOf(const std::wstring& path) {
    const size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// The folder is cut off before the dot is sought, so a dot in a folder's name does not count:
// "\a.b\trees.csv" gives "trees".
std::wstring StemOf(const std::wstring& path) {
    const size_t slash = path.rfind(L'\\');
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}

bool InRange(int value, int low, int high) {
    return value >= low && value <= high;
}

// The dependent lists of a field ("<layer><field><item>.mnu") go with the layer under their names.
bool CopyDependentMenus(const std::wstring& source, const std::wstring& destination, const std::wstring& field,
                        const std::wstring& ownList) {
    const std::wstring folder = FolderOf(source);
    // For trees.csv and the field Note the pattern is treesNote*.mnu. It also matches the field's
    // own list, treesNote.mnu, which is skipped below because CopyLayerData has already saved that
    // one.
    for (const files::FindData& found : files::ListFiles(folder + StemOf(source) + field + L"*.mnu")) {
        const std::wstring from = folder + found.name;
        if ((found.attributes & files::kAttributeDirectory) != 0 || from == ownList)
            continue;
        if (!files::CopyFile(from, FolderOf(destination) + found.name, false))
            return false;
    }
    return true;
}

} // namespace

std::wstring ReplaceExtension(const std::wstring& path, const std::wstring& extension) {
    const size_t dot = path.rfind(L'.');
    return dot == std::wstring::npos ? std::wstring() : path.substr(0, dot) + extension;
}

int VectorLayer::IsFieldMandatory(int field) {
    return std::find(mandatoryFields_.begin(), mandatoryFields_.end(), field) != mandatoryFields_.end() ? 1 : 0;
}

std::unique_ptr<MenuAttribute> VectorLayer::CreateFieldMenu(int field) {
    VectorStorage* storage = GetStorage();
    if (storage == nullptr || field < 0 || field >= storage->GetFieldCount())
        return nullptr;
    return std::make_unique<FileMenuAttribute>(storage->GetFileName(), FieldName(*storage, field));
}

uint32_t VectorLayer::GetColor() const {
    // An index outside the table falls back to entry 0 instead of reading past the end. Red goes
    // to the lowest byte: {0, 128, 128} becomes 0x808000.
    const uint8_t* rgb = kColors[InRange(colorIndex, 0, kColorCount - 1) ? colorIndex : 0];
    return static_cast<uint32_t>(rgb[0]) | static_cast<uint32_t>(rgb[1]) << 8 | static_cast<uint32_t>(rgb[2]) << 16;
}

void VectorLayer::GetFillPattern(uint16_t rows[8]) const {
    const uint8_t* pattern = kFillPatterns[InRange(fillPattern, 0, kFillPatternCount - 1) ? fillPattern : 0];
    for (int i = 0; i < 8; ++i)
        rows[i] = pattern[i];
}

VectorLayer::VectorLayer() = default;
VectorLayer::~VectorLayer() = default;

int VectorLayer::DeleteFeature(int feature) {
    VectorStorage* storage = GetStorage();
    if (storage == nullptr || storage->DeleteFeature(feature) != 1)
        return 0;
    // Without this step the grid would go on listing feature numbers from before the deletion.
    // There is no grid until the first drawing.
    if (grid_)
        grid_->RemoveFeature(feature);
    return 1;
}

int VectorLayer::SetPointPosition(int feature, const MapPoint& point) {
    VectorStorage* storage = GetStorage();
    if (storage == nullptr || storage->SetPoint(feature, point) != 1)
        return 0;
    // The grid still has the feature at its old position. Until Draw builds a new one,
    // CollectVisibleFeatures returns all features.
    grid_.reset();
    return 1;
}

int VectorLayer::SaveDisplaySettings() {
    const std::wstring path = ReplaceExtension(GetFileName(), L".drw");
    if (path.empty())
        return 0;
    // Seven numbers of up to 11 characters, each with a line end, take at most 84 characters, so
    // they fit. The symbol name is appended outside this buffer because its length is not limited
    // here.
    wchar_t numbers[160];
    std::swprintf(numbers, 160, L"%d\n%d\n%d\n%d\n%d\n%d\n%d\n", symbolIndex, colorIndex, penWidth, penStyle,
                  fillPattern, visibilityLimit, labelField);
    if (!files::WriteAnsiTextFile(path, std::wstring(numbers) + symbolName))
        return 0;
    SaveMandatoryFields();
    return 1;
}

int VectorLayer::SaveMandatoryFields() {
    // An empty list leaves an older file as it is.
    if (mandatoryFields_.empty())
        return 1;
    const std::wstring path = ReplaceExtension(GetFileName(), L".mnd");
    if (path.empty())
        return 0;
    std::wstring text;
    for (size_t i = 0; i < mandatoryFields_.size(); ++i)
        text += (i > 0 ? L"\n" : L"") + std::to_wstring(mandatoryFields_[i]);
    return files::WriteAnsiTextFile(path, text) ? 1 : 0;
}

int VectorLayer::LoadDisplaySettings() {
    // Read first, so that the mandatory fields load even when there is no settings file and the
    // method returns 0.
    LoadMandatoryFields();
    std::wstring text;
    const std::wstring path = ReplaceExtension(GetFileName(), L".drw");
    if (path.empty() || !files::ReadAnsiTextFile(path, text))
        return 0;
    int values[6] = {};
    // The seventh number is optional: without it label keeps the layer's present value. The name
    // is read up to the first white space and to at most 259 characters, which leaves room for the
    // terminator.
    int label = labelField;
    wchar_t name[260] = {};
    const int read = std::swscanf(text.c_str(), L"%d %d %d %d %d %d %d %259ls", &values[0], &values[1], &values[2],
                                  &values[3], &values[4], &values[5], &label, name);
    symbolName = name;
    if (read >= 6) {
        // The upper bound of the symbol index is the size of the loaded image list. Without a list
        // the index keeps its value.
        const gdi::ImageList* images = TheSymbols.GetImageList();
        if (values[0] >= 0 && images != nullptr && values[0] < images->Count())
            symbolIndex = values[0];
        if (InRange(values[1], 0, kColorCount - 1))
            colorIndex = values[1];
        if (InRange(values[2], 1, 3))
            penWidth = values[2];
        if (InRange(values[3], 0, 1))
            penStyle = values[3];
        if (InRange(values[4], 0, kFillPatternCount - 1))
            fillPattern = values[4];
        if (InRange(values[5], 1, kMaxVisibilityLimit))
            visibilityLimit = values[5];
        labelField = label;
        // This comes last because a symbol name overrides the index number read above.
        if (!symbolName.empty())
            ResolveSymbol();
    }
    return 1;
}

int VectorLayer::LoadMandatoryFields() {
    std::wstring text;
    const std::wstring path = ReplaceExtension(GetFileName(), L".mnd");
    if (path.empty() || !files::ReadAnsiTextFile(path, text))
        return 0;
    // Cleared once the file has been read, so a missing file leaves the current list as it is.
    mandatoryFields_.clear();
    const wchar_t* at = text.c_str();
    for (;;) {
        wchar_t* end = nullptr;
        // wcstol skips the line ends itself and leaves end at the start when no number follows.
        // That stops the loop at the end of the text or at the first thing that is not a number:
        // "0\n3" gives 0 and 3.
        const long value = std::wcstol(at, &end, 10);
        if (end == at)
            break;
        mandatoryFields_.push_back(static_cast<int>(value));
        at = end;
    }
    return 1;
}

void VectorLayer::ResolveSymbol() {
    if (!symbolName.empty())
        symbolIndex = TheSymbols.FindSymbol(symbolName);
}

int VectorLayer::CopyLayerData(VectorLayer& source, VectorLayer& destination) {
    VectorStorage* from = source.GetStorage();
    VectorStorage* to = destination.GetStorage();
    if (from == nullptr || to == nullptr)
        return 0;
    // Fields are added in source order to a destination that starts empty, so field indexes agree
    // on both sides and the mandatory flags and label field can be copied as plain numbers. A
    // failure returns at once, and the lists and fields copied before it stay.
    for (int field = 0; field < from->GetFieldCount(); ++field) {
        const std::wstring name = FieldName(*from, field);
        const int type = from->GetFieldType(field);
        if (type == kFieldNone)
            return 0;
        if (type == kFieldText) {
            FileMenuAttribute menu(from->GetFileName(), name);
            // A text field whose list does not load is copied without one; this is not a failure.
            if (menu.Load() == 1) {
                FileMenuAttribute copy(to->GetFileName(), name);
                for (int i = 0; i < menu.GetCount(); ++i)
                    if (copy.AddItem(menu.GetItem(i)) == 0)
                        return 0;
                if (copy.Save() == 0)
                    return 0;
                if (menu.GetCount() == 0 &&
                    !CopyDependentMenus(from->GetFileName(), to->GetFileName(), name, menu.GetPath()))
                    return 0;
            }
        }
        if (to->AddField(type, name.c_str(), from->GetFieldWidth(field), from->GetFieldDecimals(field)) == 0)
            return 0;
        if (source.IsFieldMandatory(field) == 1)
            destination.AddMandatoryField(field);
    }
    destination.symbolIndex = source.symbolIndex;
    destination.colorIndex = source.colorIndex;
    destination.penWidth = source.penWidth;
    destination.penStyle = source.penStyle;
    destination.fillPattern = source.fillPattern;
    destination.labelField = source.labelField;
    destination.visibilityLimit = source.visibilityLimit;
    // The symbol name is not among the copied settings, so the destination's file gets the symbol
    // by its index. This call also writes the mandatory fields gathered in the loop.
    return destination.SaveDisplaySettings();
}
