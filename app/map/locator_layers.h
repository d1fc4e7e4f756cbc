// The job layers of locator readings. Each reading (a small table of labelled values) is stored
// as a point of a layer whose text fields carry the labels: the first layer of the map whose
// fields match is taken, otherwise a new one is made, named by the reading's name and the first
// free number ("Site_loc", "Site_loc1", ...): in the job's own kind where it holds more layers
// (a shapefile in the job's folder for a map file, a drawing layer for a DXF job), the job then
// saved so that it lists it; otherwise a shapefile beside the job's file, in the map for this
// session. The two cable locators add a date, a time, a comment and a picture field.
//
// Each operation returns the layer's index among the map's vector layers with the values filled,
// or -1 after showing why no layer could be made (the values are then left as they were). With
// `told`, each path's failure is shown once: the paths shown are kept there. The
// marker locator's name comes from the device: one that is not a plain file name makes no layer.
// UI thread only.
#pragma once

#include <set>
#include <string>

#include "app/devices/locator_data.h"
#include "app/map/attribute_value.h"

class Map;

int FindOrCreateMarkerLocatorLayer(const LocatorData& reading, Map& map, AttributeValue* values,
                                   const std::wstring& jobPath, std::set<std::wstring>* told = nullptr);
int FindOrCreateRD8000Layer(const LocatorData& reading, Map& map, AttributeValue* values, const std::wstring& jobPath,
                            std::set<std::wstring>* told = nullptr);
int FindOrCreateVLocProLayer(const LocatorData& reading, Map& map, AttributeValue* values, const std::wstring& jobPath,
                             std::set<std::wstring>* told = nullptr);
