/*
 * Keeps at most one open pair and one current feature, and turns calls with part numbers and
 * coordinate arrays into OGR geometry and back. Writing goes NewFeature, then SetGeometry and
 * SetField, then WriteFeature; reading goes ReadFeature, then the getters, which look at the same
 * current feature. OpenPair also settles the charset through which field names and values pass, so
 * it precedes them all. PartGeometry gives the part numbering that GetPartCount, GetPointCount and
 * GetPoint share.
 */
#include "app/storage/mif/mif_accessor.h"

#include <ogr_geometry.h>
#include <ogr_spatialref.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "platform/text/code_page.h"

namespace {

// Finds the geometry behind a part number, or null when there is none. Callers rely on the null to
// detect the end of the parts. The result still belongs to the given geometry.
const OGRGeometry* PartGeometry(const OGRGeometry* geometry, int part, int objectClass) {
    if (geometry == nullptr || part < 0)
        return nullptr;
    // Flattening drops the Z and M variants, so a 3D line string matches the same branch as a 2D
    // one.
    const OGRwkbGeometryType type = wkbFlatten(geometry->getGeometryType());
    switch (objectClass) {
    case kMifPolyline:
        if (type == wkbLineString)
            return part == 0 ? geometry : nullptr;
        if (type == wkbMultiLineString && part < geometry->toMultiLineString()->getNumGeometries())
            return geometry->toMultiLineString()->getGeometryRef(part);
        return nullptr;
    case kMifRegion:
    case kMifRectangle:
    case kMifEllipse: {
        // Rings in order over every polygon.
        auto ringOf = [&](const OGRPolygon* polygon, int& left) -> const OGRGeometry* {
            // A polygon without an exterior ring counts as no rings and is passed over.
            const int rings = polygon->getExteriorRing() != nullptr ? 1 + polygon->getNumInteriorRings() : 0;
            if (left < rings)
                return left == 0 ? polygon->getExteriorRing() : polygon->getInteriorRing(left - 1);
            // What is left carries over to the next polygon. With polygons of 3 and 2 rings, part
            // 4 leaves 1 after the first, which is interior ring 0 of the second.
            left -= rings;
            return nullptr;
        };
        int left = part;
        if (type == wkbPolygon)
            return ringOf(geometry->toPolygon(), left);
        if (type == wkbMultiPolygon)
            for (const OGRPolygon* polygon : *geometry->toMultiPolygon())
                if (const OGRGeometry* ring = ringOf(polygon, left))
                    return ring;
        return nullptr;
    }
    default:
        // Other classes are one part as a whole: a multipoint is part 0 with many points, not many
        // parts.
        return part == 0 ? geometry : nullptr;
    }
}

} // namespace

// Closes the current pair first, so even a failed open leaves the old one closed. On failure the
// new pair is dropped too, IsOpen answers false and the pair's own non-zero code is returned.
int MifAccessor::OpenPair(const std::wstring& path, const char* access) {
    Close();
    pair_ = std::make_unique<MifPair>();
    const int result = pair_->Open(text::WideToAnsi(path).c_str(), access);
    if (result != 0) {
        pair_.reset();
        return result;
    }
    // The mode the pair reports decides, not the access text that was asked for.
    if (pair_->GetAccessMode() == MifPair::kWrite) {
        // A new pair names the bytes it gets: the ANSI code page's.
        pair_->SetCharset(MifCharset::NameOf(text::AnsiCodePage()));
        charset_ = MifCharset::OfNewPairs();
    } else {
        const std::string& declared = pair_->GetCharset();
        // Neutral here also covers a charset name that is unknown or has no usable code page. Only
        // then is the .mid file scanned for UTF-8, which reads it through to its end or to the
        // first invalid bytes.
        const bool neutral = MifCharset::CodePageOf(declared) == 0;
        charset_ = MifCharset(declared, neutral && MifCharset::IsUtf8File(pair_->GetMidPath().c_str()));
    }
    return 0;
}

int MifAccessor::Create(const std::wstring& path) {
    return OpenPair(path, "wb");
}

int MifAccessor::OpenAppend(const std::wstring& path) {
    return OpenPair(path, "a+b");
}

// The feature goes first, as it was built on the pair's layer definition. The pair is closed even
// when the flush failed, so false reports unflushed data and not a pair still open. Without a pair
// there is nothing to do and the answer is true.
bool MifAccessor::Close(bool sync) {
    feature_.reset();
    if (pair_ == nullptr)
        return true;
    const bool flushed = !sync || pair_->Flush(true);
    pair_->Close();
    pair_.reset();
    return flushed;
}

