/*
 * Keeps a vector layer in a MIF/MID pair, with the geometry of its features in memory and their
 * attribute values on disk, found again through a byte offset a feature. A layer without features
 * is described by a side file: Create starts it, then SetCoordinateSystem and AddField append to
 * it in that order, and the first AddPoint or AddLine turns it into a real pair. Open fills the
 * memory from either form. Deleting a feature or changing its values writes a temporary pair that
 * then replaces the old one. Public calls share one recursive lock, since some call others while
 * holding it.
 */
#include "app/storage/mif/mif_storage.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cpl_error.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "app/receiver/position/job_coord_system.h"
#include "app/storage/mif/mif_object_spans.h"
#include "platform/files/device_root.h"
#include "platform/files/file_modes.h"
#include "platform/files/file_ops.h"
#include "platform/text/code_page.h"
#include "platform/text/format.h"
#include "platform/text/parse.h"

namespace {

// A field takes 508 bytes of name and three 4-byte integers, 520 in all; ParseFieldRecord reads by
// the same layout, so these sizes are part of the side file's format and cannot change alone.
constexpr size_t kFieldRecordBytes = 520;
constexpr size_t kFieldNameBytes = 508;
constexpr int kMaxSideWkt = 2047;
// For coordinates of magnitude 1 or more, different doubles lie further apart than this, so the
// comparison there amounts to exact equality.
constexpr double kSame = 1e-16;

// Writes the lowest byte first whatever the processor's order: 520, which is 0x208, becomes 08 02
// 00 00. GetInt32 is its inverse.
void PutInt32(std::string& bytes, int32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
}

// The caller must have checked that four bytes exist from this position. Each byte passes through
// uint8_t so that one above 127 is not sign-extended over the higher bytes.
int32_t GetInt32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)])) << (8 * i);
    return static_cast<int32_t>(value);
}

std::string FieldRecord(const MifStorage::AttributeField& field) {
    std::string name = files::ToWideTextBytes(field.name, false);
    // The name is cut to 506 bytes, or 253 two-byte units, so that at least one zero unit remains
    // after it; the reader finds the name's end by that unit.
    if (name.size() > kFieldNameBytes - 2)
        name.resize(kFieldNameBytes - 2);
    std::string record = name;
    record.resize(kFieldNameBytes, '\0');
    PutInt32(record, field.columnType);
    PutInt32(record, field.width);
    PutInt32(record, field.decimals);
    return record;
}

// Needs a whole record of 520 bytes from this position, which the loop in Open makes sure of.
MifStorage::AttributeField ParseFieldRecord(const std::string& bytes, size_t at) {
    MifStorage::AttributeField field;
    size_t end = 0;
    // Steps by two bytes and stops at a pair of zeros, since one zero byte alone is an ordinary
    // half of a unit such as a Latin letter. A name without an end stops at the size of its area.
    while (end + 1 < kFieldNameBytes && (bytes[at + end] != '\0' || bytes[at + end + 1] != '\0'))
        end += 2;
    field.name = files::FromWideTextBytes(std::string_view(bytes).substr(at, end));
    field.columnType = GetInt32(bytes, at + kFieldNameBytes);
    field.width = GetInt32(bytes, at + kFieldNameBytes + 4);
    field.decimals = GetInt32(bytes, at + kFieldNameBytes + 8);
    return field;
}

bool AppendToFile(const std::wstring& path, const std::string& bytes) {
    files::UniqueFile file(files::OpenFile(path, "ab"));
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    // The close comes first in the condition so that it happens even after a short write, and its
    // result counts because buffered bytes may fail to reach the file only then.
    return std::fclose(file.release()) == 0 && written;
}

// A missing or unreadable file counts as 0 bytes, so callers can compare sizes without asking
// first whether the file exists.
uint64_t FileSize(const std::wstring& path) {
    uint64_t size = 0;
    return files::GetFileSize(path, size) ? size : 0;
}

// Moves a file over another, replacing it in one step.
bool Replace(const std::wstring& from, const std::wstring& to) {
    std::string hostFrom, hostTo;
    if (!files::ToHostPath(from, hostFrom) || !files::ToHostPath(to, hostTo))
        return false;
    return std::rename(hostFrom.c_str(), hostTo.c_str()) == 0;
}

// Reduces the object classes of the format to the three kinds the layer knows. Arcs, rectangles
// and ellipses count as areas, and text as a point; a class not listed gives kGeometryNone.
int FeatureKindOf(int objectClass) {
    switch (objectClass) {
    case kMifPoint:
    case kMifFontPoint:
    case kMifCustomPoint:
    case kMifText:
    case kMifMultiPoint:
        return kGeometryPoint;
    case kMifPolyline:
        return kGeometryLine;
    case kMifArc:
    case kMifRegion:
    case kMifRectangle:
    case kMifEllipse:
        return kGeometryArea;
    default:
        return kGeometryNone;
    }
}

// The minimums start at the largest double and the maximums at its negative, so the first point
// given to Widen sets all four sides. Until then the minimum is greater than the maximum.
void SetEmpty(double extent[4]) {
    extent[0] = DBL_MAX;
    extent[1] = DBL_MAX;
    extent[2] = -DBL_MAX;
    extent[3] = -DBL_MAX;
}

// An Integer or SmallInt column holds whole numbers of its range only; anything else is refused
// rather than written as another number.
bool FitsColumn(double value, int columnType) {
    // The upper limit itself is excluded: a SmallInt column takes -32768 to below 32768, an
    // Integer column -2147483648 to below 2147483648. The finite test refuses NaN and infinities.
    const double limit = columnType == kMifColumnSmallInt ? 32768.0 : 2147483648.0;
    return std::isfinite(value) && value >= -limit && value < limit;
}

} // namespace

