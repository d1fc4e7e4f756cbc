/*
 * Turns an NTv2 grid shift file into a tree of sub-grids and shifts positions through it in both
 * directions. Opening goes in a fixed order: main header, end record, sub-grids in file order,
 * then the links by parent name, and a failure at any stage drops the whole list. A position in
 * degrees becomes seconds positive west, a lookup descends to the deepest sub-grid that holds it,
 * and that sub-grid blends its four surrounding nodes. The inverse has no formula: it repeats the
 * forward shift on an estimate and accepts the result when it leads back to the input. Lookups
 * remember the sub-grid last found, so even a plain query changes state.
 */
#include "coordinates/transform/grids/ntv2_datum_shift.h"

#include "coordinates/transform/engine/library_state.h"
#include "coordinates/transform/grids/grid_error_log.h"
#include "coordinates/transform/grids/library_data_folder.h"

#include <cmath>
#include <cstring>

namespace {
// Both header kinds are 11 records of 16 bytes, which is why one length serves the main header and
// the sub-grid headers.
constexpr int kHeaderBytes = 176;
constexpr int kRecordBytes = 16;
constexpr double kPi = 3.14159265358979323846;
// An inverse whose result does not give back its input closer than this (degrees) has failed.
constexpr double kInverseCheck = 1e-10;
// Steps of the file-level inverse before it gives up.
constexpr int kInverseSteps = 10;

std::string FieldName(const unsigned char* value) {
    std::string name(reinterpret_cast<const char*>(value), 8);
    // The explicit length 2 keeps the NUL in the search set; a plain literal would end at it and
    // leave only the blank. A field holding "AB" and six blanks gives "AB", and a name without
    // padding keeps its full 8 characters.
    const size_t blank = name.find_first_of(std::string(" \0", 2));
    return blank == std::string::npos ? name : name.substr(0, blank);
}
} // namespace

double CKRAVNTv2SubGridFile::HeaderDouble(int record) const {
    // A record is an 8-byte keyword followed by its 8-byte value, hence the + 8: record 4 has its
    // value at byte 72.
    return krav::LittleDouble(m_header.bytes + record * kRecordBytes + 8);
}

int CKRAVNTv2SubGridFile::GetCount() const {
    return krav::LittleInt32(m_header.bytes + 10 * kRecordBytes + 8);
}

std::string CKRAVNTv2SubGridFile::GetName() const {
    return FieldName(m_header.bytes + 8);
}

std::string CKRAVNTv2SubGridFile::GetParentName() const {
    return FieldName(m_header.bytes + kRecordBytes + 8);
}

int CKRAVNTv2SubGridFile::ReadHeader() {
    // Virtual: the file object overrides this to read its own header at offset 0, while a sub-grid
    // reads at the offset it was given.
    if (m_file == nullptr || !m_file->ReadAt(m_offset, m_header.bytes, kHeaderBytes))
        return 0;
    return std::memcmp(m_header.bytes, "SUB_NAME", 8) == 0 ? 1 : 0;
}

