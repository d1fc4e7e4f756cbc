// The "Job" page of the job's properties: the job file's name, type and folder, shown only.
#pragma once

#include "platform/ui/property_sheet.h"

#include <string>

// The texts the page shows for a job file path (device path) and job kind (1 survey, 2 map, 3 DXF,
// 4 AXF, 5 shapefile; others show no type).
struct JobPageTexts {
    std::wstring name; // the file title: after the last backslash, before the last full stop
    std::wstring type;
    std::wstring location; // the folder, without its trailing backslash
};
JobPageTexts JobPageTextsFor(const std::wstring& jobPath, int jobKind);

class CJobPage : public ui::PropertyPage {
public:
    CJobPage(const std::wstring& jobPath, int jobKind);
    bool OnInitDialog() override;
    const JobPageTexts& Texts() const { return texts_; }

private:
    JobPageTexts texts_;
};
