// The job's properties: the "Job" page and the coordinate-system page of the job's system, which
// here cannot make a new system.
#pragma once

#include "app/coordsys/coord_system_page.h"
#include "app/forms/job_page.h"
#include "platform/ui/property_sheet.h"

#include <string>

class JobCoordSystem;

class CJobPropertySheet : public ui::PropertySheet {
public:
    // The system page as the sheet shows it: "New..." follows the sheet's disableNewSystem.
    class SystemPage : public CCoordSystemPage {
    public:
        bool OnInitDialog() override;
    };

    // The job whose page the sheet shows: its file path and kind (the active document's).
    struct Job {
        std::wstring path;
        int kind = 0;
    };
    // With `showJobPage` the Job page comes first; with a system, its page follows.
    CJobPropertySheet(JobCoordSystem* system, const std::wstring& caption, bool showJobPage, const Job& job,
                      ui::Window* parent = nullptr, int activePage = 0);

    JobCoordSystem* const system;
    const int activePage;
    bool disableNewSystem = false; // the coordinate-system page's "New..."
    CJobPage jobPage;
    SystemPage coordSystemPage;
};
