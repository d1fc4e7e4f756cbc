// What we read from drawings made by ezdxf and GDAL equals ezdxf's own reading of them (stored as JSON by
// data/make_fixtures.py).
#include "app/storage/dxf/dxf_block_entity.h"
#include "app/storage/dxf/dxf_insert_entity.h"
#include "app/storage/dxf/dxf_lwpolyline_entity.h"
#include "app/storage/dxf/dxf_polyline_entity.h"
#include "app/storage/dxf/dxf_simple_entities.h"
#include "app/storage/dxf/dxf_spline_entity.h"
#include "app/storage/dxf/dxf_text_entity.h"
#include "app/storage/dxf/tests/dxf_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

using namespace dxftest;

namespace {

// Just enough JSON for the readings: objects, arrays, strings, numbers.
struct Json {
    // A value carries no type tag. Parse fills the member that matches the JSON type and leaves
    // the others empty or 0, so the caller must know which one to look at.
    std::string text;
    double number = 0;
    std::vector<Json> items;
    std::map<std::string, Json> fields;
    // A missing key gives a shared empty value instead of failing, so
    // theirs["faces"].items.empty() also works on an entity without faces. Being static, the value
    // outlives the call that returned it.
    const Json& operator[](const std::string& key) const {
        static const Json none;
        auto found = fields.find(key);
        return found != fields.end() ? found->second : none;
    }
};

// Recursive descent over one string. Both parse functions start at p_ and leave it just behind
// what they took, which is how a nested value hands control back to the list or object around it.
// The text must be well-formed JSON.
class JsonParser {
public:
    explicit JsonParser(const std::string& text) : s_(text) {}
    Json Parse() {
        Blank();
        Json value;
        char c = s_[p_];
        if (c == '{') {
            ++p_;
            // The comma operator skips blanks before each test for the closing brace, so "{ }"
            // gives an object without fields.
            while (Blank(), s_[p_] != '}') {
                std::string key = ParseString();
                Blank();
                ++p_; // ':'
                value.fields[key] = Parse();
                Blank();
                if (s_[p_] == ',')
                    ++p_;
            }
            ++p_;
        } else if (c == '[') {
            ++p_;
            while (Blank(), s_[p_] != ']') {
                value.items.push_back(Parse());
                Blank();
                if (s_[p_] == ',')
                    ++p_;
            }
            ++p_;
        } else if (c == '"') {
            value.text = ParseString();
        } else {
            std::size_t used = 0;
            // The 40 characters bound the copy made for each number, and used tells how many
            // belonged to it: at "12.5, 3" it is 4 and p_ stops on the comma. Words such as null
            // have no branch of their own and make stod throw.
            value.number = std::stod(s_.substr(p_, 40), &used);
            p_ += used;
        }
        return value;
    }

private:
    void Blank() {
        while (p_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[p_])))
            ++p_;
    }
    // Must be called with p_ on the opening quote. The loop's first ++p_ steps over it, and the
    // last one below steps over the closing quote.
    std::string ParseString() {
        std::string out;
        for (++p_; s_[p_] != '"'; ++p_) {
            if (s_[p_] == '\\') {
                char e = s_[++p_];
                if (e == 'u') {
                    out += static_cast<char>(std::stoi(s_.substr(p_ + 1, 4), nullptr, 16));
                    p_ += 4;
                } else {
                    // Apart from n and t, an escaped character stands for itself, which covers the
                    // quote, the backslash and the slash.
                    out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                }
            } else {
                out += s_[p_];
            }
        }
        ++p_;
        return out;
    }
    // A reference, not a copy: the text must live until Parse returns.
    const std::string& s_;
    std::size_t p_ = 0;
};

using Points = std::vector<DxfVector3>;

// Each item must hold at least three numbers, since x, y and z are taken by index without a check.
Points JsonPoints(const Json& list) {
    Points points;
    for (const Json& p : list.items)
        points.push_back({p.items[0].number, p.items[1].number, p.items[2].number});
    return points;
}

// The size assertion keeps the loop within both lists. When it fails it leaves just this helper,
// and the caller goes on with its next check. The tolerance is half a unit of the eighth decimal.
void ExpectNear(const Points& ours, const Points& theirs, const std::string& what) {
    ASSERT_EQ(ours.size(), theirs.size()) << what;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        EXPECT_NEAR(ours[i].x, theirs[i].x, 5e-9) << what << " point " << i;
        EXPECT_NEAR(ours[i].y, theirs[i].y, 5e-9) << what << " point " << i;
        EXPECT_NEAR(ours[i].z, theirs[i].z, 5e-9) << what << " point " << i;
    }
}