// Derives the names of all companion files from the path: "roads.mif" gives "roads.mid", the side
// file "roads.geomif", and "roadsTEMP.mif" with "roadsTEMP.mid" for rewrites. No file is touched
// here.
MifStorage::MifStorage(const std::wstring& path) : path_(path) {
    SetEmpty(extent_);
    const size_t dot = path_.find_last_of(L'.');
    const size_t slash = path_.find_last_of(L"\\/");
    // A dot counts as the start of an extension only after the last separator, so in "a.b\roads"
    // the folder's dot is left alone and the stem is the whole path.
    const bool hasDot = dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash);
    const std::wstring stem = hasDot ? path_.substr(0, dot) : path_;
    const std::wstring extension = hasDot ? path_.substr(dot + 1) : std::wstring();
    midPath_ = stem + L".mid";
    sidePath_ = stem + L".geo" + extension;
    tempPath_ = stem + L"TEMP" + (hasDot ? path_.substr(dot) : std::wstring());
    tempMidPath_ = stem + L"TEMP.mid";
    const size_t start = slash == std::wstring::npos ? 0 : slash + 1;
    title_ = stem.substr(std::min(start, stem.size()));
    // Reserves the vertex area once at its full size, so it never moves and pointers into it stay
    // valid while features are added. The system supplies memory for its pages only as they are
    // touched. A failed mapping leaves a null pointer, which Create, AddPoint, AddLine and Open
    // answer with 0.
    void* area = ::mmap(nullptr, kScratchBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    scratch_ = area == MAP_FAILED ? nullptr : static_cast<double*>(area);
}

MifStorage::~MifStorage() {
    accessor_.Close();
    if (scratch_ != nullptr)
        ::munmap(scratch_, kScratchBytes);
}

void MifStorage::Widen(double extent[4], double x, double y) {
    extent[0] = std::min(extent[0], x);
    extent[1] = std::min(extent[1], y);
    extent[2] = std::max(extent[2], x);
    extent[3] = std::max(extent[3], y);
}

bool MifStorage::HasSideFile() const {
    return files::FileExists(sidePath_);
}

// Forgets the features by setting the vertex count back, so the vertex area is written again from
// its start. The fields can be kept for the case where the last feature is deleted but the layer
// goes on.
void MifStorage::Reset(bool keepFields) {
    records_.Close();
    features_.Clear();
    partSizes_.clear();
    if (!keepFields)
        fields_.clear();
    vertexCount_ = 0;
}

int MifStorage::Create(int geometryKind, int hasZ) {
    (void)hasZ;
    std::lock_guard<std::recursive_mutex> lock(lock_);
    if (scratch_ == nullptr)
        return 0;
    delimiter_ = L",";
    geometryKind_ = geometryKind;
    Reset(keepFields_);
    // A path where the pair cannot be made is refused here, before a side file exists. The pair is
    // created again with its real header when the first feature comes.
    if (accessor_.Create(path_) != 0)
        return 0;
    accessor_.Close();
    std::string kind;
    // The new side file holds these four bytes alone, and SetCoordinateSystem recognises a fresh
    // layer by exactly that size.
    PutInt32(kind, geometryKind);
    files::UniqueFile side(files::OpenFile(sidePath_, "wb"));
    if (!side)
        return 0;
    sideFile_ = true;
    const bool written = std::fwrite(kind.data(), 1, kind.size(), side.get()) == kind.size();
    return std::fclose(side.release()) == 0 && written ? 1 : 0;
}

std::wstring MifStorage::GetCoordinateSystem() {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    return wkt_;
}

void MifStorage::SetCoordinateSystem(const std::wstring& wkt) {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    // The system can be set once, straight after Create. Any accepted call brings the file to 8
    // bytes or more, so a later one changes nothing.
    if (!sideFile_ || FileSize(sidePath_) != 4)
        return;
    std::string ansi = text::WideToAnsi(wkt);
    if (ansi.size() > static_cast<size_t>(kMaxSideWkt))
        ansi.resize(kMaxSideWkt);
    std::string bytes;
    PutInt32(bytes, static_cast<int32_t>(ansi.size()));
    bytes += ansi;
    // The member keeps the whole text even when the file received only its first 2047 bytes, and
    // it changes only if the append succeeded.
    if (AppendToFile(sidePath_, bytes))
        wkt_ = wkt;
}

void MifStorage::SetExtent(double xMin, double yMin, double xMax, double yMax) {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    extent_[0] = xMin;
    extent_[1] = yMin;
    extent_[2] = xMax;
    extent_[3] = yMax;
}

int MifStorage::AddField(int type, const wchar_t* name, int width, int decimals) {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    // Fields are accepted only after a coordinate system with some text: the kind and the text's
    // length alone make 8 bytes. Once the first feature is stored the side file is gone and the
    // columns are fixed.
    if (!sideFile_ || FileSize(sidePath_) <= 8)
        return 0;
    AttributeField field;
    switch (type) {
    case kFieldText:
        field.columnType = kMifColumnChar;
        break;
    case kFieldNumeric:
        // Whole numbers wider than an Integer column's ten digits go in a Decimal column; a value
        // of ten digits beyond its range is refused when written.
        field.columnType = decimals == 0 && width <= 10 ? kMifColumnInteger : kMifColumnDecimal;
        break;
    case kFieldLogical:
        field.columnType = kMifColumnLogical;
        break;
    case kFieldDate:
        field.columnType = kMifColumnDate;
        break;
    default:
        return 0;
    }
    field.name = name != nullptr ? name : L"";
    field.width = width;
    field.decimals = decimals;
    // The file is extended before the list in memory, so a field that could not be saved is not
    // reported as present.
    if (!AppendToFile(sidePath_, FieldRecord(field)))
        return 0;
    fields_.push_back(field);
    return 1;
}

void MifStorage::AppendGeoFields() {
    // The kind and the WKT's length must be there; a layer without a system keeps its fields too.
    if (FileSize(sidePath_) < 8)
        return;
    // Writes the fields already in memory, where AddField would also add each of them to the list
    // a second time.
    std::string bytes;
    for (const AttributeField& field : fields_)
        bytes += FieldRecord(field);
    AppendToFile(sidePath_, bytes);
}