int MifAccessor::AddField(const std::wstring& name, int columnType, int width, int decimals) {
    if (pair_ == nullptr)
        return -1;
    if (pair_->AddFieldNative(charset_.Encode(name).c_str(), columnType, width, decimals) != 0)
        return -1;
    // Columns are appended, so the new one has the last index.
    return pair_->GetLayerDefn()->GetFieldCount() - 1;
}

// Accepts the classes from kMifNone to kMifMultiPoint and one value more, which stands for the
// head of a collection. The previous current feature is dropped even when the call fails.
int MifAccessor::NewFeature(int objectClass, int collectionParts) {
    feature_.reset();
    if (pair_ == nullptr || objectClass < kMifNone || objectClass > kMifMultiPoint + 1)
        return -1;
    // Has to come before the feature is made, because the feature is built from the layer
    // definition and its columns.
    if (pair_->GetLayerDefn() == nullptr || pair_->GetLayerDefn()->GetFieldCount() == 0)
        if (AddField(L"NDX", kMifColumnInteger, 10, 0) < 0)
            return -1;
    // The extra value is not an object class of its own: the feature becomes a multipoint with the
    // collection flag set.
    const bool collectionHead = objectClass == kMifMultiPoint + 1;
    feature_ = std::make_unique<MifFeature>(collectionHead ? kMifMultiPoint : static_cast<MifObjectClass>(objectClass),
                                            pair_->GetLayerDefn());
    feature_->SetCollectionParts(collectionParts);
    if (collectionHead)
        feature_->SetCollection(true);
    if (objectClass == kMifText)
        feature_->SetText("Default Text");
    return 0;
}

// Parts have to arrive in order: part 0 replaces the geometry, later parts extend it. Null arrays
// are accepted only with n = 0.
void MifAccessor::SetGeometry(int part, int n, const double* x, const double* y) {
    if (feature_ == nullptr || n < 0 || (n > 0 && (x == nullptr || y == nullptr)))
        return;
    OGRFeature& ogr = feature_->Ogr();
    switch (feature_->GetObjectClass()) {
    case kMifPoint:
    case kMifFontPoint:
    case kMifCustomPoint:
    case kMifText:
        // These classes hold one position, so only the first coordinate is used; with n = 0 the
        // geometry stays as it was.
        if (n > 0)
            ogr.SetGeometryDirectly(new OGRPoint(x[0], y[0]));
        break;
    case kMifMultiPoint: {
        auto* points = new OGRMultiPoint();
        for (int i = 0; i < n; ++i)
            points->addGeometryDirectly(new OGRPoint(x[i], y[i]));
        ogr.SetGeometryDirectly(points);
        break;
    }
    case kMifPolyline: {
        auto* line = new OGRLineString();
        line->setPoints(n, x, y);
        OGRGeometry* existing = ogr.GetGeometryRef();
        // A single part stays a plain line string; the multi line string is made only when part 1
        // arrives.
        if (part == 0 || existing == nullptr) {
            ogr.SetGeometryDirectly(line);
        } else if (part == 1 && wkbFlatten(existing->getGeometryType()) == wkbLineString) {
            auto* lines = new OGRMultiLineString();
            // addGeometry copies the first line, which the feature still owns and frees when
            // SetGeometryDirectly replaces it. The new line is handed over without a copy.
            lines->addGeometry(existing);
            lines->addGeometryDirectly(line);
            ogr.SetGeometryDirectly(lines);
        } else if (wkbFlatten(existing->getGeometryType()) == wkbMultiLineString) {
            existing->toMultiLineString()->addGeometryDirectly(line);
        } else {
            // No geometry took the line over, so it is freed here.
            delete line;
        }
        break;
    }
    case kMifRegion: {
        auto* ring = new OGRLinearRing();
        ring->setPoints(n, x, y);
        OGRGeometry* existing = ogr.GetGeometryRef();
        // A region is a multipolygon even with one ring. Part 0 starts a polygon, and each later
        // part joins the last polygon, so parts 0, 1 and 2 become one exterior ring and two
        // interior ones.
        if (part == 0 || existing == nullptr || wkbFlatten(existing->getGeometryType()) != wkbMultiPolygon ||
            existing->toMultiPolygon()->getNumGeometries() == 0) {
            auto* polygon = new OGRPolygon();
            polygon->addRingDirectly(ring);
            auto* polygons = new OGRMultiPolygon();
            polygons->addGeometryDirectly(polygon);
            ogr.SetGeometryDirectly(polygons);
        } else {
            OGRMultiPolygon* polygons = existing->toMultiPolygon();
            polygons->getGeometryRef(polygons->getNumGeometries() - 1)->addRingDirectly(ring);
        }
        break;
    }
    default:
        break;
    }
}