int CKRAVNTv2SubGridFile::ReadSubHeader(krav::GridReader* file, std::int64_t offset,
                                        const krav::GridCacheLimits& limits) {
    m_file = file;
    m_offset = offset;
    std::memset(m_header.bytes, 0, sizeof m_header.bytes);
    // The counts stay 0 until the header has passed its checks, and LocalToTrf and GetRecord
    // refuse to work while they are 0.
    m_rows = m_columns = 0;
    m_nodes.Clear();
    if (!ReadHeader())
        return 0;
    const double latInc = LatitudeIncrement(), lonInc = LongitudeIncrement();
    // Written as !(x > 0) so that a NaN from a damaged header is refused along with zero and
    // negative steps, before the divisions below.
    if (!(latInc > 0.0) || !(lonInc > 0.0))
        return 0;
    // Nodes are one more than the steps, and the extra 0.5 makes the later cast to int round. An
    // extent of 3600 with step 300 gives 13.5 and so 13 rows; a quotient of 11.9999 still gives
    // 13.
    const double rows = (NorthLatitude() - SouthLatitude()) / latInc + 1.5;
    const double columns = (WestLongitude() - EastLongitude()) / lonInc + 1.5;
    // Extents that give no node or more nodes than a 32-bit count can hold are damage.
    if (!(rows >= 1.0 && rows < 2e9) || !(columns >= 1.0 && columns < 2e9))
        return 0;
    const std::int64_t count = GetCount();
    // The product is formed in 64 bits, as two counts just below 2e9 would overflow an int.
    // Equality also proves that the stored count is positive.
    if (count != static_cast<std::int64_t>(static_cast<int>(rows)) * static_cast<int>(columns))
        return 0;
    if (offset + kHeaderBytes + kRecordBytes * count > file->Length())
        return 0;
    m_rows = static_cast<int>(rows);
    m_columns = static_cast<int>(columns);
    const double largest = std::fmax(std::fmax(std::fabs(SouthLatitude()), std::fabs(NorthLatitude())),
                                     std::fmax(std::fabs(EastLongitude()), std::fabs(WestLongitude())));
    // The gap between the largest extent value and the next double. It scales with the
    // coordinates: for 648000 seconds it is about 1.2e-10.
    const double ulp = std::nextafter(largest, HUGE_VAL) - largest;
    m_south = SouthLatitude() - ulp;
    m_north = NorthLatitude() + ulp;
    m_east = EastLongitude() - ulp;
    m_west = WestLongitude() + ulp;
    const int columnCount = m_columns;
    // The reader is captured as a pointer and the column count as a copy, so neither lambda refers
    // to locals of this call once it has returned.
    auto read = [file](std::int64_t at, void* destination, std::size_t size) {
        return file->ReadAt(at, destination, size);
    };
    auto decode = [columnCount](const unsigned char* raw, float* values) {
        // A node takes 16 bytes in the file but two floats in memory, since the two accuracies are
        // skipped. A row of 13 nodes shrinks from 208 bytes to 26 floats.
        for (int j = 0; j < columnCount; ++j) {
            values[2 * j] = krav::LittleFloat(raw + kRecordBytes * j);
            values[2 * j + 1] = krav::LittleFloat(raw + kRecordBytes * j + 4);
        }
    };
    if (!m_nodes.Open(read, decode, offset + kHeaderBytes, static_cast<std::int64_t>(kRecordBytes) * m_columns, m_rows,
                      2 * m_columns, limits)) {
        m_rows = m_columns = 0;
        return 0;
    }
    return 1;
}

int CKRAVNTv2SubGridFile::GetRecord(int index, WKS_NTv2_Record& record) {
    // The column test guards the division below: the count comes from the header bytes, which stay
    // in place when opening failed and the columns went back to 0.
    if (index < 0 || index >= GetCount() || m_columns <= 0)
        return 0;
    // Nodes are numbered row by row from the south: with 13 columns, index 30 is row 2, column 4.
    const float* row = m_nodes.Row(index / m_columns);
    if (row == nullptr)
        return 0;
    const int column = index % m_columns;
    record.latitudeShift = row[2 * column];
    record.longitudeShift = row[2 * column + 1];
    record.latitudeAccuracy = record.longitudeAccuracy = 0.0f;
    return 1;
}

bool CKRAVNTv2SubGridFile::IsInGrid(double longitudeWest, double latitude) const {
    // Longitudes grow westward here, so the east edge is the lower bound. Edges count as inside,
    // which means neighbours share the points on their common edge; a NaN is in no grid.
    return m_east <= longitudeWest && longitudeWest <= m_west && m_south <= latitude && latitude <= m_north;
}

int CKRAVNTv2SubGridFile::AddChild(CKRAVNTv2SubGridFile* child) {
    m_children.push_back(child);
    return static_cast<int>(m_children.size()) - 1;
}

CKRAVNTv2SubGridFile* CKRAVNTv2SubGridFile::GetGrid(double longitudeWest, double latitude, bool tryLastFound) {
    // The shortcut keeps the remembered sub-grid while it contains the point and looks only below
    // it, not at its siblings. A point on an edge shared by two siblings therefore stays with the
    // one used last.
    if (tryLastFound && m_lastFound != nullptr && m_lastFound->IsInGrid(longitudeWest, latitude)) {
        CKRAVNTv2SubGridFile* deeper = m_lastFound->GetGrid(longitudeWest, latitude, false);
        if (deeper != nullptr)
            m_lastFound = deeper;
        return m_lastFound;
    }
    m_lastFound = nullptr;
    // The first child that contains the point wins, so the order in which children were added
    // decides on shared edges. The recursion passes false to search afresh at each level; a null
    // result from it means the child itself is the deepest.
    for (CKRAVNTv2SubGridFile* child : m_children) {
        if (!child->IsInGrid(longitudeWest, latitude))
            continue;
        m_lastFound = child;
        CKRAVNTv2SubGridFile* deeper = child->GetGrid(longitudeWest, latitude, false);
        if (deeper != nullptr)
            m_lastFound = deeper;
        break;
    }
    return m_lastFound;
}

