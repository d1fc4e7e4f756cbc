/*
 * Presents one layer of a drawing as an indexed list of features, each pairing a geometry entity
 * with an optional INSERT whose ATTRIBs hold the field values by position. TakeEntity builds the
 * list from entities that already exist, and an INSERT that matches no feature waits in pending_
 * for the next one. AddPoint and AddLine create entities, and AddFeature gives them their INSERT
 * and passes both to the model. The entry points take the model's recursive drawing lock, and
 * helpers such as AddFeature and TakeAttributeInsert rely on it being held.
 */
#include "app/storage/dxf/dxf_storage.h"

#include "app/storage/dxf/dxf_block_entity.h"
#include "app/storage/dxf/dxf_insert_entity.h"
#include "app/storage/dxf/dxf_line.h"
#include "app/storage/dxf/dxf_polyline_entity.h"
#include "app/storage/dxf/dxf_record.h"
#include "platform/text/code_page.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <cwchar>

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Shifts the texts right of the feature's point, and the first one also above it, in drawing
// units.
constexpr double kAttributeOffset = 0.004;
// Given to new texts until SetAttributeHeight replaces it.
constexpr double kInitialTextHeight = 0.004;

// This helper and the next two each set one member of the value, so the one chosen must fit the
// type of the group it is stored under.
DxfValue Double(double d) {
    DxfValue value;
    value.d = d;
    return value;
}

DxfValue Int16(std::int16_t i) {
    DxfValue value;
    value.i16 = i;
    return value;
}

// Borrows the pointer: the text must stay alive as long as the value is in use.
DxfValue String(const char* s) {
    DxfValue value;
    value.string = s;
    return value;
}

// The tolerance is absolute and applies to each axis by itself. Height counts too: a ring that
// ends 1 above its start is open.
bool IsClosed(const DxfVector3& first, const DxfVector3& last) {
    return std::fabs(first.x - last.x) < 1e-9 && std::fabs(first.y - last.y) < 1e-9 &&
           std::fabs(first.z - last.z) < 1e-9;
}

bool IsClosedLine(Line& line) {
    Line::Guard guard(line);
    const int count = line.GetPointCount();
    // Two equal points enclose nothing, so a closed line needs at least three.
    if (count < 3)
        return false;
    MapPoint first, last;
    line.GetPoint(0, first);
    line.GetPoint(count - 1, last);
    return IsClosed({first.x, first.y, first.z}, {last.x, last.y, last.z});
}

// Group 1 of an entity as text, or null when it has none.
const char* TextRecord(DxfEntity* entity, int groupCode) {
    DxfValue value;
    // A null entity, a missing group and a null text all give null, so callers can pass an
    // attribute without testing it first.
    if (entity == nullptr || !entity->GetRecord(groupCode, value) || value.string == nullptr)
        return nullptr;
    return value.string;
}

// Whether the INSERT stands at the entity's first point.
bool StandsAt(const DxfInsertEntity* insert, DxfEntity* entity) {
    DxfArray<DxfVector3> points;
    DxfArray<std::int32_t> indices;
    DxfVector3 extrusion;
    double thickness = 0;
    entity->ExtractGeometry(points, indices, extrusion, thickness);
    // An entity without points matches no INSERT.
    return points.Count() > 0 && IsClosed(points.Get(0), insert->insertionPoint);
}

} // namespace

bool DxfIsStorableName(const std::wstring& name) {
    // A control character could not travel through the attribute schema (XML) and back.
    return !name.empty() && std::none_of(name.begin(), name.end(), [](wchar_t c) { return c < 32 || c == 127; });
}

// On failure the result is empty, not stale, so callers that ignore the return value store an
// empty text.
bool DxfToAnsi(const std::wstring& wide, std::string& ansi) {
    ansi.clear();
    if (wide.empty())
        return false;
    ansi = text::WideToAnsi(wide);
    return !ansi.empty();
}

// Null and empty input both give false and an empty result; ReadAttributes relies on this for
// attributes without text.
bool DxfToWide(const char* ansi, std::wstring& wide) {
    wide.clear();
    if (ansi == nullptr || *ansi == '\0')
        return false;
    wide = text::AnsiToWide(ansi);
    return true;
}

