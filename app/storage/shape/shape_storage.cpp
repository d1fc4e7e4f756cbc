/*
 * Keeps a shapefile and its attribute table in step, so that row i of the table belongs to record
 * i of the shapefile. Open first settles the leftovers of a cut-off run, then opens both read-only
 * for the reading methods. SetPoint, DeleteFeature and WriteAttributes reopen what they change for
 * writing and then go back to read-only. AddPoint and AddLine meet in AppendFeature, which leaves
 * the files writable, with appending_ set, until CloseAll clears it. The recursive lock lets these
 * methods call one another.
 */
#include "app/storage/shape/shape_storage.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "app/receiver/position/job_coord_system.h"
#include "app/storage/shape/replace_set.h"
#include "app/storage/shape/shape_bytes.h"
#include "platform/files/file_modes.h"
#include "platform/files/file_ops.h"
#include "platform/files/stale_temporaries.h"
#include "platform/text/code_page.h"
#include "platform/text/format.h"
#include "platform/text/scan.h"

using namespace shape_bytes;

namespace {

// The units digit tells the kind and the tens digit the variant: 3, 13 and 23 are all lines,
// plain, with z and with a measure. Any other type, such as 0, gives kGeometryNone, on which Open
// refuses the file.
int KindOfType(int type) {
    switch (type) {
    case 1:
    case 11:
    case 21:
        return kGeometryPoint;
    case 3:
    case 13:
    case 23:
        return kGeometryLine;
    case 5:
    case 15:
    case 25:
        return kGeometryArea;
    default:
        return kGeometryNone;
    }
}

// Digits of a date field read as "%2d" or "%4d" would: leading blanks skipped, 0 without digits.
int DateDigits(std::wstring_view text, size_t from, size_t count) {
    // `from + count` bounds blanks and sign as well as digits, so a part never reads into the next
    // one: in "202403 7" the day, from 6 with count 2, gives 7. Text that ends before `from` gives
    // 0.
    int value = 0;
    size_t i = from;
    const size_t end = std::min(text.size(), from + count);
    while (i < end && text[i] == L' ')
        ++i;
    bool negative = false;
    if (i < end && (text[i] == L'-' || text[i] == L'+'))
        negative = text[i++] == L'-';
    for (; i < end && text[i] >= L'0' && text[i] <= L'9'; ++i)
        value = value * 10 + (text[i] - L'0');
    return negative ? -value : value;
}

} // namespace

int ShapeTypeFor(int geometryKind, int hasZ) {
    static const int types[3][2] = {{1, 11}, {3, 13}, {5, 15}};
    if (geometryKind < 1 || geometryKind > 3)
        return 0;
    return types[geometryKind - 1][hasZ ? 1 : 0];
}

ShapeStorage::ShapeStorage(const std::wstring& path)
    : shapeFile_(path), table_(ReplaceExtensionOf(path, L".dbf")), path_(path) {
    // A dot before `start` belongs to a folder: "C:\v1.2\roads.shp" and "C:\v1.2\roads" both give
    // the title "roads".
    const size_t slash = path.find_last_of(L"\\/");
    const size_t start = slash == std::wstring::npos ? 0 : slash + 1;
    const size_t dot = path.find_last_of(L'.');
    title_ = path.substr(start, dot == std::wstring::npos || dot < start ? std::wstring::npos : dot - start);
    prjPath_ = SiblingPath(L".prj");
    // The first line of the ".prj", with its line break when it has one.
    files::UniqueFile prj(files::OpenFile(prjPath_, "r"));
    if (prj) {
        char line[2048];
        if (std::fgets(line, sizeof line, prj.get()) != nullptr)
            wkt_ = text::AnsiToWide(line).substr(0, 2047);
    }
}

ShapeStorage::~ShapeStorage() {
    // A derived part is already destroyed here, so CloseAll reaches this class's empty
    // CloseSideFiles: a derived storage has to close its side files itself.
    CloseAll();
}

std::wstring ShapeStorage::SiblingPath(const wchar_t* extension) const {
    return ReplaceExtensionOf(path_, extension);
}

std::wstring ReplaceExtensionOf(const std::wstring& path, const wchar_t* extension) {
    const size_t slash = path.find_last_of(L"\\/");
    const size_t dot = path.find_last_of(L'.');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        return path + extension;
    return path.substr(0, dot) + extension;
}

void ShapeStorage::CloseAll() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    shapeFile_.Close();
    table_.Close();
    CloseSideFiles();
    appending_ = false;
}