void MifAccessor::SetField(int column, const std::wstring& value) {
    if (feature_ == nullptr || column < 0 || column >= feature_->Ogr().GetFieldCount() || value.empty())
        return;
    // The value is passed as text whatever the column's type; OGR converts it to that type.
    feature_->Ogr().SetField(column, charset_.Encode(value).c_str());
}

// The offset is set only on success. The feature stays current afterwards, until it is dropped,
// replaced or the pair is closed.
int MifAccessor::WriteFeature(int64_t& recordOffset) {
    if (pair_ == nullptr || feature_ == nullptr)
        return -1;
    if (pair_->SetFeature(feature_.get(), -1) < 0)
        return -1;
    recordOffset = feature_->GetRecordOffset();
    return 0;
}

int MifAccessor::ReadFeature(int id, int64_t& recordOffset) {
    feature_.reset();
    if (pair_ == nullptr)
        return -1;
    MifFeature* read = pair_->GetFeatureRef(id);
    if (read == nullptr)
        return -1;
    recordOffset = read->GetRecordOffset();
    // Ownership moves from the pair to this object, so the getters and a later WriteFeature work
    // on the feature that was read.
    feature_ = pair_->TakeFeature();
    // Turns the count that was read into a flag and a count of at least 0: 3 gives true and 3, -1
    // gives false and 0.
    feature_->SetCollection(feature_->GetCollectionParts() > 0);
    feature_->SetCollectionParts(std::max(feature_->GetCollectionParts(), 0));
    return 0;
}

int MifAccessor::GetObjectClass() const {
    return feature_ != nullptr ? feature_->GetObjectClass() : -1;
}

int MifAccessor::GetPartCount() const {
    if (feature_ == nullptr)
        return 0;
    const OGRGeometry* geometry = feature_->Ogr().GetGeometryRef();
    const int objectClass = feature_->GetObjectClass();
    if (objectClass == kMifNone || geometry == nullptr)
        return 0;
    int parts = 0;
    // Probes part numbers until one is missing, so the count agrees with what GetPointCount and
    // GetPoint accept.
    while (PartGeometry(geometry, parts, objectClass) != nullptr)
        ++parts;
    return parts;
}

int MifAccessor::GetPointCount(int part) const {
    if (feature_ == nullptr)
        return 0;
    const OGRGeometry* geometry = PartGeometry(feature_->Ogr().GetGeometryRef(), part, feature_->GetObjectClass());
    if (geometry == nullptr)
        return 0;
    const OGRwkbGeometryType type = wkbFlatten(geometry->getGeometryType());
    if (type == wkbPoint)
        return 1;
    if (type == wkbMultiPoint)
        return geometry->toMultiPoint()->getNumGeometries();
    if (type == wkbLineString || type == wkbLinearRing)
        return geometry->toSimpleCurve()->getNumPoints();
    // Reached when a polygon is handed over whole as part 0; only its exterior ring is counted, as
    // in GetPoint.
    if (type == wkbPolygon && geometry->toPolygon()->getExteriorRing() != nullptr)
        return geometry->toPolygon()->getExteriorRing()->getNumPoints();
    return 0;
}

// On false x and y are left untouched. An index equal to the point count is already out of range.
bool MifAccessor::GetPoint(int part, int index, double& x, double& y) const {
    if (feature_ == nullptr || index < 0)
        return false;
    const OGRGeometry* geometry = PartGeometry(feature_->Ogr().GetGeometryRef(), part, feature_->GetObjectClass());
    if (geometry == nullptr)
        return false;
    const OGRwkbGeometryType type = wkbFlatten(geometry->getGeometryType());
    if (type == wkbPoint && index == 0) {
        x = geometry->toPoint()->getX();
        y = geometry->toPoint()->getY();
        return true;
    }
    if (type == wkbMultiPoint && index < geometry->toMultiPoint()->getNumGeometries()) {
        x = geometry->toMultiPoint()->getGeometryRef(index)->getX();
        y = geometry->toMultiPoint()->getGeometryRef(index)->getY();
        return true;
    }
    // Stays null for a geometry that is neither a line, a ring nor a polygon, and the check below
    // then answers false.
    const OGRSimpleCurve* curve = nullptr;
    if (type == wkbLineString || type == wkbLinearRing)
        curve = geometry->toSimpleCurve();
    else if (type == wkbPolygon)
        curve = geometry->toPolygon()->getExteriorRing();
    if (curve == nullptr || index >= curve->getNumPoints())
        return false;
    x = curve->getX(index);
    y = curve->getY(index);
    return true;
}

