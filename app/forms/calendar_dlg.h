// CCalendarDlg: picks a date on a month calendar, with a line of text above it (the field name when
// an attribute form opens it). The date is an OLE automation date (ole_date.h); only its calendar
// day goes to the calendar and back, the time of day is not kept.
#pragma once

#include "platform/ui/dialog.h"

#include <string>

class CCalendarDlg : public ui::Dialog {
public:
    explicit CCalendarDlg(ui::Window* parent = nullptr);
    void SetDate(double date) { date_ = date; }
    double GetDate() const { return date_; }
    void SetCaption(const std::wstring& text) { caption_ = text; }

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;

private:
    double date_ = 0;
    std::wstring caption_;
};