void MifStorage::SetPairCoordSys() {
    if (wkt_.empty())
        return;
    // GDAL reads projection angles in the unit of the geographic system, so it gets the system
    // in the form of a ".prj" file: the horizontal part alone, in degrees.
    std::wstring prj = wkt_;
    if (!NormalizePrjWkt(prj))
        prj = wkt_;
    accessor_.SetCoordSys(prj, extent_);
}

// Makes the pair from what the side file collected. The header stands before the objects in a
// .mif, so the system and all columns have to be given before the first feature. On success the
// accessor stays open for that feature.
bool MifStorage::WriteNewPair() {
    if (accessor_.Create(path_) != 0)
        return false;
    // Kept beyond the accessor's life because ReadValues decodes the records with it after the
    // pair is closed.
    charset_ = accessor_.GetCharset();
    SetPairCoordSys();
    for (const AttributeField& field : fields_)
        if (accessor_.AddField(field.name, field.columnType, field.width, field.decimals) < 0) {
            accessor_.Close();
            return false;
        }
    return true;
}

// Fills the record of the accessor's current feature, matching values to columns by position, so
// NewFeature must have been called. Null values leave the record as it is and succeed. False means
// that a value was refused, and the callers then give up the whole feature.
bool MifStorage::PutAttributeValues(const AttributeValue* values) {
    if (values == nullptr)
        return true;
    const int count = accessor_.GetFieldCount();
    for (int i = 0; i < count && i < kAttributeSlots; ++i) {
        const AttributeValue& value = values[i];
        const bool listed = i < static_cast<int>(fields_.size());
        // A column is at most 254 wide; a side file may say anything.
        const int width =
            std::clamp(listed ? fields_[static_cast<size_t>(i)].width : accessor_.GetFieldWidth(i), 0, 254);
        const int decimals =
            std::clamp(listed ? fields_[static_cast<size_t>(i)].decimals : accessor_.GetFieldDecimals(i), 0, 254);
        std::wstring textValue;
        switch (accessor_.GetColumnType(i)) {
        case kMifColumnChar:
        case kMifColumnDateTime:
        case kMifColumnTime:
        case kMifColumnLargeInt:
            // The length is bounded by the size of the slot, so a text that fills it completely
            // without a terminator is still read correctly.
            textValue.assign(value.text, wcsnlen(value.text, kAttributeTextLength));
            break;
        case kMifColumnInteger:
        case kMifColumnSmallInt:
            // The test has to precede the cast below: converting a double outside the range of
            // int, or NaN, is undefined behaviour.
            if (!FitsColumn(value.number, accessor_.GetColumnType(i))) {
                CPLError(CE_Failure, CPLE_AppDefined, "The value %.17g does not fit the whole-number column %d.",
                         value.number, i + 1);
                return false;
            }
            textValue = text::Format(L"%d", static_cast<int>(value.number));
            break;
        case kMifColumnDecimal: {
            // Builds the format first and applies it second: width 10 and 2 decimals give
            // "%10.2lf", which turns 3.14159 into "3.14" with six spaces before it.
            const std::wstring format = text::Format(L"%s%d.%dlf", L"%", width, decimals);
            textValue = text::Format(format.c_str(), value.number);
            break;
        }
        case kMifColumnFloat:
            textValue = text::AnsiToWide(FormatMifFloat(value.number));
            break;
        case kMifColumnDate:
            // The slots hold day, month and year in that order, while the column wants the year
            // first: 5, 3, 2021 becomes "20210305". ReadValues takes it apart the same way.
            textValue = text::Format(L"%04d%02d%02d", value.date[2], value.date[1], value.date[0]);
            break;
        case kMifColumnLogical:
            textValue = value.logical != 0 ? L"1" : L"0";
            break;
        default:
            break;
        }
        accessor_.SetField(i, textValue);
    }
    return true;
}

bool MifStorage::OpenForAppend() {
    // The pair stays open for appending between features (each one reaches the system as it is
    // written); every other use of the accessor closes it when done.
    if (accessor_.IsOpen() && accessor_.GetPair()->GetAccessMode() == MifPair::kAppend)
        return true;
    // Leftover records are cut off before the accessor opens the files, so the new record directly
    // follows that of the last object.
    return DropRecordsBeyondObjects() && accessor_.OpenAppend(path_) == 0;
}

bool MifStorage::DropRecordsBeyondObjects() {
    // An append writes its record before its object: a program stopped between the two left a
    // record that the next append's object would be read with.
    int64_t end = 0;
    if (!features_.Empty()) {
        if (!records_.IsOpen() && records_.Open(text::WideToAnsi(midPath_).c_str(), "r") != 0)
            return false;
        if (records_.Seek(features_.RecordOffset(features_.Size() - 1), SEEK_SET) != 0 ||
            records_.ReadLine() == nullptr)
            return true; // the last object has no record: nothing lies beyond
        // The position after the last object's record is where the file should end. If that record
        // starts at 120 and takes 30 bytes with its line end, a .mid of 180 bytes is cut to 150.
        // Without features the end stays 0 and the whole file is emptied.
        end = records_.Tell();
    }
    if (FileSize(midPath_) <= static_cast<uint64_t>(end))
        return true;
    // The reader is closed before the cut so that it cannot answer later from bytes it had
    // buffered; ReadAttributes opens it again when needed.
    records_.Close();
    std::string host;
    return files::ToHostPath(midPath_, host) && ::truncate(host.c_str(), static_cast<off_t>(end)) == 0;
}

