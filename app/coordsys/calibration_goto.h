// The go-to dialog as the calibration point pages open it: the points of the job map's first
// vector layer around a reference position; the chosen feature's index, or -1.
#pragma once

class Map;

int ChooseCalibrationFeature(Map* map, double x, double y);
