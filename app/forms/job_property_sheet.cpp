/*
 * Assembles a property sheet from pages it owns as members, adding just those the caller asked for
 * or supplied data for.
 */
#include "app/forms/job_property_sheet.h"

#include "app/coordsys/coordsys_resources.h"

CJobPropertySheet::CJobPropertySheet(JobCoordSystem* s, const std::wstring& caption, bool showJobPage, const Job& job,
                                     ui::Window* parent, int page)
    : ui::PropertySheet(caption, parent, page), system(s), activePage(page), jobPage(job.path, job.kind) {
    if (showJobPage)
        AddPage(jobPage);
    if (system != nullptr) {
        // The page has its record before it joins the sheet.
        coordSystemPage.SetRecord(*system);
        AddPage(coordSystemPage);
    }
}

bool CJobPropertySheet::SystemPage::OnInitDialog() {
    const bool result = CCoordSystemPage::OnInitDialog();
    // The flag is read when the page opens, so a caller must set it before then. In another kind
    // of sheet the cast gives null and the button is left alone.
    auto* sheet = dynamic_cast<CJobPropertySheet*>(GetSheet());
    if (sheet != nullptr && sheet->disableNewSystem)
        if (ui::Control* button = Item(IDC_CS_NEW))
            button->Enable(false);
    return result;
}
