/*
 * Splits a job path into the texts of a read-only page, once at construction, and copies them into
 * the controls when the page opens.
 */
#include "app/forms/job_page.h"

#include "app/forms/job_page_resources.h"
#include "platform/ui/resources.h"

JobPageTexts JobPageTextsFor(const std::wstring& path, int kind) {
    JobPageTexts texts;
    const std::size_t slash = path.rfind(L'\\');
    const std::size_t dot = path.rfind(L'.');
    const std::size_t start = slash == std::wstring::npos ? 0 : slash + 1;
    // A full stop inside a folder name does not count. For \Jobs\north.job the name starts at 6
    // and the stop is at 11, giving "north" and the folder \Jobs.
    if (dot != std::wstring::npos && dot >= start)
        texts.name = path.substr(start, dot - start);
    if (slash != std::wstring::npos)
        texts.location = path.substr(0, slash);
    // The type strings have consecutive ids, so kind 3 loads IDS_JOB_TYPE_SURVEY + 2.
    if (kind >= 1 && kind <= 5)
        texts.type = ui::LoadString(IDS_JOB_TYPE_SURVEY + kind - 1);
    return texts;
}

CJobPage::CJobPage(const std::wstring& jobPath, int jobKind)
    : ui::PropertyPage(IDD_JOB_PAGE), texts_(JobPageTextsFor(jobPath, jobKind)) {}

bool CJobPage::OnInitDialog() {
    const bool result = ui::PropertyPage::OnInitDialog();
    const std::pair<int, const std::wstring*> shown[] = {
        {IDC_JOB_NAME, &texts_.name}, {IDC_JOB_TYPE, &texts_.type}, {IDC_JOB_LOCATION, &texts_.location}};
    for (const auto& [id, text] : shown)
        if (ui::Control* control = Item(id))
            control->SetText(*text);
    return result;
}