// Writes the files first and changes the memory only after WriteFeature succeeded, so a point that
// failed does not appear in the layer. Only x and y are stored.
int MifStorage::AddPoint(const MapPoint& point, const AttributeValue* values, const GpsData* data) {
    (void)data;
    std::lock_guard<std::recursive_mutex> lock(lock_);
    if (scratch_ == nullptr || vertexCount_ + 1 > kMaxVertices)
        return 0;
    // An existing side file means that the layer has no feature yet, so this one has to bring the
    // pair's header with it.
    const bool first = sideFile_;
    if (first ? !WriteNewPair() : !OpenForAppend())
        return 0;
    if (accessor_.NewFeature(kMifPoint, 0) != 0) {
        accessor_.Close();
        return 0;
    }
    accessor_.SetGeometry(0, 1, &point.x, &point.y);
    int64_t offset = 0;
    if (!PutAttributeValues(values)) {
        accessor_.Close();
        return 0;
    }
    if (accessor_.WriteFeature(offset) != 0) {
        accessor_.Close();
        return 0;
    }
    Widen(extent_, point.x, point.y);
    features_.AddPoint(kGeometryPoint, point.x, point.y, offset);
    // The coordinates live in the feature's own entry and not in the vertex area, yet the point
    // still counts towards the limit.
    ++vertexCount_;
    if (first) {
        // The side file goes only after the feature is written: while it exists, Open takes the
        // layer from it and does not look at the pair.
        files::DeleteFile(sidePath_);
        sideFile_ = false;
        // The pair is open for writing here, not for appending. Closing it lets the next feature
        // go through OpenForAppend.
        accessor_.Close();
    }
    return 1;
}

int MifStorage::AddLine(Line& line, const AttributeValue* values) {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    if (scratch_ == nullptr)
        return 0;
    const bool first = sideFile_;
    if (first ? !WriteNewPair() : !OpenForAppend())
        return 0;
    Line::Guard guard(line);
    const int n = line.GetPointCount();
    if (n < 2 || vertexCount_ + n > kMaxVertices) {
        accessor_.Close();
        return 0;
    }
    std::vector<double> xs(static_cast<size_t>(n)), ys(static_cast<size_t>(n));
    double extent[4];
    // The extent is widened in a copy and taken over after the write, so a line that could not be
    // stored does not enlarge the layer.
    std::memcpy(extent, extent_, sizeof extent);
    int objectClass = kMifPolyline;
    for (int j = 0; j < n; ++j) {
        MapPoint p;
        line.GetPoint(j, p);
        xs[static_cast<size_t>(j)] = p.x;
        ys[static_cast<size_t>(j)] = p.y;
        double* vertex = Vertex(vertexCount_++);
        vertex[0] = p.x;
        vertex[1] = p.y;
        Widen(extent, p.x, p.y);
        // A vertex from the third on that coincides with the first makes the object a region:
        // (0,0), (1,0), (1,1), (0,0) is stored as an area, the same vertices without the last as a
        // line.
        if (j >= 2 && std::fabs(p.x - xs[0]) < kSame && std::fabs(p.y - ys[0]) < kSame)
            objectClass = kMifRegion;
    }
    if (accessor_.NewFeature(objectClass, 0) != 0) {
        accessor_.Close();
        return 0;
    }
    accessor_.SetGeometry(0, n, xs.data(), ys.data());
    int64_t offset = 0;
    if (!PutAttributeValues(values)) {
        accessor_.Close();
        return 0;
    }
    if (accessor_.WriteFeature(offset) != 0) {
        accessor_.Close();
        return 0;
    }
    std::memcpy(extent_, extent, sizeof extent);
    // The run starts n vertices before the current count, and -1 says that it has a single part
    // and no entry in the list of part sizes.
    features_.AddRun(objectClass == kMifRegion ? kGeometryArea : kGeometryLine, vertexCount_ - n, n, -1, offset);
    if (first) {
        files::DeleteFile(sidePath_);
        sideFile_ = false;
        accessor_.Close();
    }
    return 1;
}

// Must run before the pair is opened, since it may replace the .mif or remove files that carry the
// temporary names.
void MifStorage::FinishInterruptedRewrite() {
    // A rewrite moves TEMP.mid over the .mid, then TEMP.mif over the .mif: a TEMP.mif with
    // content but no TEMP.mid is a move that stopped half way; any other TEMP file is a
    // rewrite that never reached the move.
    const bool tempMif = files::FileExists(tempPath_);
    const bool tempMid = files::FileExists(tempMidPath_);
    // The content matters because CopyIntoTemp opens both temporary files before it writes to
    // either: an empty TEMP.mif without its TEMP.mid is a start that got no further, and is
    // deleted.
    if (tempMif && !tempMid && FileSize(tempPath_) > 0) {
        Replace(tempPath_, path_);
        return;
    }
    // The .mif is deleted first. In the other order, a stop between the two would leave a filled
    // TEMP.mif alone, which the test above takes for a move to be completed.
    if (tempMif)
        files::DeleteFile(tempPath_);
    if (tempMid)
        files::DeleteFile(tempMidPath_);
}

