// The forms of the job, layer, status and calibration commands. Each is a stand-in until
// its own layout comes: it shows its caption with OK and Cancel, and OK hands back what its caller
// gave it (a test or a page sets the outputs first).
#pragma once

#include "app/forms/points_dlg.h"
#include "platform/ui/dialog.h"

#include <string>

class CKVBDoc;
class FileMenuAttribute;
class GpsCom;
class JobCoordSystem;
class Map;
class RasterLayer;
class VectorLayer;


// The georeference of a raster layer by control points, in the job's system.
class CCalibrateDlg : public ui::Dialog {
public:
    CCalibrateDlg(RasterLayer* layer, const std::wstring& wkt, ui::Window* parent = nullptr);
    RasterLayer* const layer;
    const std::wstring wkt;
};

// The localisation sheet: fits the job system to reference points; the fitted system's WKT, or
// empty when nothing was fitted.
class CCalibrationSheet : public ui::Dialog {
public:
    CCalibrationSheet(const std::wstring& title, const std::wstring& jobPath, const std::wstring& currentWkt,
                      const std::wstring& baseWkt, ui::Window* parent = nullptr);
    const std::wstring jobPath, currentWkt, baseWkt;
    CKVBDoc* document = nullptr;
    std::wstring resultWkt;
};