// An entity without the group gives "", so the result can go straight into a std::string.
const char* Text(DxfEntity* entity, int code) {
    DxfValue value;
    return entity->GetRecord(code, value) ? value.string : "";
}

// The coordinates and texts that make_fixtures.py records for each type.
void Reading(DxfEntity* e, Points& coords, std::vector<std::string>& texts) {
    // The type id decides the cast. A type without a case leaves both lists untouched, and as the
    // caller passes empty ones, the stored reading of such an entity must have no coordinates or
    // texts either.
    switch (e->TypeId()) {
    case kDxfLineEntityType:
        coords = {static_cast<DxfLineEntity*>(e)->start, static_cast<DxfLineEntity*>(e)->end};
        break;
    case kDxfPointEntityType:
        coords = {static_cast<DxfPointEntity*>(e)->location};
        break;
    // Arcs are read through the circle class too. The centre is what gets compared; radius and
    // angles are not.
    case kDxfCircleEntityType:
    case kDxfArcEntityType:
        coords = {static_cast<DxfCircleEntity*>(e)->centre};
        break;
    case kDxfEllipseEntityType:
        coords = {static_cast<DxfEllipseEntity*>(e)->centre, static_cast<DxfEllipseEntity*>(e)->majorAxis};
        break;
    case kDxfTextEntityType:
        coords = {static_cast<DxfTextEntity*>(e)->firstPoint};
        texts = {static_cast<DxfTextEntity*>(e)->GetText()};
        break;
    // Value columns 0 and 1 serve as x and y. The 0 for z fills up the three numbers that
    // JsonPoints expects.
    case kDxfLwPolylineEntityType: {
        auto* line = static_cast<DxfLwPolylineEntity*>(e);
        for (int i = 0; i < line->GetVertexCount(); ++i)
            coords.push_back({line->GetVertexValue(0, i), line->GetVertexValue(1, i), 0});
        break;
    }
    // Control points come first and fit points after them in one list, so the stored coordinates
    // must follow the same order.
    case kDxfSplineEntityType: {
        auto* spline = static_cast<DxfSplineEntity*>(e);
        coords.assign(spline->controlPoints.begin(), spline->controlPoints.end());
        coords.insert(coords.end(), spline->fitPoints.begin(), spline->fitPoints.end());
        break;
    }
    // All four corners are listed whatever the shape, so a triangular face is compared with four
    // points as well.
    case kDxf3DFaceEntityType:
    case kDxfSolidEntityType:
    case kDxfTraceEntityType:
        coords.assign(static_cast<DxfFaceEntity*>(e)->corners, static_cast<DxfFaceEntity*>(e)->corners + 4);
        break;
    case kDxfPolylineEntityType: {
        auto* polyline = static_cast<DxfPolylineEntity*>(e);
        for (int i = 0; i < polyline->GetCoordVertexCount(); ++i)
            coords.push_back(polyline->GetCoordVertex(i)->location);
        break;
    }
    // The block name comes first, then one "tag=value" text for each attribute from its groups 2
    // and 1: tag NO with value 12 gives "NO=12".
    case kDxfInsertEntityType: {
        auto* insert = static_cast<DxfInsertEntity*>(e);
        coords = {insert->insertionPoint};
        texts = {insert->GetBlockName()};
        for (int i = 0; i < insert->GetAttributeCount(); ++i)
            texts.push_back(std::string(Text(insert->GetAttribute(i), 2)) + "=" + Text(insert->GetAttribute(i), 1));
        break;
    }
    default:
        break;
    }
}

