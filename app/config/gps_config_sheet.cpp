/*
 * Builds the receiver sheet's pages for one role and survey mode, and keeps them in step when the
 * receiver page changes the receiver. That page calls back twice: after a switch, and on being
 * left with the kind of receiver. The callbacks write into sibling pages, which works because the
 * sheet owns them all, shown or not.
 */
#include "app/config/gps_config_sheet.h"

#include "app/config/base_config_resources.h"
#include "platform/text/format.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"

CGpsConfigSheet::CGpsConfigSheet(ReceiverAccess receiver, int realTimeMode, int baseRole, const std::wstring& caption,
                                 ui::Window* parent, int firstPage, bool shapefileJob)
    : ui::PropertySheet(caption, parent, firstPage), base(baseRole), realTime(realTimeMode), basePosPage(realTimeMode),
      antennaPage(receiver), baseDataLinkPage(receiver), baseFormatPage(receiver), rawDataPage(receiver),
      troubleshootPage(receiver), receiver_(std::move(receiver)) {
    // This page holds a plain pointer rather than the accessor, so it has to be fetched again
    // after a switch.
    realTimeDiffPage.receiver = Receiver();
    // After a switch the other pages talk to the new receiver; its radio type is found anew.
    receiverPage.receiverSwitched = [this] {
        realTimeDiffPage.receiver = Receiver();
        baseDataLinkPage.uhfRadioType = 10;
    };
    receiverPage.externalChosen = [this](bool external) {
        antennaPage.offerOwnAntenna = external ? 1 : 0;
        realTimeDiffPage.externalReceiver = external ? 1 : 0;
        baseDataLinkPage.externalReceiver = external ? 1 : 0;
        rawDataPage.externalReceiver = external ? 1 : 0;
    };

    AddPage(receiverPage);
    antennaPage.sendToReceiver = 1;
    AddPage(antennaPage);
    if (base) {
        AddPage(basePosPage);
        if (realTime) {
            AddPage(baseDataLinkPage);
            AddPage(baseFormatPage);
            AddPage(baseIdPage);
        }
    } else if (realTime) {
        AddPage(realTimeDiffPage);
    }
    if (!shapefileJob)
        AddPage(rawDataPage);
    if (!base && realTime)
        AddPage(roverAdvancedPage);
    AddPage(troubleshootPage);
}

void CGpsConfigSheet::OnOK() {
    if (base) {
        // The id may still be only in the visible page's controls, so it is read into the members
        // before the check.
        ui::PropertyPage* active = GetActivePage();
        if (active != nullptr && !active->UpdateData(true))
            return;
        // The limit depends on the format, chosen on another page, so the two are compared only
        // here, when both are settled.
        const int limit = CGpsBaseFormatPage::MaximumStationId(baseFormatPage.format);
        if (baseIdPage.stationId < 0 || baseIdPage.stationId > limit) {
            ui::MessageBox(
                ui::FormatMessageText(ui::LoadString(IDS_STATION_ID_TOO_LARGE), {text::Format(L" %d", limit)}));
            return;
        }
    }
    ui::PropertySheet::OnOK();
}
