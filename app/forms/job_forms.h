// The forms of the job, layer, status and exchange commands. Each is a stand-in until
// its own layout comes: it shows its caption with OK and Cancel, and OK hands back what its caller
// gave it (a test or a page sets the outputs first).
#pragma once

#include "platform/ui/dialog.h"

#include <string>

class CKVBDoc;
class FileMenuAttribute;
class GpsCom;
class JobCoordSystem;
class Map;
class VectorLayer;

// The layers of the job: add, remove and modify them.
class CLayersSheet : public ui::Dialog {
public:
    explicit CLayersSheet(Map* map, ui::Window* parent = nullptr);
    Map* const map;
};

// The points of the job.
class CPointsDlg : public ui::Dialog {
public:
    CPointsDlg(Map* map, bool geographic, FileMenuAttribute* featureCodes, CKVBDoc* document,
               ui::Window* parent = nullptr);
    Map* const map;
    const bool geographic;
    FileMenuAttribute* const featureCodes;
    CKVBDoc* const document;
};

// The job's properties: its job page and its coordinate-system page.
class CJobPropertySheet : public ui::Dialog {
public:
    CJobPropertySheet(JobCoordSystem& system, const std::wstring& caption, int activePage,
                      ui::Window* parent = nullptr);
    JobCoordSystem& system;
    const int activePage;
    bool disableNewSystem = false; // the coordinate-system page's "New..."
};

// The add-layer question: a new layer file or an existing one.
class CAddLayerDlg : public ui::Dialog {
public:
    enum { IdNewLayer = 1001, IdExistingLayer = 1002 };
    explicit CAddLayerDlg(ui::Window* parent = nullptr);
};

// The layer property sheet: for a new job layer (layer null; on OK the sheet has added it to the
// map) or an existing one.
class CLayerPropertySheet : public ui::Dialog {
public:
    CLayerPropertySheet(Map* map, VectorLayer* layer, const std::wstring& title, ui::Window* parent = nullptr);
    Map* const map;
    VectorLayer* const layer;
};

// The text exchange of survey points: its settings file, the text file and the job layer; the
// records it moved.
class CSurveyExchangeDlg : public ui::Dialog {
public:
    enum Direction { kImport, kExport };
    CSurveyExchangeDlg(const std::wstring& settingsFile, const std::wstring& textFile, VectorLayer* layer,
                       Direction direction, ui::Window* parent = nullptr);
    int GetRecordCount() const { return recordCount; }
    const std::wstring settingsFile, textFile;
    VectorLayer* const layer;
    const Direction direction;
    int recordCount = 0;
};
