// The steps the points dialog and the find results share on one point of a layer: adding one at
// a position, editing one in the point information dialog and deleting one after a question. A
// point's name and description are its first two values, cut to 250 characters. When the storage
// refuses a write, "Cannot save <layer name>" is shown: the caller's list then shows what the
// storage holds.
#pragma once

#include "app/forms/point_values.h"
#include "app/map/map_point.h"

class MenuAttribute;
class PointsDocument;
class VectorLayer;

namespace ui {
class Window;
}

struct PointFormSettings {
    bool geographic = false;
    MenuAttribute* pickList = nullptr;
    const JobUnits* units = &JobUnits::Metres();
};

// Asks for a new point at `position`; true when one was given a name (and so written, or refused).
bool AddPointByUser(ui::Window* owner, VectorLayer& layer, const MapPoint& position, const PointFormSettings& settings);
// Edits point `feature`; true when the user changed it and the change was written (or refused).
bool EditPointByUser(ui::Window* owner, VectorLayer& layer, int feature, const PointFormSettings& settings);
// "Delete point <name> ?"; on Yes deletes the feature through the layer (its spatial index
// follows) and tells the document. True when the feature is gone.
bool DeletePointByUser(VectorLayer& layer, int feature, PointsDocument* document);