int MifAccessor::GetFieldCount() const {
    if (pair_ == nullptr || pair_->GetLayerDefn() == nullptr)
        return 0;
    return pair_->GetLayerDefn()->GetFieldCount();
}

std::wstring MifAccessor::GetFieldName(int column) const {
    if (column < 0 || column >= GetFieldCount())
        return std::wstring();
    return charset_.Decode(pair_->GetLayerDefn()->GetFieldDefn(column)->GetNameRef());
}

int MifAccessor::GetColumnType(int column) const {
    return pair_ != nullptr ? pair_->GetColumnType(column) : 0;
}

int MifAccessor::GetFieldWidth(int column) const {
    if (column < 0 || column >= GetFieldCount())
        return 0;
    // Integer columns report 10 whatever width their definition holds.
    if (pair_->GetLayerDefn()->GetFieldDefn(column)->GetType() == OFTInteger)
        return 10;
    return pair_->GetLayerDefn()->GetFieldDefn(column)->GetWidth();
}

int MifAccessor::GetFieldDecimals(int column) const {
    if (column < 0 || column >= GetFieldCount())
        return 0;
    return pair_->GetLayerDefn()->GetFieldDefn(column)->GetPrecision();
}

int MifAccessor::CountFeatures() {
    if (pair_ == nullptr)
        return 0;
    // The pair's call needs this output; the answer is not used here.
    bool homogeneous = true;
    return pair_->CountFeatures(homogeneous);
}

int MifAccessor::SetCoordSys(const std::wstring& wkt, const double extent[4]) {
    if (pair_ == nullptr)
        return -1;
    OGRSpatialReference reference;
    // Keeps x as easting or longitude and y as northing or latitude, whatever axis order the WKT
    // declares.
    reference.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    const std::string ansi = text::WideToAnsi(wkt);
    const OGRErr error = reference.importFromWkt(ansi.c_str());
    if (error != OGRERR_NONE)
        return error;
    pair_->SetCoordSysFromSpatialRef(reference);
    // The text exists only once the system has been set, so the choice of bounds comes after it.
    const char* coordSys = pair_->GetCoordSysText();
    if (coordSys != nullptr && std::strstr(coordSys, "NonEarth") != nullptr) {
        pair_->SetBounds(-100000000, -100000000, 100000000, 100000000);
    } else {
        bool finite = true;
        // The difference is 0 for DBL_MAX of either sign, negative for infinity, and compares
        // false for NaN, while 250000 leaves nearly DBL_MAX. One such value among the four and no
        // bounds are set.
        for (int i = 0; i < 4; ++i)
            finite = finite && DBL_MAX - std::fabs(extent[i]) > 1e-16;
        if (finite)
            pair_->SetBounds(extent[0], extent[1], extent[2], extent[3]);
    }
    return 0;
}

std::wstring MifAccessor::GetWkt() {
    if (pair_ == nullptr)
        return std::wstring();
    OGRSpatialReference* reference = pair_->GetSpatialRefForWkt();
    if (reference == nullptr)
        return std::wstring();
    char* wkt = nullptr;
    std::wstring result;
    // Without axes and authorities: GDAL's axes of a geographic system (latitude first) would
    // make our coordinate library read another system than the one the layer holds.
    const char* const options[] = {"FORMAT=WKT1_SIMPLE", nullptr};
    if (reference->exportToWkt(&wkt, options) == OGRERR_NONE && wkt != nullptr)
        result = text::AnsiToWide(wkt);
    // The text was allocated by GDAL and is freed here on success and failure alike; CPLFree
    // accepts null.
    CPLFree(wkt);
    return result;
}

std::wstring MifAccessor::GetDelimiter() const {
    if (pair_ == nullptr || pair_->GetDelimiter().empty())
        return L",";
    return text::AnsiToWide(pair_->GetDelimiter());
}
