// The colour, style and fill pages of a layer's property sheet (dialogs 212, 213, 214): one list of
// named pictures each, from a strip of 32-pixel cells on a VGA screen and 16-pixel cells otherwise
// (white transparent). The row of the layer's current setting is selected when the page opens;
// leaving the page writes the marked row into the layer (no marked row leaves the setting).
#pragma once

#include "platform/gdi/image_list.h"
#include "platform/ui/list_view.h"
#include "platform/ui/property_sheet.h"

#include <memory>

class VectorLayer;

// The shape the three pages share; a page names its pictures, rows and how a row maps to the layer.
class CLayerRowsPage : public ui::PropertyPage {
public:
    struct Rows {
        int smallBitmap, vgaBitmap; // the picture strips
        int firstName, count;       // string ids of the row names, one after another
    };
    CLayerRowsPage(int templateId, const Rows& rows);

    bool OnInitDialog() override;
    bool OnKillActive() override;

    VectorLayer* layer = nullptr;

protected:
    // The row that shows the layer's setting; the setting a row gives.
    virtual int RowOfLayer(const VectorLayer& layer) const = 0;
    virtual void ApplyRow(VectorLayer& layer, int row) const = 0;

private:
    Rows rows_;
    std::unique_ptr<gdi::ImageList> images_;
    ui::ListView list_;
};

class CColorPage : public CLayerRowsPage {
public:
    static constexpr int kTemplateId = 212;
    CColorPage();

protected:
    int RowOfLayer(const VectorLayer& layer) const override;
    void ApplyRow(VectorLayer& layer, int row) const override;
};

// Thin, Medium and Thick are solid pens of 1, 2 and 3 pixels; Dash is always one pixel wide.
class CStylePage : public CLayerRowsPage {
public:
    static constexpr int kTemplateId = 213;
    CStylePage();

protected:
    int RowOfLayer(const VectorLayer& layer) const override;
    void ApplyRow(VectorLayer& layer, int row) const override;
};

class CFillPage : public CLayerRowsPage {
public:
    static constexpr int kTemplateId = 214;
    CFillPage();

protected:
    int RowOfLayer(const VectorLayer& layer) const override;
    void ApplyRow(VectorLayer& layer, int row) const override;
};