// The polyface's faces and the mesh's grid as vertex locations, from our geometry.
void CheckMeshes(DxfPolylineEntity* polyline, const Json& theirs, const std::string& what) {
    DxfArray<DxfVector3> points;
    DxfArray<std::int32_t> indices;
    DxfVector3 extrusion;
    double thickness;
    polyline->ExtractGeometry(points, indices, extrusion, thickness);
    if (!theirs["faces"].items.empty()) {
        std::vector<Points> faces(1);
        // A negative index closes a face. The run 0 1 2 -1 0 2 3 -1 gives the faces 0 1 2 and 0 2
        // 3, and the last -1 opens a third that stays empty.
        for (std::int32_t index : indices)
            if (index < 0)
                faces.emplace_back();
            else
                faces.back().push_back(points.Get(index));
        // Drops that empty face. This relies on the index list ending with a negative index;
        // otherwise the last real face would go.
        faces.pop_back();
        ASSERT_EQ(faces.size(), theirs["faces"].items.size()) << what;
        for (std::size_t f = 0; f < faces.size(); ++f)
            ExpectNear(faces[f], JsonPoints(theirs["faces"].items[f]), what + " face");
    }
    if (!theirs["mesh"].items.empty()) {
        // The grid is stored row by row with meshN points in each row, so point j of row m has the
        // index m * n + j: with n = 4, row 2 and column 1 are point 9.
        int n = polyline->meshN;
        for (std::size_t m = 0; m < theirs["mesh"].items.size(); ++m) {
            Points row;
            for (int j = 0; j < n; ++j)
                row.push_back(points.Get(static_cast<int>(m) * n + j));
            ExpectNear(row, JsonPoints(theirs["mesh"].items[m]), what + " mesh row");
        }
        // Every quad index names one of the grid's points.
        for (std::int32_t index : indices)
            EXPECT_LT(index, points.Count());
    }
}

// Both sides of a name comparison are sorted, so the order in which layers or blocks were defined
// does not matter.
std::vector<std::string> SortedTexts(const Json& list) {
    std::vector<std::string> out;
    for (const Json& item : list.items)
        out.push_back(item.text);
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(DxfPeerReading, entities_layers_and_blocks_equal_ezdxf_reading) {
    for (const char* name : {"r12.dxf", "r2000.dxf", "r12_bin.dxf", "r2000_bin.dxf", "gdal.dxf"}) {
        SCOPED_TRACE(name);
        // The reading of r12.dxf lies in r12.dxf.json. The parser refers to a temporary string,
        // which lives until the end of this statement, so Parse has to be called within it.
        Json theirs = JsonParser(Fixture(std::string(name) + ".json")).Parse();
        DxfModel model;
        ASSERT_EQ(ReadModel(model, Fixture(name)), 1);
        std::vector<std::string> layers;
        for (int i = 0; i < model.GetLayerCount(); ++i)
            layers.push_back(model.GetLayer(i)->name);
        std::sort(layers.begin(), layers.end());
        // ezdxf adds the layer "Defpoints" to every drawing it loads, also to one that lacks it.
        std::vector<std::string> theirLayers = SortedTexts(theirs["layers"]);
        if (model.FindLayer("Defpoints") == nullptr)
            std::erase(theirLayers, "Defpoints");
        EXPECT_EQ(layers, theirLayers);
        std::vector<std::string> blocks;
        auto* section = static_cast<DxfBlocksSection*>(model.FindSection("BLOCKS"));
        // A drawing without a BLOCKS section leaves the list empty, which must then match an empty
        // stored list.
        for (int i = 0; section != nullptr && i < section->GetBlockCount(); ++i) {
            std::string block = section->GetBlock(i)->GetName();
            // Names such as *Model_Space are left out, so the stored list must not hold them
            // either. An empty name is kept, since block[0] of an empty std::string is the null
            // character.
            if (block[0] != '*' && block[0] != '$')
                blocks.push_back(block);
        }
        std::sort(blocks.begin(), blocks.end());
        EXPECT_EQ(blocks, SortedTexts(theirs["blocks"]));
        const Json& entities = theirs["entities"];
        // Entities are paired by position, so their order is tested too. The assertion keeps
        // items[i] in range below.
        ASSERT_EQ(static_cast<std::size_t>(Entities(model)->GetEntityCount()), entities.items.size());
        for (int i = 0; i < Entities(model)->GetEntityCount(); ++i) {
            DxfEntity* ours = Entities(model)->GetEntity(i);
            const Json& expected = entities.items[i];
            std::string what = std::string(name) + " entity " + std::to_string(i) + " " + expected["type"].text;
            // The std::string on the right makes this and the next line compare characters and not
            // pointers.
            EXPECT_EQ(ours->GetEntityName(), expected["type"].text) << what;
            EXPECT_EQ(ours->GetLayerName(), expected["layer"].text) << what;
            Points coords;
            std::vector<std::string> texts;
            Reading(ours, coords, texts);
            ExpectNear(coords, JsonPoints(expected["coords"]), what);
            std::vector<std::string> theirTexts;
            for (const Json& text : expected["texts"].items)
                theirTexts.push_back(text.text);
            EXPECT_EQ(texts, theirTexts) << what;
            if (ours->TypeId() == kDxfPolylineEntityType)
                CheckMeshes(static_cast<DxfPolylineEntity*>(ours), expected, what);
        }
    }
}
