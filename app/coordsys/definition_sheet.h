// CSheetSystemData: the definition of one coordinate system on two pages, "Projection" (CPage1Grid)
// and "Datum" (CPage2Datum), with room for the fitted-parameter pages of a calibrated system, which
// the calibration forms add. The pages work on the caller's objects; the datum page's values reach
// the datum only when the sheet's window goes, and only after the datum page's OK. The caller reads
// the results from the pages after the run.
#pragma once

#include "app/coordsys/datum_page.h"
#include "app/coordsys/fitted_parameter_pages.h"
#include "app/coordsys/projection_page.h"
#include "platform/ui/property_sheet.h"

class JobCoordSystem;
class SystemChooser;

class CSheetSystemData : public ui::PropertySheet {
public:
    CSheetSystemData(bool withFittedHorizontal, bool withFittedVertical, const std::wstring& caption,
                     ui::Window* parent = nullptr, int firstPage = 0);
    ~CSheetSystemData() override;

    bool WantsFittedHorizontalPage() const { return withFittedHorizontal_; }
    bool WantsFittedVerticalPage() const { return withFittedVertical_; }

    CPage1Grid projectionPage;
    CPage2Datum datumPage;
    // Added after the two when asked for; the caller gives them the system before the run.
    CCSFittedHorParametersPage fittedHorizontalPage;
    CCSFittedVerParametersPage fittedVerticalPage;
    // Whose lock the datum is written under; may be null.
    JobCoordSystem* record = nullptr;

protected:
    void Teardown() override;

private:
    // Writes the datum page's values into the datum (the new system's after a class change).
    void OnDestroy();
    bool withFittedHorizontal_;
    bool withFittedVertical_;
};

// Opens the definition sheet on the chooser's current system ("New Coordinate System" or
// "Properties"); after OK a new or edited user system is named, saved and shown. True when it was
// taken over. `fittedHorizontal`/`fittedVertical` ask for the fitted-parameter pages.
bool ShowDefinitionSheet(SystemChooser& chooser, bool isNew, bool fittedHorizontal = false,
                         bool fittedVertical = false);
