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
#include "app/map/vector_storage.h"

class VectorLayer : public MapLayer {
public:
    static constexpr int kColorCount = 15;
    static constexpr int kFillPatternCount = 8;
    static constexpr int kMaxVisibilityLimit = 10000000;

    int GetKind() override { return kVector; }

    // The storage of the layer, owned by the layer.
    virtual VectorStorage* GetStorage() = 0;
    // A new empty line of the storage's class (null when the storage holds no lines).
    virtual std::unique_ptr<Line> NewLine() { return GetStorage()->NewLine(); }
    // 1 when the field is in the mandatory-fields list.
    virtual int IsFieldMandatory(int field);
    // A new pick list of field `field` (the storage file's "<name><field>.mnu"); null for an
    // index at or above the field count.
    virtual std::unique_ptr<FileMenuAttribute> CreateFieldMenu(int field);
    // 1 while the layer is still loading.
    virtual int IsBusy() { return 0; }

    // The colour (0x00BBGGRR) and pen style (0 solid, 1 dashed) of the current indexes.
    uint32_t GetColor() const;
    int GetPenStyle() const { return penStyle; }
    // The 8 rows of the current fill pattern as 16-bit words, low byte used; a 0 bit is painted.
    void GetFillPattern(uint16_t rows[8]) const;

    // The storage's DeleteFeature and SetPoint.
    int DeleteFeature(int feature);
    int SetPointPosition(int feature, const MapPoint& point);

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
    std::vector<int> mandatoryFields_;
};

// The path with its extension (from the last ".") replaced by `extension`; empty without a ".".
std::wstring ReplaceExtension(const std::wstring& path, const std::wstring& extension);