// Loads the layer from the side file if there is one, otherwise from the pair. In the pair's case
// it copies every vertex into memory and notes where each record lies, then closes the files.
int MifStorage::Open() {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    if (scratch_ == nullptr)
        return 0;
    geometryKind_ = 0;
    tooManyVertices_ = false;
    Reset(false);
    FinishInterruptedRewrite();

    // Looked for once: the file is ours, and the lookup of a missing name scans the folder.
    sideFile_ = HasSideFile();
    std::string side;
    if (sideFile_ && files::ReadBinaryFile(sidePath_, side)) {
        // Such a short file still opens as a layer, with kind 0 and no fields; one of 4 to 8 bytes
        // gives the kind alone.
        if (side.size() < 4)
            return 1;
        geometryKind_ = GetInt32(side, 0);
        if (side.size() <= 8)
            return 1;
        const int32_t n = GetInt32(side, 4);
        size_t at = 8;
        if (n > 0) {
            // The stored length is limited to the bytes that are there, so a length too large
            // takes the rest of the file as text and leaves no fields.
            const size_t length = std::min(static_cast<size_t>(n), side.size() - 8);
            wkt_ = text::AnsiToWide(std::string_view(side).substr(8, length));
            at += length;
        }
        // With 100 bytes of text the fields start at 108, and two of them end at 1148. A piece
        // shorter than a whole record at the end is ignored.
        for (; at + kFieldRecordBytes <= side.size(); at += kFieldRecordBytes)
            fields_.push_back(ParseFieldRecord(side, at));
        return 1;
    }

    // Appending access would make a missing pair: a layer that is not there opens as nothing.
    if (!files::FileExists(path_) || !files::FileExists(midPath_) || accessor_.OpenAppend(path_) != 0)
        return 0;
    charset_ = accessor_.GetCharset();
    // The values are read from each record's offset when asked for.
    accessor_.GetPair()->SetReadValues(false);
    delimiter_ = accessor_.GetDelimiter();
    wkt_ = accessor_.GetWkt();
    for (int i = 0; i < accessor_.GetFieldCount(); ++i) {
        AttributeField field;
        field.name = accessor_.GetFieldName(i);
        field.columnType = accessor_.GetColumnType(i);
        field.width = accessor_.GetFieldWidth(i);
        field.decimals = accessor_.GetFieldDecimals(i);
        fields_.push_back(field);
    }
    const int count = accessor_.CountFeatures();
    features_.Reserve(static_cast<size_t>(std::max(count, 0)));
    std::vector<int> sizes;
    for (int k = 0; k < count; ++k) {
        int64_t recordOffset = 0;
        // The accessor counts objects from 1, the storage counts features from 0.
        if (accessor_.ReadFeature(k + 1, recordOffset) != 0) {
            accessor_.Close();
            return 0;
        }
        const int kind = FeatureKindOf(accessor_.GetObjectClass());
        // The first object decides the kind of the layer; each feature keeps its own kind besides.
        if (k == 0)
            geometryKind_ = kind;
        const int parts = accessor_.GetPartCount();
        if (kind == kGeometryPoint && parts == 1 && accessor_.GetPointCount(0) == 1) {
            if (vertexCount_ >= kMaxVertices) {
                RefuseVertices();
                accessor_.Close();
                return 0;
            }
            double x = 0, y = 0;
            accessor_.GetPoint(0, 0, x, y);
            Widen(extent_, x, y);
            ++vertexCount_;
            accessor_.DropFeature();
            features_.AddPoint(kind, x, y, recordOffset);
            continue;
        }
        sizes.clear();
        const int start = vertexCount_;
        for (int p = 0; p < parts; ++p) {
            const int points = accessor_.GetPointCount(p);
            // Compared by subtraction because adding a very large count to the vertices so far
            // could overflow an int.
            if (points > kMaxVertices - vertexCount_) {
                RefuseVertices();
                accessor_.Close();
                return 0;
            }
            const int partStart = vertexCount_;
            for (int j = 0; j < points; ++j) {
                double x = 0, y = 0;
                accessor_.GetPoint(p, j, x, y);
                Widen(extent_, x, y);
                double* vertex = Vertex(vertexCount_++);
                vertex[0] = x;
                vertex[1] = y;
            }
            if (kind == kGeometryArea && points > 0) {
                const double* first = Vertex(partStart);
                const double* last = Vertex(vertexCount_ - 1);
                // Rings of areas are kept closed in memory: four corners whose last differs from
                // the first become five vertices, the fifth a copy of the first. The limit is
                // tested again because the check of the part's own points did not include this
                // one.
                if (std::fabs(last[0] - first[0]) > kSame || std::fabs(last[1] - first[1]) > kSame) {
                    if (vertexCount_ >= kMaxVertices) {
                        RefuseVertices();
                        accessor_.Close();
                        return 0;
                    }
                    double* closing = Vertex(vertexCount_++);
                    closing[0] = first[0];
                    closing[1] = first[1];
                }
            }
            sizes.push_back(vertexCount_ - partStart);
        }
        int firstPart = -1;
        if (sizes.size() > 1) {
            // An object with several parts stores their number and then their sizes. Parts of 5
            // and 4 vertices append 2, 5, 4, and the feature remembers the index of the 2.
            // PutFeatureGeometry relies on this layout.
            firstPart = static_cast<int>(partSizes_.size());
            partSizes_.push_back(static_cast<int>(sizes.size()));
            partSizes_.insert(partSizes_.end(), sizes.begin(), sizes.end());
        }
        accessor_.DropFeature();
        features_.AddRun(kind, start, vertexCount_ - start, firstPart, recordOffset);
    }
    accessor_.Close();
    return 1;
}

// Reports the failure and sets a flag that tells it apart from other failures of Open. Closing the
// accessor is left to the caller.
void MifStorage::RefuseVertices() {
    tooManyVertices_ = true;
    CPLError(CE_Failure, CPLE_AppDefined, "%s has more than the %d vertices a MIF layer can hold.",
             text::WideToAnsi(path_).c_str(), kMaxVertices);
}

int MifStorage::GetFeatureKind(int feature) {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    return features_.Kind(static_cast<size_t>(feature));
}

void MifStorage::GetExtent(double extent[4]) {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    // The size is taken from the member, as the parameter is only a pointer and its size would not
    // cover the four values.
    std::memcpy(extent, extent_, sizeof extent_);
}

int MifStorage::GetFeatureCount() {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    return static_cast<int>(features_.Size());
}

int MifStorage::GetPoint(int feature, MapPoint& point) {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    // With a side file there are no features to read, so the point is left untouched and the
    // answer is 0.
    if (sideFile_)
        return 0;
    const double* vertex = features_.Vertices(static_cast<size_t>(feature), scratch_);
    point.x = vertex[0];
    point.y = vertex[1];
    point.z = 0;
    return 1;
}

int MifStorage::GetLine(int feature, Line& line) {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    if (sideFile_)
        return 0;
    // Only a MifLine can take over the vertices; any other kind of line is answered with 0 and
    // stays as it was.
    auto* mifLine = dynamic_cast<MifLine*>(&line);
    if (mifLine == nullptr)
        return 0;
    const size_t entry = static_cast<size_t>(feature);
    // The extent is found here rather than kept: 32 bytes a feature in a layer of millions.
    double extent[4];
    SetEmpty(extent);
    const double* vertices = features_.Vertices(entry, scratch_);
    for (int j = 0; j < features_.VertexCount(entry); ++j)
        Widen(extent, vertices[2 * j], vertices[2 * j + 1]);
    return mifLine->Assign(vertices, features_.VertexCount(entry), extent) ? 1 : 0;
}

