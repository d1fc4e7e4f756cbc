// A layer of features held in a VectorStorage, with the display settings its features are drawn
// with and the fields the feature form requires. Both live in side files beside the layer file,
// named by replacing its extension: ".drw" (the eight display values, one a line) and ".mnd" (the
// mandatory field indexes, one a line). The layer owns its storage.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/map/line.h"
#include "app/map/map_layer.h"
#include "app/map/menu_attribute.h"
#include "app/map/polygon_clip.h"
#include "app/map/spatial_grid.h"
#include "app/map/vector_storage.h"

class VectorLayer : public MapLayer {
public:
    static constexpr int kColorCount = 15;
    static constexpr int kFillPatternCount = 8;
    static constexpr int kMaxVisibilityLimit = 10000000;

    VectorLayer();
    ~VectorLayer() override;

    int GetKind() override { return kVector; }

    // Draws the features the spatial index lists in view (building the index at the first
    // drawing), areas first filled through a white-keyed bitmap, then labels when fewer than 50
    // features are in view. Gives way to waiting input after 500 ms of drawing: 0 then, else 1.
    int Draw(gdi::DeviceContext& dc, const gdi::Rect& client, double scale, double centreX,
             double centreY) override;
    // The first feature in view under a map point, by the tolerances of its kind; -1 when none
    // is, or when the view's scale is beyond the visibility limit.
    virtual int HitTest(const MapPoint& point);
    // Draws one line or area highlighted (values: its attributes for the label, or null).
    virtual void DrawLine(gdi::DeviceContext& dc, Line& line, const AttributeValue* values);
    // Draws one feature highlighted: the selected or found feature.
    virtual void DrawFeature(gdi::DeviceContext& dc, int feature);

    // The storage of the layer, owned by the layer.
    virtual VectorStorage* GetStorage() = 0;
    // A new empty line of the storage's class (null when the storage holds no lines).
    virtual std::unique_ptr<Line> NewLine() { return GetStorage()->NewLine(); }
    // 1 when the field is in the mandatory-fields list.
    virtual int IsFieldMandatory(int field);
    // A new pick list of field `field` (the storage file's "<name><field>.mnu"); null for an
    // index at or above the field count.
    virtual std::unique_ptr<MenuAttribute> CreateFieldMenu(int field);
    // 1 while the layer is still loading.
    virtual int IsBusy() { return 0; }

    // The colour (0x00BBGGRR) and pen style (0 solid, 1 dashed) of the current indexes.
    uint32_t GetColor() const;
    int GetPenStyle() const { return penStyle; }
    // The 8 rows of the current fill pattern as 16-bit words, low byte used; a 0 bit is painted.
    void GetFillPattern(uint16_t rows[8]) const;

    // The storage's DeleteFeature and SetPoint; the spatial index follows (renumbered, or dropped
    // to be built again at the next drawing).
    int DeleteFeature(int feature);
    int SetPointPosition(int feature, const MapPoint& point);
    void DropSpatialIndex() { grid_.reset(); }
    SpatialGrid* GetSpatialIndex() { return grid_.get(); }
    bool DrawsLabels() const { return drawLabels_; }
    // The features to draw or hit: those the index lists in view, then every feature after the
    // last indexed one; every feature without an index.
    void CollectVisibleFeatures(std::vector<int32_t>& out);

    void ClearMandatoryFields() { mandatoryFields_.clear(); }
    void AddMandatoryField(int field) { mandatoryFields_.push_back(field); }
    const std::vector<int>& MandatoryFields() const { return mandatoryFields_; }

    int SaveDisplaySettings();
    int LoadDisplaySettings();
    int SaveMandatoryFields();
    int LoadMandatoryFields();
    // Sets the symbol index from the symbol library when a symbol name is set.
    void ResolveSymbol();

    // Copies the fields (with their pick lists and mandatory flags) and the display settings of
    // `source` into the new, empty layer `destination`; features are not copied. 1 or 0.
    static int CopyLayerData(VectorLayer& source, VectorLayer& destination);

    int symbolIndex = 0;
    int colorIndex = 0;                        // 0 to 14
    int penWidth = 1;                          // 1 to 3 pixels
    int penStyle = 0;                          // 0 to 1
    int fillPattern = 0;                       // 0 to 7
    int labelField = -1;                       // -1 for none
    int visibilityLimit = kMaxVisibilityLimit; // largest scale denominator drawn and hit
    std::wstring symbolName;                   // a file symbol's name; decides the symbol index when set

private:
    int DrawVectorFeature(gdi::DeviceContext& dc, int feature);
    void DrawSymbol(gdi::DeviceContext& dc, const MapPoint& point);
    void DrawArea(gdi::DeviceContext& dc, Line& line);
    int HitTestFeature(const MapPoint& point, int feature);
    gdi::Pen LayerPen() const;

    std::vector<int> mandatoryFields_;
    std::unique_ptr<SpatialGrid> grid_;
    std::unique_ptr<PolygonClip> clipper_;
    bool drawLabels_ = false;
};

// Whether map point `p` hits a line (kind 2) or lies in an area (kind 3) with the tolerance of 4
// pixels of the view transform; 0 for any other kind.
int HitTestShape(const MapPoint& p, Line& line, int kind);
// Screen points of points [first, end) of `line`, repeats dropped; 0 when interrupted (checked
// every 50 points) or for an empty range, else the count kept.
int TransformPolylineToScreen(Line& line, int first, int end, std::vector<gdi::Point>& out);
// Draws each part of `line` as a polyline with the context's pen, culled by its extent.
void DrawPolylineParts(gdi::DeviceContext& dc, Line& line);
// The text of a field value as a label shows it.
std::wstring FormatAttributeValue(VectorStorage& storage, const AttributeValue* values, int field);
// Writes `text` opaquely with its bottom-left corner at `point`, framed black and white.
void DrawLabel(gdi::DeviceContext& dc, const std::wstring& text, const gdi::Point& point);

// The path with its extension (from the last ".") replaced by `extension`; empty without a ".".
std::wstring ReplaceExtension(const std::wstring& path, const std::wstring& extension);