int ShapeStorage::Create(int geometryKind, int hasZ) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const int type = ShapeTypeFor(geometryKind, hasZ);
    if (type == 0)
        return 0;
    CloseAll();
    // The layer made anew owes nothing to an unfinished change of the one it replaces.
    files::DeleteFile(ReplaceSet::JournalFor(path_));
    // The box starts inside out, as minimum x, maximum x, minimum y, maximum y and two zeros, so
    // the first feature given to WidenHeaderBox replaces all four sides.
    const double box[6] = {DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX, 0, 0};
    if (!shapeFile_.Create(type, box))
        return 0;
    const int closed = shapeFile_.Close();
    // A shapefile without its table must not remain, so its files are removed again when either
    // step fails.
    if (!closed || !table_.Create(0)) {
        shapeFile_.Records().RemoveFiles();
        return 0;
    }
    return Open();
}

int ShapeStorage::Open() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // This runs until it succeeds once, and again after a failed DeleteFeature clears settled_.
    // The order counts: the sweep must not take temporaries that Recover still has to rename, and
    // CutToShapefile can compare counts only between files of one generation.
    if (!settled_) {
        // A deletion cut off between its renames is finished before anything is read: the files
        // must be of one generation. Then what a killed run left half-written goes.
        if (!ReplaceSet::Recover(ReplaceSet::JournalFor(path_)))
            return 0;
        files::SweepStaleTemporaries(path_);
        if (!CutToShapefile())
            return 0;
        settled_ = true;
    }
    if (!shapeFile_.Open(true, false))
        return 0;
    if (KindOfType(shapeFile_.GetShapeType()) == kGeometryNone) {
        shapeFile_.Close();
        return 0;
    }
    return table_.Open(true, false, 0);
}

void ShapeStorage::EndAppending() {
    if (!appending_)
        return;
    CloseAll();
    Open();
}

bool ShapeStorage::CutToShapefile() {
    if (!shapeFile_.Open(true, false) || !table_.Open(true, false, 0))
        return true; // nothing to mend: Open tells what is wrong
    const int count = shapeFile_.GetRecordCount();
    bool cut = true;
    // Only surplus rows are cut: with 10 records and 11 rows, row 10 never got its record and
    // CutTo(10) drops it. A table with fewer rows than records stays as it is, which
    // IsForeignDeleted allows for.
    if (table_.GetRecordCount() > count)
        cut = table_.Open(false, false, 0) && table_.CutTo(count) && table_.Close();
    table_.Close();
    return CutSideFilesTo(count) && cut;
}

int ShapeStorage::GetGeometryType() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return KindOfType(shapeFile_.GetShapeType());
}

int ShapeStorage::HasZ() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const int type = shapeFile_.GetShapeType();
    return type == 1 || type == 3 || type == 5 || type == 21 || type == 23 || type == 25 ? 0 : 1;
}

void ShapeStorage::GetExtent(double extent[4]) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    double box[6];
    shapeFile_.GetBoundingBox(box);
    // The header box pairs minimum and maximum of each axis, while the extent wants both minimums
    // first, hence the crossing of indices 1 and 2.
    extent[0] = box[0];
    extent[1] = box[2];
    extent[2] = box[1];
    extent[3] = box[3];
}

int ShapeStorage::GetFeatureCount() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return shapeFile_.IsOpen() ? shapeFile_.GetRecordCount() : 0;
}

bool ShapeStorage::IsForeignDeleted(int feature) {
    // A feature beyond the table's last row has no mark to read and counts as not deleted, so its
    // shape stays readable.
    return feature < table_.GetRecordCount() && table_.IsRecordDeleted(feature);
}

int ShapeStorage::GetPoint(int feature, MapPoint& point) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!shapeFile_.IsOpen() || IsForeignDeleted(feature))
        return 0;
    int size = 0;
    const uint8_t* record = shapeFile_.ReadRecord(feature, size);
    if (record == nullptr || size < 4)
        return 0;
    const int type = static_cast<int>(GetLE32(record));
    // The record's own type must be the file's; a null shape (type 0) is no point.
    if (type != shapeFile_.GetShapeType())
        return 0;
    // The sizes follow from 4 bytes of type and 8 for each number: x and y end at 20, a third
    // number at 28. For types 1 and 21 point.z keeps the caller's value.
    if ((type == 1 && size >= 20) || (type == 21 && size >= 28)) {
        point.x = GetLEDouble(record + 4);
        point.y = GetLEDouble(record + 12);
        return 1;
    }
    if (type == 11 && size >= 28) {
        point.x = GetLEDouble(record + 4);
        point.y = GetLEDouble(record + 12);
        point.z = GetLEDouble(record + 20);
        return 1;
    }
    return 0;
}