int CKRAVNTv2SubGridFile::LocalToTrf(double longitude, double latitude, double& outLongitude, double& outLatitude,
                                     double* longitudeShift, double* latitudeShift) {
    if (m_rows <= 0 || m_columns <= 0)
        return 0;
    // From degrees east to seconds west: longitude -100.05 becomes x = 360180. With the east edge
    // at 360000 and a step of 300, X is 0.6, which is column 0 and 0.6 of the way to column 1.
    const double x = -3600.0 * longitude, y = 3600.0 * latitude;
    const double X = (x - EastLongitude()) / LongitudeIncrement();
    const double Y = (y - SouthLatitude()) / LatitudeIncrement();
    if (!std::isfinite(X) || !std::isfinite(Y))
        return 0;
    // An inverse estimate may stray just beyond the sub-grid: it uses the edge cell, extended.
    const int j = static_cast<int>(std::fmin(std::fmax(std::trunc(X), 0.0), m_columns - 1.0));
    const int i = static_cast<int>(std::fmin(std::fmax(std::trunc(Y), 0.0), m_rows - 1.0));
    // Taken after the clamp, so a point beyond the east or south edge gets a negative fraction: X
    // = -0.2 gives weights 1.2 and -0.2, a linear extension of the edge cell.
    const double dc = X - j, dr = Y - i;
    // On the last column or row the neighbour is the node itself. Its two weights still add up to
    // 1, so the edge value comes out and no read passes the end of the row.
    const int jb = j + 1 == m_columns ? j : j + 1;
    const int ic = i + 1 == m_rows ? i : i + 1;
    // Both row pointers are used together below, so the first must remain valid while the second
    // row is fetched.
    const float* south = m_nodes.Row(i);
    const float* north = m_nodes.Row(ic);
    if (south == nullptr || north == nullptr)
        return 0;
    // Nodes A = (i, j), B = (i, jb), C = (ic, j), D = (ic, jb); k = 0 latitude, 1 longitude shift.
    auto blend = [&](int k) {
        // The four weights add up to 1. With dc = 0.6 and dr = 0.25 they are A 0.3, B 0.45, C 0.1
        // and D 0.15.
        return south[2 * j + k] * (1.0 - dr) * (1.0 - dc) + south[2 * jb + k] * (1.0 - dr) * dc +
               north[2 * j + k] * dr * (1.0 - dc) + north[2 * jb + k] * dr * dc;
    };
    const double sLat = blend(0) / 3600.0;
    // The file's longitude shift is positive west, so it changes sign: 1.8 seconds becomes -0.0005
    // degrees. The outputs are written after the last possible failure.
    const double sLon = -blend(1) / 3600.0;
    outLongitude = longitude + sLon;
    outLatitude = latitude + sLat;
    if (longitudeShift != nullptr)
        *longitudeShift = sLon;
    if (latitudeShift != nullptr)
        *latitudeShift = sLat;
    return 1;
}

int CKRAVNTv2SubGridFile::TrfToLocal(double longitude, double latitude, double& outLongitude, double& outLatitude) {
    // The outputs start as the input, so a failed inverse hands the position back unshifted along
    // with its 0.
    outLongitude = longitude;
    outLatitude = latitude;
    double estimateLongitude = longitude, estimateLatitude = latitude;
    for (int step = 0; step < 3; ++step) {
        double ignoredLongitude, ignoredLatitude, sLon, sLat;
        if (!LocalToTrf(estimateLongitude, estimateLatitude, ignoredLongitude, ignoredLatitude, &sLon, &sLat))
            return 0;
        // The shift is taken at the estimate but subtracted from the original target, not from the
        // previous estimate; otherwise the shifts would add up from step to step.
        estimateLongitude = longitude - sLon;
        estimateLatitude = latitude - sLat;
    }
    // Three steps settle any smooth grid; an estimate that still misses its target is no answer.
    double backLongitude, backLatitude;
    if (!LocalToTrf(estimateLongitude, estimateLatitude, backLongitude, backLatitude) ||
        std::fabs(backLongitude - longitude) > kInverseCheck || std::fabs(backLatitude - latitude) > kInverseCheck)
        return 0;
    outLongitude = estimateLongitude;
    outLatitude = estimateLatitude;
    return 1;
}

CKRAVNTv2GridFile::~CKRAVNTv2GridFile() {
    ClearList();
}

void CKRAVNTv2GridFile::ClearList() {
    // The list owns the sub-grids, while the tree links and the remembered sub-grid merely point
    // into it. Those must be emptied too, or a later lookup would follow freed memory.
    for (CKRAVNTv2SubGridFile* grid : m_list)
        delete grid;
    m_list.clear();
    m_children.clear();
    m_lastFound = nullptr;
}

