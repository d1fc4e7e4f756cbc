// A known point of the job picked from the go-to list: the features of the job map's first vector
// layer ordered by distance from the reference position.
#pragma once

class Map;
namespace ui {
class Window;
}

// The feature index the user tapped, -1 when the list was left without one.
int PickKnownPoint(Map* jobMap, double referenceX, double referenceY, bool geographic, ui::Window* parent);
