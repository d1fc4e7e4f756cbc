/*
 * Carries a date to a month calendar and back, converting between the OLE number and year, month
 * and day on each side.
 */
#include "app/forms/calendar_dlg.h"

#include "app/forms/form_ids.h"
#include "app/forms/ole_date.h"
#include "platform/ui/data_exchange.h"

CCalendarDlg::CCalendarDlg(ui::Window* parent) : Dialog(IDD_CALENDAR, parent) {}

bool CCalendarDlg::OnInitDialog() {
    const bool result = Dialog::OnInitDialog();
    if (ui::Control* label = Item(IDC_CALENDAR_CAPTION))
        label->SetText(caption_);
    return result;
}

void CCalendarDlg::DoDataExchange(ui::DataExchange& dx) {
    OleDateParts parts;
    ui::Date day;
    // A date that does not convert leaves the default ui::Date for the calendar.
    if (!dx.Saving() && OleDateToParts(date_, parts))
        day = ui::Date{parts.year, parts.month, parts.day};
    ui::DdxMonthCalendar(dx, IDC_CALENDAR_MONTH, day);
    if (dx.Saving() && !dx.Failed()) {
        double picked = 0;
        // date_ changes only when the picked day converts.
        if (OleDateFromParts(OleDateParts{day.year, day.month, day.day, 0, 0, 0}, picked))
            date_ = picked;
    }
}