// For "jobs.2016/site.v2.dxf" and layer "A/B" the result is "jobs.2016/site_A_B.ext": the search
// for the dot starts after the last slash, and the slash in the layer name becomes an underscore.
// A file name without a dot is kept whole.
std::wstring DxfLayerFileName(const std::wstring& jobPath, const std::wstring& layerName) {
    // The first '.' of the file name, never of a folder: a folder "jobs.2016" must not cut the path.
    const size_t slash = jobPath.find_last_of(L"\\/");
    const size_t nameStart = slash == std::wstring::npos ? 0 : slash + 1;
    const size_t dot = jobPath.find(L'.', nameStart);
    std::wstring name = layerName;
    // The layer name comes from the drawing: it must not leave the job's folder or name a device.
    for (wchar_t& c : name)
        if (c < 32 || c == 127 || std::wcschr(L"\\/:*?\"<>|", c) != nullptr)
            c = L'_';
    return jobPath.substr(0, dot) + L"_" + name + L".ext";
}

DxfStorage::DxfStorage(const std::string& ansiLayerName, Dxf::Model& model)
    : ansiName_(ansiLayerName), blockName_(ansiLayerName + "_ATTR"), model_(model) {
    // layerName_ must be set first, because the file name is built from it.
    DxfToWide(ansiName_.c_str(), layerName_);
    fileName_ = DxfLayerFileName(model_.GetFilePath(), layerName_);
    ResetExtent();
}

// The box is stored as min x, min y, max x, max y. Starting it inside out lets the first point
// replace all four bounds.
void DxfStorage::ResetExtent() {
    extent_[0] = extent_[1] = DBL_MAX;
    extent_[2] = extent_[3] = -DBL_MAX;
}

void DxfStorage::ExtendExtent(double minX, double minY, double maxX, double maxY) {
    if (minX <= extent_[0])
        extent_[0] = minX;
    if (minY <= extent_[1])
        extent_[1] = minY;
    if (maxX >= extent_[2])
        extent_[2] = maxX;
    if (maxY >= extent_[3])
        extent_[3] = maxY;
}

// Empties the feature and field lists of this object; no entity is removed from the model here.
int DxfStorage::Create(int, int) {
    Lock lock(model_.DrawingLock());
    features_.clear();
    fieldNames_.clear();
    pending_ = nullptr;
    ResetExtent();
    return 1;
}

// Saves the whole drawing, not just this layer.
int DxfStorage::Commit() {
    Lock lock(model_.DrawingLock());
    return model_.SaveDrawing();
}

// The index is not checked: it must lie from 0 to GetFeatureCount() - 1. The same holds for the
// other methods that take a feature.
int DxfStorage::GetFeatureKind(int feature) {
    Lock lock(model_.DrawingLock());
    return features_[static_cast<size_t>(feature)].kind;
}

void DxfStorage::GetExtent(double extent[4]) {
    Lock lock(model_.DrawingLock());
    std::copy_n(extent_, 4, extent);
}

int DxfStorage::GetFeatureCount() {
    Lock lock(model_.DrawingLock());
    return static_cast<int>(features_.size());
}

int DxfStorage::GetFieldCount() {
    Lock lock(model_.DrawingLock());
    return static_cast<int>(fieldNames_.size());
}

wchar_t* DxfStorage::GetFieldName(int field, wchar_t* buffer, int length) {
    Lock lock(model_.DrawingLock());
    if (buffer == nullptr || length <= 0)
        return buffer;
    const std::wstring& name = fieldNames_[static_cast<size_t>(field)];
    // Leaves room for the terminator: "HEIGHT" with length 4 comes back as "HEI".
    const size_t count = std::min(name.size(), static_cast<size_t>(length - 1));
    std::wmemcpy(buffer, name.data(), count);
    buffer[count] = L'\0';
    return buffer;
}

// The last two arguments are ignored. A return of 0 means that the field was refused and the list
// is unchanged.
int DxfStorage::AddField(int type, const wchar_t* name, int, int) {
    Lock lock(model_.DrawingLock());
    // Values travel in kAttributeSlots slots: a further field could never be read or written. Values
    // match fields by position, so fields are added only while no feature has values: a layer of
    // a drawing made elsewhere (features without an attribute INSERT) takes fields for new ones.
    const bool valued = std::any_of(features_.begin(), features_.end(),
                                    [](const Feature& feature) { return feature.attributes != nullptr; });
    if (type != kFieldText || valued || name == nullptr || !DxfIsStorableName(name) ||
        fieldNames_.size() >= static_cast<size_t>(kAttributeSlots))
        return 0;
    fieldNames_.emplace_back(name);
    return 1;
}