int CKRAVNTv2GridFile::Open() {
    if (m_path.empty() || !m_reader.Open(m_path))
        return 0;
    m_file = &m_reader;
    return 1;
}

int CKRAVNTv2GridFile::ReadHeader() {
    // The main header goes to its own buffer and not to the inherited m_header, so the inherited
    // header getters do not describe the file.
    if (!m_reader.ReadAt(0, m_mainHeader.bytes, kHeaderBytes))
        return 0;
    return std::memcmp(m_mainHeader.bytes, "NUM_OREC", 8) == 0 ? 1 : 0;
}

int CKRAVNTv2GridFile::ReadFooter() {
    // The sub-grid count is in record 2 of the main header, so ReadHeader has to come first. A
    // file of 1760 bytes has room for at most 9 further headers.
    const std::int32_t count = krav::LittleInt32(m_mainHeader.bytes + 2 * kRecordBytes + 8);
    // More sub-grids than the file has room for headers is a damaged count.
    if (count <= 0 || count > (m_reader.Length() - kHeaderBytes) / kHeaderBytes)
        return 0;
    if (!m_reader.ReadAt(m_reader.Length() - kRecordBytes, m_endRecord, kRecordBytes))
        return 0;
    const std::string end(reinterpret_cast<const char*>(m_endRecord), kRecordBytes);
    return end.find("END") != std::string::npos ? 1 : 0;
}

int CKRAVNTv2GridFile::FillList() {
    const std::int32_t count = krav::LittleInt32(m_mainHeader.bytes + 2 * kRecordBytes + 8);
    std::int64_t offset = kHeaderBytes;
    for (std::int32_t k = 0; k < count; ++k) {
        auto* grid = new CKRAVNTv2SubGridFile(m_path);
        // A sub-grid that fails here is not yet in the list and must be deleted on the spot; those
        // already listed are freed by Initialize.
        if (!grid->ReadSubHeader(&m_reader, offset, m_limits)) {
            delete grid;
            return 0;
        }
        m_list.push_back(grid);
        // Sub-grids lie end to end, each a header and its nodes. One with 169 nodes takes 2704 +
        // 176 = 2880 bytes, so after a first one at 176 the next begins at 3056.
        offset += static_cast<std::int64_t>(kRecordBytes) * grid->GetCount() + kHeaderBytes;
    }
    return static_cast<std::int32_t>(m_list.size()) == count ? 1 : 0;
}

int CKRAVNTv2GridFile::FillTree() {
    // Runs once the list is complete, so a parent may come after its child in the file. An unknown
    // parent name fails the whole file.
    for (CKRAVNTv2SubGridFile* grid : m_list) {
        const std::string parent = grid->GetParentName();
        if (parent == "NONE") {
            // Top-level sub-grids become children of the file object itself, which is where its
            // lookups start.
            AddChild(grid);
            continue;
        }
        CKRAVNTv2SubGridFile* owner = GetGridByName(parent);
        // A sub-grid that names itself would make the search descend forever.
        if (owner == nullptr || owner == grid)
            return 0;
        owner->AddChild(grid);
    }
    return 1;
}

int CKRAVNTv2GridFile::Initialize() {
    ClearList();
    std::memset(m_mainHeader.bytes, 0, sizeof m_mainHeader.bytes);
    std::memset(m_endRecord, 0, sizeof m_endRecord);
    // The order matters: each stage relies on what the one before it read, and the chain stops at
    // the first failure. Clearing beforehand lets the object be initialized again.
    if (Open() && ReadHeader() && ReadFooter() && FillList() && FillTree())
        return 1;
    ClearList();
    return 0;
}

double CKRAVNTv2GridFile::TargetSemiMajorAxis() const {
    return krav::LittleDouble(m_mainHeader.bytes + 9 * kRecordBytes + 8);
}

double CKRAVNTv2GridFile::TargetSemiMinorAxis() const {
    return krav::LittleDouble(m_mainHeader.bytes + 10 * kRecordBytes + 8);
}

CKRAVNTv2SubGridFile* CKRAVNTv2GridFile::GetGridByName(const std::string& name) const {
    // Names are compared after being cut at the first blank; when two sub-grids share a name, the
    // first in file order is the one found.
    for (CKRAVNTv2SubGridFile* grid : m_list)
        if (grid->GetName() == name)
            return grid;
    return nullptr;
}