int MifStorage::GetFieldCount() {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    return static_cast<int>(fields_.size());
}

// The index is not checked and must lie from 0 to GetFieldCount() - 1, as for the width, the
// decimals, the name and the range. Large integers, times and date-times are reported as text
// because their values are carried as text.
int MifStorage::GetFieldType(int field) {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    switch (fields_[static_cast<size_t>(field)].columnType) {
    case kMifColumnChar:
    case kMifColumnDateTime:
    case kMifColumnTime:
    case kMifColumnLargeInt:
        return kFieldText;
    case kMifColumnInteger:
    case kMifColumnSmallInt:
    case kMifColumnDecimal:
    case kMifColumnFloat:
        return kFieldNumeric;
    case kMifColumnLogical:
        return kFieldLogical;
    case kMifColumnDate:
        return kFieldDate;
    default:
        return kFieldNone;
    }
}

wchar_t* MifStorage::GetFieldName(int field, wchar_t* buffer, int length) {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    if (buffer == nullptr || length <= 0)
        return buffer;
    const std::wstring& name = fields_[static_cast<size_t>(field)].name;
    // The length includes the terminator, so a buffer of 11 receives at most 10 characters and a
    // longer name is cut.
    const size_t count = std::min(name.size(), static_cast<size_t>(length - 1));
    std::wmemcpy(buffer, name.data(), count);
    buffer[count] = L'\0';
    return buffer;
}

int MifStorage::GetFieldWidth(int field) {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    return fields_[static_cast<size_t>(field)].width;
}

int MifStorage::GetFieldDecimals(int field) {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    return fields_[static_cast<size_t>(field)].decimals;
}

void MifStorage::GetFieldRange(int field, double& minimum, double& maximum) {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    const AttributeField& f = fields_[static_cast<size_t>(field)];
    switch (f.columnType) {
    case kMifColumnDecimal:
    case kMifColumnFloat: {
        // In 64 bits: the width and decimals of a side file are outside input.
        const int64_t d = f.decimals;
        // This is the number of digits left of the decimal point, after the point and the decimals
        // are taken off. Width 10 with 2 decimals leaves 7, so the maximum is 9999999.99. The
        // minimum gives one more place to the sign: -999999.99.
        const int64_t m = static_cast<int64_t>(f.width) - (d >= 1 ? 1 : 0) - d;
        if (m > 0) {
            maximum = std::pow(10.0, static_cast<double>(m)) - std::pow(10.0, static_cast<double>(-d));
            // With a single whole digit no place is left for a sign, so the minimum is 0. If no
            // digit is left at all, both results keep the values the caller put in.
            minimum =
                m - 1 < 1 ? 0 : -(std::pow(10.0, static_cast<double>(m - 1)) - std::pow(10.0, static_cast<double>(-d)));
        }
        break;
    }
    case kMifColumnInteger:
    case kMifColumnSmallInt:
        minimum = -2147483648.0;
        maximum = 2147483647.0;
        break;
    default:
        break;
    }
}

// Reads one record through the caller's file, which is opened if necessary and stays open for the
// next call, or through a file of its own that lasts for this call. Parts of one collection have
// equal offsets and so get the same values.
bool MifStorage::ReadValues(int feature, AttributeValue* values, MifTextFile* open) {
    MifTextFile own;
    MifTextFile& mid = open != nullptr ? *open : own;
    if (!mid.IsOpen() && mid.Open(text::WideToAnsi(midPath_).c_str(), "r") != 0)
        return false;
    if (mid.Seek(features_.RecordOffset(static_cast<size_t>(feature)), SEEK_SET) != 0)
        return false;
    const char* line = mid.ReadLine();
    if (line == nullptr)
        return false;
    const std::vector<std::string> parts = SplitMifRecord(line, text::WideToAnsi(delimiter_));
    for (size_t k = 0; k < fields_.size() && k < static_cast<size_t>(kAttributeSlots); ++k) {
        // The record is split as bytes in the file's encoding, and each part is decoded
        // afterwards. A column missing at the end of a short record is read as empty text.
        const std::wstring value = k < parts.size() ? charset_.Decode(parts[k]) : std::wstring();
        AttributeValue& slot = values[k];
        switch (fields_[k].columnType) {
        case kMifColumnChar:
        case kMifColumnDateTime:
        case kMifColumnTime:
        case kMifColumnLargeInt:
            SetAttributeText(slot, value);
            break;
        case kMifColumnInteger:
        case kMifColumnSmallInt:
        case kMifColumnDecimal:
        case kMifColumnFloat:
            slot.number = text::StrToD(value.c_str());
            break;
        case kMifColumnDate: {
            // "20210305" gives day 5, month 3, year 2021. A shorter text such as "202103" has
            // month 3 and day 0, since the missing pieces are not cut out of it.
            slot.date[0] = value.size() > 6 ? text::Atoi(value.substr(6, 2).c_str()) : 0;
            slot.date[1] = value.size() > 4 ? text::Atoi(value.substr(4, 2).c_str()) : 0;
            slot.date[2] = text::Atoi(value.substr(0, 4).c_str());
            break;
        }
        case kMifColumnLogical:
            slot.logical = value == L"1" || value == L"T" ? 1 : 0;
            break;
        default:
            break;
        }
    }
    return true;
}

int MifStorage::ReadAttributes(int feature, AttributeValue* values, GpsData* data) {
    (void)data;
    std::lock_guard<std::recursive_mutex> lock(lock_);
    if (values == nullptr)
        return 0;
    if (ReadValues(feature, values, &records_))
        return 1;
    // After a failure the slots of the layer's fields are cleared, so the caller does not go on
    // with the values of an earlier feature. The array must have a slot for each field, up to
    // kAttributeSlots.
    for (size_t k = 0; k < fields_.size() && k < static_cast<size_t>(kAttributeSlots); ++k)
        std::memset(static_cast<void*>(&values[k]), 0, sizeof(AttributeValue));
    return 0;
}

