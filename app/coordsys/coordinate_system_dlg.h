// CCoordinateSystemDlg ("Coordinate System"): the user picks the job's horizontal system through
// three cascading lists (group, datum, projection) of the delivered and user systems and a vertical
// datum (the ellipsoid, a built-in geoid or a geoid file), defines user systems with New... and
// inspects or edits the current one with Properties.... It returns no text: each applied choice is
// at once the system of the given JobCoordSystem with a started transformation, and Cancel (or OK
// after a choice that failed) applies again the system the job had when the dialog opened. The
// distance unit (0 metres, 1 feet, 2 US feet, -1 left alone) becomes the linear unit of each system
// applied. Read-only leaves only Properties..., which then shows the definition without taking
// anything back.
#pragma once

#include "app/coordsys/system_chooser.h"
#include "app/receiver/position/job_coord_system.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/ui/dialog.h"

class CCoordinateSystemDlg : public ui::Dialog {
public:
    CCoordinateSystemDlg(JobCoordSystem& system, int distUnits, ui::Window* parent = nullptr, bool readOnly = false);

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    JobCoordSystem& System() { return system_; }
    int DistUnits() const { return distUnits_; }
    SystemChooser& Chooser() { return chooser_; }

private:
    JobCoordSystem& system_;
    int distUnits_;
    bool readOnly_;
    SystemChooser chooser_;
    gdi::Font buttonFont_;
};