int DxfStorage::SetFieldNames(const std::vector<std::wstring>& names) {
    Lock lock(model_.DrawingLock());
    // Names beyond kAttributeSlots are dropped.
    fieldNames_.assign(names.begin(), names.begin() + std::min(names.size(), static_cast<size_t>(kAttributeSlots)));
    return 1;
}

std::unique_ptr<Line> DxfStorage::NewLine() {
    return std::make_unique<DxfLine>();
}

// The feature's position is the first point of its geometry, whatever its kind; 0 means that it
// has none.
int DxfStorage::GetPoint(int feature, MapPoint& point) {
    Lock lock(model_.DrawingLock());
    DxfEntity* entity = features_[static_cast<size_t>(feature)].entity;
    if (entity == nullptr)
        return 0;
    DxfArray<DxfVector3> points;
    DxfArray<std::int32_t> indices;
    DxfVector3 extrusion;
    double thickness = 0;
    entity->ExtractGeometry(points, indices, extrusion, thickness);
    if (points.Count() == 0)
        return 0;
    point = {points.Get(0).x, points.Get(0).y, points.Get(0).z};
    return 1;
}

int DxfStorage::GetLine(int feature, Line& line) {
    Lock lock(model_.DrawingLock());
    DxfEntity* entity = features_[static_cast<size_t>(feature)].entity;
    if (entity == nullptr)
        return 0;
    DxfArray<DxfVector3> points;
    DxfArray<std::int32_t> indices;
    DxfVector3 extrusion;
    double thickness = 0;
    entity->ExtractGeometry(points, indices, extrusion, thickness);
    // A polyline whose extraction gives no points still yields its raw vertices.
    if (points.Count() == 0 && entity->TypeId() == kDxfPolylineEntityType) {
        auto* polyline = static_cast<DxfPolylineEntity*>(entity);
        for (int i = 0; i < polyline->GetCoordVertexCount(); ++i)
            points.Append(polyline->GetCoordVertex(i)->location);
    }
    // Points are added behind those the line already holds, and the result counts both, so pass an
    // empty line to get the feature alone.
    Line::Guard guard(line);
    for (const DxfVector3& p : points)
        line.AddPoint({p.x, p.y, p.z});
    return line.GetPointCount() > 0 ? 1 : 0;
}

void DxfStorage::WriteAttributeValue(int field, const AttributeValue* values, DxfEntity* attribute) {
    std::string text;
    // Without values, or for a field beyond the value slots, the attribute gets an empty text
    // rather than keeping its old one.
    if (values != nullptr && field < kAttributeSlots) {
        const wchar_t* wide = values[field].text;
        // A text may fill its buffer with no terminator, so the length is capped before the string
        // is built.
        DxfToAnsi(std::wstring(wide, wcsnlen(wide, kAttributeTextLength)), text);
    }
    attribute->SetRecord(1, String(text.c_str()), model_.GetMemoryPool());
}

void DxfStorage::DefineAttributes(DxfBlockEntity& block) {
    // Peers look for the block an INSERT names among those with content: one ATTDEF per field.
    DxfMemoryPool* pool = model_.GetMemoryPool();
    for (size_t k = 0; k < fieldNames_.size(); ++k) {
        DxfEntity* definition = model_.CreateEntity("ATTDEF", ansiName_.c_str());
        if (definition == nullptr)
            return;
        std::string tag;
        DxfToAnsi(fieldNames_[k], tag);
        definition->SetRecord(10, Double(0), pool);
        // Definitions run downwards at 0, -0.006, -0.012. The first is a separate case because
        // -0.006 times zero is negative zero.
        definition->SetRecord(20, Double(k == 0 ? 0.0 : -0.006 * static_cast<double>(k)), pool);
        definition->SetRecord(30, Double(0), pool);
        definition->SetRecord(40, Double(kInitialTextHeight), pool);
        definition->SetRecord(1, String(""), pool);
        // The field name serves as both prompt (group 3) and tag (group 2).
        definition->SetRecord(3, String(tag.c_str()), pool);
        definition->SetRecord(2, String(tag.c_str()), pool);
        definition->SetRecord(70, Int16(2), pool);
        block.InsertEntity(definition, -1);
    }
}