bool ShapeStorage::BuildPointRecord(const MapPoint& point, uint8_t record[36], int& size) {
    const int type = shapeFile_.GetShapeType();
    // Zeroing gives the measure its value, since nothing below writes it: it is the last number of
    // types 11 and 21, at bytes 28 and 20. Hence the sizes 36 (4 + 4 * 8) and 28 (4 + 3 * 8).
    std::memset(record, 0, 36);
    PutLE32(record, static_cast<uint32_t>(type));
    PutLEDouble(record + 4, point.x);
    PutLEDouble(record + 12, point.y);
    if (type == 1) {
        size = 20;
    } else if (type == 11) {
        PutLEDouble(record + 20, point.z);
        size = 36;
    } else if (type == 21) {
        size = 28;
    } else {
        return false;
    }
    return true;
}

// `box` is minimum x, minimum y, maximum x, maximum y, unlike the header's order. Sides only move
// outwards, so a point that SetPoint moves inwards leaves the box as wide as it was.
void ShapeStorage::WidenHeaderBox(const double box[4]) {
    double header[6];
    shapeFile_.GetBoundingBox(header);
    if (box[0] < header[0])
        header[0] = box[0];
    if (box[1] < header[2])
        header[2] = box[1];
    if (box[2] > header[1])
        header[1] = box[2];
    if (box[3] > header[3])
        header[3] = box[3];
    shapeFile_.SetBoundingBox(header, false);
}

int ShapeStorage::SetPoint(int feature, const MapPoint& point) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    CloseAll();
    int result = 0;
    if (shapeFile_.Open(false, false)) {
        uint8_t record[36];
        int size = 0;
        if (BuildPointRecord(point, record, size) && shapeFile_.WriteRecord(feature, record, size)) {
            const double box[4] = {point.x, point.y, point.x, point.y};
            WidenHeaderBox(box);
            result = 1;
        }
    }
    // Closing counts towards the result, since the headers are written then. The storage is
    // reopened even after a failure, so that readers find open files again.
    if (!shapeFile_.Close())
        result = 0;
    table_.Close();
    return Open() ? result : 0;
}

int ShapeStorage::GetLine(int feature, Line& line) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!shapeFile_.IsOpen() || IsForeignDeleted(feature))
        return 0;
    int size = 0;
    const uint8_t* record = shapeFile_.ReadRecord(feature, size);
    if (record == nullptr)
        return 0;
    return line.Deserialize(record, size);
}

std::unique_ptr<Line> ShapeStorage::NewLine() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const int type = shapeFile_.GetShapeType();
    switch (type) {
    case 3:
    case 5:
        return std::make_unique<ShapeLine<CPolyLine>>(KindOfType(type), 0);
    case 13:
    case 15:
        return std::make_unique<ShapeLine3D<CPolyLineZ>>(KindOfType(type), 1);
    case 23:
    case 25:
        return std::make_unique<ShapeLineM<CPolyLineM>>(type);
    default:
        return nullptr;
    }
}

int ShapeStorage::AppendFeature(const uint8_t* record, int size, const double box[4], const AttributeValue* values,
                                const GpsData* data) {
    if (!appending_) {
        CloseAll();
        if (!shapeFile_.Open(false, false) || !table_.Open(false, false, 0)) {
            CloseAll();
            Open();
            return 0;
        }
        appending_ = true;
    }
    // Where the files stand, to cut a failed append back to (appends touch nothing else).
    CRecordFile::Mark mark;
    const int rows = table_.GetRecordCount();
    if (!shapeFile_.GetMark(mark)) {
        EndAppending();
        return 0;
    }
    // The row before the record: the index header written last is the append's commit.
    int result = table_.AppendRecord();
    // Without values the new row is committed as AppendRecord left it. The steps chain through
    // `result`, so the shapefile's record is written only once the row and the side record have
    // succeeded.
    if (result)
        result = values != nullptr ? WriteAttributesToCurrent(values) : table_.Commit();
    if (result)
        result = AppendSideRecord(data);
    if (result && shapeFile_.AppendRecord(record, size)) {
        WidenHeaderBox(box);
        result = shapeFile_.Flush();
    } else {
        result = 0;
    }
    if (result)
        return 1;
    // Everything goes back to the counts taken above: with 10 features, a failed eleventh is cut
    // back to 10 in every file. CloseAll then ends the run, so the next append opens the files for
    // writing afresh.
    table_.CutTo(rows);
    CutSideFilesTo(mark.count);
    shapeFile_.CutBack(mark);
    CloseAll();
    Open();
    return 0;
}

