// A survey job stored as one CSV file: a map whose only vector layer is a SurveyLayer on the job
// file. The map's coordinate system and the file's first line stay equal. A job object gets its
// layer once, from Open (an existing file) or from Save (a new file); Save succeeds once.
#pragma once

#include "app/map/map.h"

class SurveyLayer;

class SurveyJob : public Map {
public:
    // Opens the job file as the map's layer and takes its coordinate system (line 1 as read).
    int Open(const std::wstring& path) override;
    // Creates the job file with the map's coordinate system and the survey header; 0 when this job
    // was created already or still holds a layer.
    int Save(const std::wstring& path) override;
    // A SurveyLayer on any path: opened, or created with the map's coordinate system; added when
    // asked. No class by extension, no display settings.
    MapLayer* OpenLayer(const std::wstring& path, bool create, int geometryKind, int hasZ, bool add) override;
    // The job file is its only layer.
    std::wstring NewLayerLocation(const std::wstring&, const std::wstring&) override { return {}; }
    // Stores the text in the map, then rewrites line 1 of the job file with it; 0 unless the map
    // holds exactly its one vector layer, or when the rewrite fails.
    int SetCoordinateSystem(const std::wstring& wkt) override;

private:
    bool created_ = false;
};