DxfInsertEntity* DxfStorage::CreateAttributeInsert(const MapPoint& point, const AttributeValue* values) {
    DxfInsertEntity* insert = model_.CreateInsert(ansiName_.c_str(), blockName_.c_str());
    if (insert == nullptr)
        return nullptr;
    // Only an empty block gets definitions, so later INSERTs of the same block do not repeat them.
    if (DxfBlockEntity* block = insert->GetBlock(); block != nullptr && block->GetEntityCount() == 0)
        DefineAttributes(*block);
    insert->insertionPoint = {point.x, point.y, point.z};
    const int count = static_cast<int>(fieldNames_.size());
    // The slots must exist before SetAttribute fills them by index.
    insert->AllocateAttributes(count, model_.GetMemoryPool());
    DxfMemoryPool* pool = model_.GetMemoryPool();
    // For a point at y = 10 the texts stand at 10.004, 9.998, 9.992 and so on. The first step is
    // 0.006 as well, since 0.004 above and 0.002 below add up to it.
    for (int k = 0; k < count; ++k) {
        DxfEntity* attribute = model_.CreateEntity("ATTRIB", ansiName_.c_str());
        if (attribute == nullptr) {
            model_.FreeEntity(insert);
            return nullptr;
        }
        // The first value stands above and right of the point, the others follow downwards.
        const double y = k == 0 ? point.y + kAttributeOffset : point.y - (0.002 + 0.006 * (k - 1));
        attribute->SetRecord(10, Double(point.x + kAttributeOffset), pool);
        attribute->SetRecord(20, Double(y), pool);
        attribute->SetRecord(30, Double(point.z), pool);
        attribute->SetRecord(40, Double(kInitialTextHeight), pool);
        attribute->SetRecord(72, Int16(0), pool);
        attribute->SetRecord(7, String("STANDARD"), pool);
        attribute->SetRecord(70, Int16(2), pool);
        WriteAttributeValue(k, values, attribute);
        std::string tag;
        DxfToAnsi(fieldNames_[static_cast<size_t>(k)], tag);
        // TakeAttributeInsert gets the field names back from this group when it meets the INSERT
        // in an existing drawing.
        attribute->SetRecord(2, String(tag.c_str()), pool);
        insert->SetAttribute(attribute, k);
    }
    // In DXF the attributes that follow an INSERT end with a SEQEND, so an INSERT that lacks one
    // is given up.
    DxfEntity* end = model_.CreateEntity("SEQEND", ansiName_.c_str());
    if (end == nullptr) {
        model_.FreeEntity(insert);
        return nullptr;
    }
    insert->SetSeqend(end);
    return insert;
}

int DxfStorage::AddPoint(const MapPoint& point, const AttributeValue* values, const GpsData*) {
    Lock lock(model_.DrawingLock());
    DxfEntity* entity = model_.CreateEntity("POINT", ansiName_.c_str());
    if (entity == nullptr)
        return 0;
    DxfMemoryPool* pool = model_.GetMemoryPool();
    entity->SetRecord(10, Double(point.x), pool);
    entity->SetRecord(20, Double(point.y), pool);
    entity->SetRecord(30, Double(point.z), pool);
    // AddFeature frees the entity when it fails, so it must not be freed again here.
    if (!AddFeature(entity, point, values, kGeometryPoint))
        return 0;
    ExtendExtent(point.x, point.y, point.x, point.y);
    model_.RescaleAttributes();
    return 1;
}

// Takes charge of the entity: on failure it has been freed, together with any INSERT made for it.
// A layer without fields gets no INSERT.
int DxfStorage::AddFeature(DxfEntity* entity, const MapPoint& at, const AttributeValue* values, int kind) {
    DxfInsertEntity* insert = nullptr;
    if (!fieldNames_.empty()) {
        insert = CreateAttributeInsert(at, values);
        if (insert == nullptr) {
            model_.FreeEntity(entity);
            return 0;
        }
    }
    // Both go to the model in one call, and the feature is listed only after that succeeds, so the
    // list never points to freed entities.
    if (!model_.AddEntities(entity, insert)) {
        model_.FreeEntity(insert);
        model_.FreeEntity(entity);
        return 0;
    }
    features_.push_back({entity, insert, kind});
    return 1;
}