int ShapeStorage::AddPoint(const MapPoint& point, const AttributeValue* values, const GpsData* data) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    uint8_t record[36];
    int size = 0;
    if (!BuildPointRecord(point, record, size))
        return 0;
    const double box[4] = {point.x, point.y, point.x, point.y};
    return AppendFeature(record, size, box, values, data);
}

int ShapeStorage::AddLine(Line& line, const AttributeValue* values) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    int size = 0;
    double box[4];
    std::unique_ptr<uint8_t[]> record;
    {
        // Record and extent are taken under one guard, so both describe the same state of the
        // line; the guard is released before the file work.
        Line::Guard guard(line);
        record.reset(line.Serialize(size));
        line.GetExtent(box);
    }
    if (!record || size < 4)
        return 0;
    // The record must be of the file's own type.
    if (static_cast<int>(GetLE32(record.get())) != shapeFile_.GetShapeType())
        return 0;
    return AppendFeature(record.get(), size, box, values, nullptr);
}

int ShapeStorage::DeleteFeature(int feature) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!shapeFile_.IsOpen() || feature < 0 || feature >= shapeFile_.GetRecordCount())
        return 0;
    // Features other programs marked deleted leave with this pack, in every file alike, so the
    // files stay aligned.
    std::vector<int> gone;
    const int count = shapeFile_.GetRecordCount();
    // Deleting feature 2 of 5 while row 4 bears a foreign mark gathers 2 and 4. Features 0, 1 and
    // 3 remain and become 0, 1 and 2, so feature numbers held elsewhere no longer fit.
    for (int i = 0; i < count; ++i)
        if (i == feature || shapeFile_.IsDeleted(i) || IsForeignDeleted(i))
            gone.push_back(i);
    CloseAll();
    int result = shapeFile_.Open(false, false) && table_.Open(false, false, 0);
    for (int i : gone) {
        if (!result)
            break;
        if (!shapeFile_.IsDeleted(i) && !shapeFile_.DeleteRecord(i))
            result = 0;
        if (i < table_.GetRecordCount() && !table_.DeleteRecord(i))
            result = 0;
    }
    // The packs are collected as each file closes, and Commit puts them in place only after all
    // are closed. A failure on the way passes null to the closes still to come and ends in
    // Abandon.
    ReplaceSet packs;
    if (result)
        result = DeleteSideRecords(gone, packs);
    if (!shapeFile_.Close(result ? &packs : nullptr) && result)
        result = 0;
    if (!table_.Close(result ? &packs : nullptr) && result)
        result = 0;
    CloseSideFiles();
    if (result)
        result = packs.Commit();
    else
        packs.Abandon();
    if (!result)
        settled_ = false; // a rename that failed midway is finished at the reopening
    return Open() ? result : 0;
}

int ShapeStorage::GetFieldCount() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return table_.GetFieldCount();
}

int ShapeStorage::GetFieldType(int field) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    switch (table_.GetFieldType(field)) {
    case 'C':
        return kFieldText;
    case 'N':
    case 'F': // a float field holds a number like 'N'
        return kFieldNumeric;
    case 'L':
        return kFieldLogical;
    case 'D':
        return kFieldDate;
    default:
        return kFieldNone;
    }
}

wchar_t* ShapeStorage::GetFieldName(int field, wchar_t* buffer, int length) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // `length` counts the terminator: a buffer of 5 takes 4 characters. At 0 or less there is no
    // room even for that, and the buffer stays untouched.
    if (length <= 0)
        return buffer;
    const std::wstring name = table_.GetFieldName(field).substr(0, 10);
    const size_t n = std::min(name.size(), static_cast<size_t>(length - 1));
    name.copy(buffer, n);
    buffer[n] = L'\0';
    return buffer;
}

int ShapeStorage::AddField(int type, const wchar_t* name, int width, int decimals) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // `type` is an index here, so the order of the letters is part of the interface: 0 makes a 'C'
    // field, 1 an 'N', 2 an 'L' and 3 a 'D'.
    static const char letters[] = {'C', 'N', 'L', 'D'};
    if (type < 0 || type > 3 || name == nullptr)
        return 0;
    EndAppending();
    const int added = table_.AddField(name, letters[type], width, decimals);
    table_.Open(true, false, 0);
    return added;
}

int ShapeStorage::GetFieldWidth(int field) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return table_.GetFieldWidth(field);
}

int ShapeStorage::GetFieldDecimals(int field) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return table_.GetFieldDecimals(field);
}

