// The dialog that chooses or edits the job's coordinate system: on OK it has changed the given
// JobCoordSystem; the distance unit decides how its lengths are shown. Until its pages come, the
// form shows its caption with OK and Cancel and leaves the system as it was.
#pragma once

#include "app/receiver/position/job_coord_system.h"
#include "platform/ui/dialog.h"

class CCoordinateSystemDlg : public ui::Dialog {
public:
    CCoordinateSystemDlg(JobCoordSystem& system, int distUnits, ui::Window* parent = nullptr);

    JobCoordSystem& System() { return system_; }
    int DistUnits() const { return distUnits_; }

private:
    JobCoordSystem& system_;
    int distUnits_;
};