int DxfStorage::AddLine(Line& line, const AttributeValue* values) {
    Lock lock(model_.DrawingLock());
    std::vector<MapPoint> points;
    {
        // The line is locked just while its points are copied; IsClosedLine takes the guard again
        // for itself.
        Line::Guard guard(line);
        points.resize(static_cast<size_t>(line.GetPointCount()));
        for (size_t i = 0; i < points.size(); ++i)
            line.GetPoint(static_cast<int>(i), points[i]);
    }
    if (points.empty())
        return 0;
    auto* polyline = static_cast<DxfPolylineEntity*>(model_.CreateEntity("POLYLINE", ansiName_.c_str()));
    if (polyline == nullptr)
        return 0;
    polyline->flags = DxfPolylineEntity::k3DPolyline;
    const int kind = IsClosedLine(line) ? kGeometryArea : kGeometryLine;
    std::vector<DxfVertexEntity*> vertices;
    vertices.reserve(points.size());
    for (const MapPoint& p : points) {
        auto* vertex = static_cast<DxfVertexEntity*>(model_.CreateEntity("VERTEX", ansiName_.c_str()));
        if (vertex == nullptr) {
            // The vertices are not yet attached to the polyline, so each is freed on its own.
            for (DxfVertexEntity* made : vertices)
                model_.FreeEntity(made);
            model_.FreeEntity(polyline);
            return 0;
        }
        vertex->flags = 32; // a 3-D polyline vertex
        vertex->location = {p.x, p.y, p.z};
        vertices.push_back(vertex);
    }
    // From here on the failure paths free just the polyline, so the vertices must have been handed
    // over by now.
    polyline->SetCoordVertices(vertices.data(), static_cast<int>(vertices.size()), model_.GetMemoryPool());
    DxfEntity* end = model_.CreateEntity("SEQEND", ansiName_.c_str());
    if (end == nullptr) {
        model_.FreeEntity(polyline);
        return 0;
    }
    polyline->SetSeqend(end);
    if (!AddFeature(polyline, points.front(), values, kind))
        return 0;
    // Starts from the current extent. ExtendExtent can only widen the box, so bounds that
    // GetExtent leaves alone change nothing.
    double extent[4] = {extent_[0], extent_[1], extent_[2], extent_[3]};
    line.GetExtent(extent);
    ExtendExtent(extent[0], extent[1], extent[2], extent[3]);
    model_.RescaleAttributes();
    return 1;
}

int DxfStorage::DeleteFeature(int feature) {
    Lock lock(model_.DrawingLock());
    Feature& record = features_[static_cast<size_t>(feature)];
    // RemoveEntities takes the address of a DxfEntity pointer, so the INSERT goes through a local
    // of that type and is stored back afterwards.
    DxfEntity* attributes = record.attributes;
    const int result = model_.RemoveEntities(&record.entity, &attributes);
    record.attributes = static_cast<DxfInsertEntity*>(attributes);
    // Other results keep the feature in the list. After an erase, later features move down by one
    // index, while the extent is not shrunk.
    if (result == 1)
        features_.erase(features_.begin() + feature);
    return result;
}

int DxfStorage::ReadAttributes(int feature, AttributeValue* values, GpsData*) {
    Lock lock(model_.DrawingLock());
    // Every slot is emptied first, so the caller has defined texts even when 0 is returned.
    for (int k = 0; k < kAttributeSlots; ++k)
        SetAttributeText(values[k], L"");
    DxfInsertEntity* insert = features_[static_cast<size_t>(feature)].attributes;
    const int fields = static_cast<int>(fieldNames_.size());
    // Values match fields by position, so an INSERT with two attributes cannot serve three fields;
    // surplus attributes are ignored.
    if (insert == nullptr || insert->GetAttributeCount() < fields)
        return 0;
    for (int k = 0; k < fields && k < kAttributeSlots; ++k) {
        DxfEntity* attribute = insert->GetAttribute(k);
        if (attribute == nullptr)
            return 0;
        std::wstring wide;
        // An attribute without text leaves its slot empty and does not count as a failure.
        if (DxfToWide(TextRecord(attribute, 1), wide))
            SetAttributeText(values[k], wide);
    }
    return 1;
}

int DxfStorage::WriteAttributes(int feature, const AttributeValue* values) {
    Lock lock(model_.DrawingLock());
    DxfInsertEntity* insert = features_[static_cast<size_t>(feature)].attributes;
    // Refused before anything is changed when the INSERT has fewer attributes than the layer has
    // fields.
    if (insert == nullptr || insert->GetAttributeCount() < static_cast<int>(fieldNames_.size()))
        return 0;
    // A foreign INSERT may carry more ATTRIBs than there are value slots: those keep their values.
    for (int k = 0; k < insert->GetAttributeCount() && k < kAttributeSlots; ++k)
        if (DxfEntity* attribute = insert->GetAttribute(k))
            WriteAttributeValue(k, values, attribute);
    // The result is that of the save; the attributes in memory have been changed by then.
    return model_.SaveDrawing();
}

