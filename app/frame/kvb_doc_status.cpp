// The status commands: the GNSS status sheet (local position, sky plot, signal bars) and the
// receiver's satellite tracking dialog, during which the view's tick waits.
#include "app/config/gps_status_sheet.h"
#include "app/frame/document_position.h"
#include "app/frame/kvb_doc.h"
#include "app/frame/resource_ids.h"

void CKVBDoc::RegisterStatusCommands() {
    OnCommand(ID_STATUS, [this] { OnStatus(); });
    OnCommand(ID_GPS_STATUS, [this] { OnGpsStatus(); });
}

void CKVBDoc::OnStatus() {
    DocumentPosition position(*this);
    CGpsStatusSheet sheet(position, Receiver(), L"");
    sheet.DoModal();
}

void CKVBDoc::OnGpsStatus() {
    ready = 0;
    CGpsStatusDlg dialog(Receiver());
    dialog.DoModal();
    ready = 1;
}