// Turns a feature in memory back into the accessor's current object, part by part. The values and
// the write itself are left to the caller, which must do them before starting another feature.
bool MifStorage::PutFeatureGeometry(int feature) {
    const size_t entry = static_cast<size_t>(feature);
    const int kind = features_.Kind(entry);
    const int objectClass = kind == kGeometryPoint  ? kMifPoint
                            : kind == kGeometryLine ? kMifPolyline
                            : kind == kGeometryArea ? kMifRegion
                                                    : kMifNone;
    if (accessor_.NewFeature(objectClass, 0) != 0)
        return false;
    const double* vertices = features_.Vertices(entry, scratch_);
    const int firstPart = features_.FirstPart(entry);
    const int parts = firstPart < 0 ? 1 : partSizes_[static_cast<size_t>(firstPart)];
    for (int p = 0; p < parts; ++p) {
        const int size =
            firstPart < 0 ? features_.VertexCount(entry) : partSizes_[static_cast<size_t>(firstPart + 1 + p)];
        std::vector<double> xs(static_cast<size_t>(size)), ys(static_cast<size_t>(size));
        for (int j = 0; j < size; ++j) {
            const double* vertex = vertices + 2 * j;
            xs[static_cast<size_t>(j)] = vertex[0];
            ys[static_cast<size_t>(j)] = vertex[1];
            Widen(extent_, vertex[0], vertex[1]);
        }
        accessor_.SetGeometry(static_cast<int>(p), size, xs.data(), ys.data());
        // Parts lie one after another in the vertex area, two doubles a vertex, so a part of 5
        // vertices moves the pointer by 10.
        vertices += 2 * size;
    }
    return true;
}

// Makes the temporary pair by copying the old files' bytes and replacing or leaving out one
// feature. It adds one offset for each remaining feature, in their order. The old pair is not
// altered.
bool MifStorage::CopyIntoTemp(const MifObjectSpans& spans, int feature, const AttributeValue* values, bool deleting,
                              std::vector<int64_t>& offsets) {
    std::string mif, mid;
    // The spans are positions in the file as it was when they were found; a file of another size
    // means that they no longer apply, so nothing is copied.
    if (!files::ReadBinaryFile(path_, mif) || !files::ReadBinaryFile(midPath_, mid) ||
        static_cast<int64_t>(mif.size()) != spans.end)
        return false;
    // The changed record is formatted against the pair's own columns, delimiter and charset.
    if (!deleting &&
        (accessor_.OpenAppend(path_) != 0 || accessor_.NewFeature(kMifPoint, 0) != 0 || !PutAttributeValues(values))) {
        accessor_.Close();
        return false;
    }
    MifTextFile newMif, newMid;
    bool ok = newMif.Open(text::WideToAnsi(tempPath_).c_str(), "w") == 0 &&
              newMid.Open(text::WideToAnsi(tempMidPath_).c_str(), "w") == 0;
    newMid.SetDelimiter(text::WideToAnsi(delimiter_));
    auto copyObject = [&](size_t k) {
        return newMif.Write(
            mif.substr(static_cast<size_t>(spans.starts[k]), static_cast<size_t>(spans.ends[k] - spans.starts[k])));
    };
    auto copyRecord = [&](size_t k) {
        const size_t from = static_cast<size_t>(features_.RecordOffset(k));
        if (from >= mid.size())
            return false;
        const size_t lineEnd = mid.find('\n', from);
        // A record is copied with its line end. The last one may lack it and gets one, because
        // another record may follow it in the new file.
        return lineEnd == std::string::npos ? newMid.Write(mid.substr(from) + "\r\n")
                                            : newMid.Write(mid.substr(from, lineEnd + 1 - from));
    };
    const size_t changed = static_cast<size_t>(feature);
    // Parts [from, to) of one collection, without a deleted one, as a collection of their record.
    auto copyParts = [&](size_t from, size_t to) {
        // Leaving out the second of four parts keeps three, so the new line says "Collection 3".
        // If nothing remains, neither a collection nor a record is written, which also covers a
        // changed part at either end of its collection.
        const size_t kept = to - from - (deleting && changed >= from && changed < to ? 1 : 0);
        if (kept == 0)
            return true;
        bool written = newMif.WriteLine("Collection %d", static_cast<int>(kept));
        // The offset is taken before the record is written, and all parts copied here receive it
        // because they share that record.
        const int64_t record = newMid.WriteOffset();
        for (size_t k = from; k < to; ++k)
            if (!(deleting && k == changed)) {
                written = written && copyObject(k);
                offsets.push_back(record);
            }
        return written && copyRecord(from);
    };
    ok = ok && newMif.Write(mif.substr(0, static_cast<size_t>(spans.headerEnd)));
    for (size_t k = 0, next = 0; ok && k < features_.Size(); k = next) {
        const int collection = spans.collections[k];
        // Moves on to the first feature outside this collection, so each turn of the loop handles
        // either a whole collection or one separate object.
        for (next = k + 1; collection >= 0 && next < features_.Size() && spans.collections[next] == collection;)
            ++next;
        const bool touched = changed >= k && changed < next;
        if (collection >= 0 && !touched) {
            // Starts at the line that announces the collection, so an untouched one is copied in a
            // single piece, its count included.
            const int64_t from = spans.collectionStarts[static_cast<size_t>(collection)];
            ok = newMif.Write(mif.substr(static_cast<size_t>(from), static_cast<size_t>(spans.ends[next - 1] - from)));
            offsets.insert(offsets.end(), next - k, newMid.WriteOffset());
            ok = ok && copyRecord(k);
        } else if (collection >= 0 && deleting) {
            ok = copyParts(k, next);
        } else if (collection >= 0) {
            // The changed part leaves its collection with a record of its own; the parts before
            // and after it stay collections of the old record.
            ok = copyParts(k, changed);
            ok = ok && copyObject(changed);
            offsets.push_back(newMid.WriteOffset());
            ok = ok && accessor_.GetFeature()->WriteRecord(newMid) == 0;
            ok = ok && copyParts(changed + 1, next);
        } else if (!(touched && deleting)) {
            // Reached for each separate object except the deleted one, which gets neither bytes
            // nor an offset.
            ok = copyObject(k);
            offsets.push_back(newMid.WriteOffset());
            ok = ok && (touched ? accessor_.GetFeature()->WriteRecord(newMid) == 0 : copyRecord(k));
        }
    }
    // The changed record belongs to the accessor's feature, so the accessor can be closed only
    // after the loop has written it.
    accessor_.Close();
    // Both files are flushed to disk before Rewrite moves them into place, so that the old pair is
    // not replaced by content that could still be lost. The flush is called even after an earlier
    // failure.
    ok = newMif.Flush(true) && ok;
    ok = newMid.Flush(true) && ok;
    newMif.Close();
    newMid.Close();
    if (!ok) {
        // The .mif goes first here too, for the reason given in FinishInterruptedRewrite.
        files::DeleteFile(tempPath_);
        files::DeleteFile(tempMidPath_);
    }
    return ok;
}