// Entities should come in drawing order, since an INSERT can wait for the entity after it. A
// return of 0 covers another layer, an entity without geometry and an INSERT left waiting.
int DxfStorage::TakeEntity(DxfEntity* entity) {
    Lock lock(model_.DrawingLock());
    if (entity == nullptr || std::strcmp(entity->GetLayerName(), ansiName_.c_str()) != 0)
        return 0;
    if (entity->TypeId() == kDxfInsertEntityType)
        return TakeAttributeInsert(static_cast<DxfInsertEntity*>(entity));
    return AddEntityFeature(entity);
}

int DxfStorage::AddEntityFeature(DxfEntity* entity) {
    DxfArray<DxfVector3> points;
    DxfArray<std::int32_t> indices;
    DxfVector3 extrusion;
    double thickness = 0;
    int kind = 0;
    switch (entity->ExtractGeometry(points, indices, extrusion, thickness)) {
    case kDxfGeometryPolygons:
        kind = kGeometryArea;
        break;
    case kDxfGeometryLines:
        kind = kGeometryLine;
        break;
    case kDxfGeometryPoints:
        kind = kGeometryPoint;
        break;
    default:
        return 0; // no geometry: not a feature
    }
    const int count = points.Count();
    // Lines that return to their start count as areas; a two-point line stays a line even when its
    // ends coincide.
    if (count >= 3 && IsClosed(points.Get(0), points.Get(count - 1)))
        kind = kGeometryArea;
    if (count > 0) {
        double e[4] = {points.Get(0).x, points.Get(0).y, points.Get(0).x, points.Get(0).y};
        for (const DxfVector3& p : points) {
            e[0] = std::min(e[0], p.x);
            e[1] = std::min(e[1], p.y);
            e[2] = std::max(e[2], p.x);
            e[3] = std::max(e[3], p.y);
        }
        // The first feature sets the extent instead of widening it, which discards bounds left by
        // features since deleted.
        if (features_.empty())
            std::copy_n(e, 4, extent_);
        else
            ExtendExtent(e[0], e[1], e[2], e[3]);
    }
    // A waiting INSERT goes to this feature without a comparison of positions, and is then cleared
    // so that no second feature gets it.
    features_.push_back({entity, pending_, kind});
    pending_ = nullptr;
    return 1;
}

int DxfStorage::TakeAttributeInsert(DxfInsertEntity* insert) {
    // The first usable INSERT names the fields of a layer that has none.
    if (fieldNames_.empty() && insert->GetAttributeCount() > 0) {
        // Names beyond the value slots could never carry a value.
        const int count = std::min(insert->GetAttributeCount(), kAttributeSlots);
        for (int k = 0; k < count; ++k) {
            DxfEntity* attribute = insert->GetAttribute(k);
            std::wstring tag;
            // Each attribute needs a text group, which may be empty, and a tag that is not.
            // Otherwise the INSERT is passed over and the partial list is cleared, so a later one
            // can supply the names.
            if (TextRecord(attribute, 1) == nullptr || !DxfToWide(TextRecord(attribute, 2), tag)) {
                fieldNames_.clear();
                return 1;
            }
            fieldNames_.push_back(tag);
        }
    }
    // An INSERT that follows its feature stands at the feature's first point; any other waits for
    // the next feature. Taking simply the first feature without values gave a value written for a
    // new feature to an old one of a drawing made elsewhere.
    for (Feature& feature : features_) {
        // Features that already have values are skipped, so two features at the same point take
        // their INSERTs in list order.
        if (feature.attributes == nullptr && StandsAt(insert, feature.entity)) {
            feature.attributes = insert;
            pending_ = nullptr;
            return 1;
        }
    }
    // Replaces an INSERT that was still waiting.
    pending_ = insert;
    return 0;
}

// Returns whether any text really changed, so the caller can tell when there is nothing new to
// save.
bool DxfStorage::SetAttributeHeight(double height) {
    Lock lock(model_.DrawingLock());
    bool changed = false;
    for (const Feature& feature : features_) {
        if (feature.attributes == nullptr)
            continue;
        for (int k = 0; k < feature.attributes->GetAttributeCount(); ++k) {
            DxfEntity* attribute = feature.attributes->GetAttribute(k);
            DxfValue old;
            // Exact comparison is enough to recognise a height stored by an earlier call. An
            // attribute without a height group is given one.
            if (attribute == nullptr || (attribute->GetRecord(40, old) && old.d == height))
                continue;
            attribute->SetRecord(40, Double(height), model_.GetMemoryPool());
            changed = true;
        }
    }
    return changed;
}