int CKRAVNTv2GridFile::LocalToTrf(double longitude, double latitude, double& outLongitude, double& outLatitude) {
    // No children means that the file was not initialized or failed to open.
    if (m_children.empty())
        return 0;
    CKRAVNTv2SubGridFile* grid = GetGrid(-3600.0 * longitude, 3600.0 * latitude, true);
    return grid != nullptr ? grid->LocalToTrf(longitude, latitude, outLongitude, outLatitude) : 0;
}

int CKRAVNTv2GridFile::TrfToLocal(double longitude, double latitude, double& outLongitude, double& outLatitude) {
    outLongitude = longitude;
    outLatitude = latitude;
    if (m_children.empty())
        return 0;
    double estimateLongitude = longitude, estimateLatitude = latitude;
    // Each pass tests the estimate before refining it, so the accepted value is the very one that
    // was checked. The first test comes after three refinements and the last after nine.
    for (int step = 0; step < kInverseSteps; ++step) {
        CKRAVNTv2SubGridFile* grid = GetGrid(-3600.0 * estimateLongitude, 3600.0 * estimateLatitude, true);
        double forwardLongitude, forwardLatitude, sLon, sLat;
        if (grid == nullptr ||
            !grid->LocalToTrf(estimateLongitude, estimateLatitude, forwardLongitude, forwardLatitude, &sLon, &sLat))
            return 0;
        // Three steps settle a smooth grid; more are taken only when an estimate crossed into
        // another sub-grid and has to settle there.
        if (step >= 3 && std::fabs(forwardLongitude - longitude) <= kInverseCheck &&
            std::fabs(forwardLatitude - latitude) <= kInverseCheck) {
            outLongitude = estimateLongitude;
            outLatitude = estimateLatitude;
            return 1;
        }
        estimateLongitude = longitude - sLon;
        estimateLatitude = latitude - sLat;
    }
    return 0;
}

NTv2DatumShift::NTv2DatumShift(const std::wstring& fileName)
    : m_fileName(fileName),
      m_gridFile(krav::IsPlainGridFileName(fileName) ? krav::NTv2DataFolder() + fileName : std::wstring()) {}

int NTv2DatumShift::Initialize() {
    // The constructor gave such a name an empty path, which would fail to open anyway; testing it
    // here adds the entry in the error log.
    if (!krav::IsPlainGridFileName(m_fileName)) {
        ReportGridError(GRID_BAD_PARAMETERS, "NTv2DatumShift::Initialize", krav::ToAnsi(m_fileName).c_str());
        return 0;
    }
    if (!m_gridFile.Initialize())
        return 0;
    const double a = m_gridFile.TargetSemiMajorAxis(), b = m_gridFile.TargetSemiMinorAxis();
    // The strict a > b also refuses a sphere, for which the division below would be by zero. NaN
    // axes fail these comparisons too.
    if (!(a > 0.0) || !(b > 0.0) || !(a > b) || !std::isfinite(a))
        return 0;
    // The datum takes the inverse flattening, a / (a - b): axes 6378137 and 6356752.3141 give
    // about 298.257.
    return m_target.SetDatum(L"NTv2_Target", a, a / (a - b), 0, 0, 0, 0, 0, 0, 0) ? 1 : 0;
}

namespace {
// Radians through a file-level operation in degrees; the height passes unchanged.
int InDegrees(CKRAVNTv2GridFile& file, int (CKRAVNTv2GridFile::*operation)(double, double, double&, double&),
              double longitude, double latitude, double height, double& outLongitude, double& outLatitude,
              double& outHeight) {
    double lon, lat;
    // Results go to locals first because the inverse writes its outputs even when it fails; the
    // caller's variables change only on success.
    if (!(file.*operation)(longitude * 180.0 / kPi, latitude * 180.0 / kPi, lon, lat))
        return 0;
    outLongitude = lon * kPi / 180.0;
    outLatitude = lat * kPi / 180.0;
    outHeight = height;
    return 1;
}
} // namespace

int NTv2DatumShift::LocalToTrf(double longitude, double latitude, double height, double& outLongitude,
                               double& outLatitude, double& outHeight) {
    // The member pointer names the file-level operation, which picks a sub-grid for the point, and
    // not the sub-grid function of the same name that it hides.
    return InDegrees(m_gridFile, &CKRAVNTv2GridFile::LocalToTrf, longitude, latitude, height, outLongitude, outLatitude,
                     outHeight);
}

int NTv2DatumShift::TrfToLocal(double longitude, double latitude, double height, double& outLongitude,
                               double& outLatitude, double& outHeight) {
    return InDegrees(m_gridFile, &CKRAVNTv2GridFile::TrfToLocal, longitude, latitude, height, outLongitude, outLatitude,
                     outHeight);
}