// Writes a new pair from the geometry in memory and the values read from the old .mid. The
// delimiter and charset members must still describe the old pair meanwhile, since ReadValues
// splits and decodes with them.
bool MifStorage::RebuildIntoTemp(int feature, const AttributeValue* values, bool deleting,
                                 std::vector<int64_t>& offsets) {
    // The temporary pair comes first: when it cannot be made nothing has changed.
    if (accessor_.Create(tempPath_) != 0)
        return false;
    SetPairCoordSys();
    bool ok = true;
    for (const AttributeField& field : fields_)
        ok = ok && accessor_.AddField(field.name, field.columnType, field.width, field.decimals) >= 0;
    std::vector<AttributeValue> read(kAttributeSlots);
    // The old records are read through one open .mid rather than one opening a feature.
    MifTextFile oldMid;
    for (size_t k = 0; ok && k < features_.Size(); ++k) {
        if (deleting && static_cast<int>(k) == feature)
            continue;
        ok = PutFeatureGeometry(static_cast<int>(k));
        const AttributeValue* slots = values;
        if (deleting || static_cast<int>(k) != feature) {
            // Cleared for every feature, so one whose record cannot be read is written with zeros
            // and not with the values of the one before.
            std::memset(static_cast<void*>(read.data()), 0, read.size() * sizeof(AttributeValue));
            ReadValues(static_cast<int>(k), read.data(), &oldMid);
            slots = read.data();
        }
        int64_t offset = 0;
        ok = ok && PutAttributeValues(slots) && accessor_.WriteFeature(offset) == 0;
        offsets.push_back(offset);
        accessor_.DropFeature();
    }
    ok = accessor_.Close(true) && ok;
    oldMid.Close();
    if (!ok) {
        files::DeleteFile(tempPath_);
        files::DeleteFile(tempMidPath_);
    }
    return ok;
}

// Carries out both deleting and changing. A single record cannot be changed in place, because
// records are lines of varying length and all later offsets would shift, so the whole pair is
// written anew. The memory is updated only after both files were moved.
int MifStorage::Rewrite(int feature, const AttributeValue* values, bool deleting) {
    accessor_.Close();
    // Objects are carried byte for byte; a pair whose objects are not the features as read (its
    // collections' parts not sharing a record) is rebuilt from what the storage holds.
    MifObjectSpans spans;
    bool copied = FindMifObjectSpans(text::WideToAnsi(path_).c_str(), spans) && spans.starts.size() == features_.Size();
    // Compares each feature with its neighbour: two parts of one collection must have the same
    // record offset, or copying the collection with one record would lose values.
    for (size_t k = 1; copied && k < features_.Size(); ++k)
        copied = spans.collections[k] < 0 || spans.collections[k] != spans.collections[k - 1] ||
                 features_.RecordOffset(k) == features_.RecordOffset(k - 1);
    std::vector<int64_t> offsets;
    if (!(copied ? CopyIntoTemp(spans, feature, values, deleting, offsets)
                 : RebuildIntoTemp(feature, values, deleting, offsets)))
        return 0;
    // Renaming over an open file leaves the reader attached to the old content, so it is closed
    // and the next read opens the new .mid.
    records_.Close();
    // The .mid must be moved before the .mif, because FinishInterruptedRewrite tells a half-done
    // move by a missing TEMP.mid. If the first move fails, both temporary files still exist and
    // are dropped.
    if (!Replace(tempMidPath_, midPath_) || !Replace(tempPath_, path_)) {
        // The move did not finish; Open completes it or keeps the old pair.
        Open();
        return 0;
    }
    // The feature is removed before the offsets are set, so that the list and the features have
    // the same length.
    if (deleting)
        features_.Erase(static_cast<size_t>(feature));
    features_.SetRecordOffsets(offsets);
    // A rebuilt pair has the delimiter and charset of a new one, while a copied pair keeps its
    // own. They are switched only now that the old records have been read.
    if (!copied) {
        delimiter_ = L",";
        charset_ = MifCharset::OfNewPairs();
    }
    // A layer that lost its last feature goes back to the side file form, with its kind, system
    // and fields. Create must come first, as SetCoordinateSystem needs the fresh file of four
    // bytes and the fields follow the system.
    if (deleting && features_.Empty()) {
        files::DeleteFile(path_);
        files::DeleteFile(midPath_);
        keepFields_ = true;
        Create(geometryKind_, 0);
        const std::wstring wkt = wkt_;
        SetCoordinateSystem(wkt);
        AppendGeoFields();
        keepFields_ = false;
    }
    return 1;
}

// The features after the deleted one move down by one, so indexes held by the caller no longer
// match.
int MifStorage::DeleteFeature(int feature) {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    return Rewrite(feature, nullptr, true);
}

// The geometry is not touched, but a changed part of a collection becomes a separate object with
// its own record when the pair is copied.
int MifStorage::WriteAttributes(int feature, const AttributeValue* values) {
    std::lock_guard<std::recursive_mutex> lock(lock_);
    return Rewrite(feature, values, false);
}