void ShapeStorage::GetFieldRange(int field, double& minimum, double& maximum) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const int width = table_.GetFieldWidth(field);
    const int decimals = table_.GetFieldDecimals(field);
    // The sign takes one character, and the point another when there are decimals: width 10 with 2
    // decimals leaves e = 6 and a maximum of 999999.99, whose negative just fills the field. With
    // e below 1 both results keep the caller's values.
    int e = width - 1 - decimals;
    if (decimals >= 1)
        --e;
    if (e < 1)
        return;
    maximum = std::pow(10.0, e) - std::pow(10.0, -decimals);
    minimum = -maximum;
}

int ShapeStorage::ReadAttributes(int feature, AttributeValue* values, GpsData* data) {
    (void)data;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (IsForeignDeleted(feature) || !table_.SelectRecord(feature))
        return 0;
    const int fields = std::min(table_.GetFieldCount(), kAttributeSlots);
    for (int k = 0; k < fields; ++k) {
        AttributeValue& slot = values[k];
        switch (table_.GetFieldType(k)) {
        case 'C':
            SetAttributeText(slot, table_.GetTextView(k, true));
            break;
        case 'D': {
            // GetDateText's eight characters, read in place.
            const std::wstring_view digits = table_.GetTextView(k, false).substr(0, 8);
            // The table holds year, month, day, but slot.date holds day, month, year: "20240305"
            // becomes 5, 3, 2024. A blank field gives three zeros.
            slot.date[0] = DateDigits(digits, 6, 2);
            slot.date[1] = DateDigits(digits, 4, 2);
            slot.date[2] = DateDigits(digits, 0, 4);
            break;
        }
        case 'L':
            slot.logical = static_cast<unsigned char>(table_.GetLogical(k));
            break;
        case 'N':
        case 'F':
            slot.number = table_.GetDouble(k);
            break;
        default:
            break;
        }
    }
    return 1;
}

// Works on the table's current row, so the caller has to choose it first: WriteAttributes by
// SelectRecord, AppendFeature by AppendRecord.
int ShapeStorage::WriteAttributesToCurrent(const AttributeValue* values) {
    const int fields = std::min(table_.GetFieldCount(), kAttributeSlots);
    for (int k = 0; k < fields; ++k) {
        const AttributeValue& slot = values[k];
        switch (table_.GetFieldType(k)) {
        case 'C':
            // wcsnlen stops at kAttributeTextLength, so a text that fills its slot without a
            // terminator is not read past that length.
            table_.SetText(k, std::wstring_view(slot.text, wcsnlen(slot.text, kAttributeTextLength)));
            break;
        case 'D': {
            // The format pads but does not cut, so substr keeps each part to its width: a day of
            // 123 gives "12", not a ninth character in the date.
            const std::wstring day = text::Format(L"%02d", slot.date[0]).substr(0, 2);
            const std::wstring month = text::Format(L"%02d", slot.date[1]).substr(0, 2);
            const std::wstring year = text::Format(L"%04d", slot.date[2]).substr(0, 4);
            table_.SetDate(k, year + month + day);
            break;
        }
        case 'L':
            table_.SetLogical(k, slot.logical);
            break;
        case 'N':
        case 'F':
            table_.SetDouble(k, slot.number);
            break;
        default:
            break;
        }
    }
    return table_.Commit();
}

int ShapeStorage::WriteAttributes(int feature, const AttributeValue* values) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (values == nullptr)
        return 0;
    EndAppending();
    // Only the table is reopened for writing. The shapefile needs no change and stays read-only,
    // which EndAppending has seen to if appends were running.
    table_.Close();
    int result = 0;
    if (table_.Open(false, false, 0) && table_.SelectRecord(feature) && !IsForeignDeleted(feature))
        result = WriteAttributesToCurrent(values);
    if (!table_.Close())
        result = 0;
    table_.Open(true, false, 0);
    return result;
}

std::wstring ShapeStorage::GetCoordinateSystem() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return wkt_;
}

int ShapeStorage::SetCoordinateSystem(const std::wstring& wkt) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // 2047 characters is also the most the constructor reads back. A WKT that NormalizePrjWkt
    // refuses leaves both wkt_ and the file as they were.
    std::wstring text = wkt.substr(0, 2047);
    if (!NormalizePrjWkt(text))
        return 0;
    wkt_ = text;
    if (wkt_.empty()) {
        files::WriteAnsiTextFile(prjPath_, std::string());
        return 0;
    }
    return files::WriteAnsiTextFile(prjPath_, wkt_) ? 1 : 0;
}
