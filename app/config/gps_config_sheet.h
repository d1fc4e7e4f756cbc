// CGpsConfigSheet: the receiver sheet of the configuration dialog, for a rover or a base. It owns
// all ten pages, whether shown or not, and adds those of the role, the survey mode and the job:
// receiver, antenna (leaving it sends the antenna), then in real-time mode the base's position,
// link, format and station pages or the rover's corrections link (a base in post-processing keeps
// its position page, for the site name), the recording page unless the job is a shapefile, the
// rover's advanced page in real-time mode, and troubleshooting. The pages reach the receiver
// through the sheet at each use, so a receiver the receiver page switched to is the one they talk
// to.
#pragma once

#include "app/config/antenna_height_page.h"
#include "app/config/base_link_pages.h"
#include "app/config/base_pos_page.h"
#include "app/config/gps_receiver_page.h"
#include "app/config/links/real_time_diff_page.h"
#include "app/config/raw_data_page.h"
#include "app/forms/receiver_access.h"
#include "app/forms/troubleshoot_page.h"
#include "platform/ui/property_sheet.h"

#include <string>

class CGpsConfigSheet : public ui::PropertySheet {
public:
    CGpsConfigSheet(ReceiverAccess receiver, int realTime, int base, const std::wstring& caption,
                    ui::Window* parent = nullptr, int firstPage = 0, bool shapefileJob = false);

    // A base sheet first checks the station id against the chosen format.
    void OnOK() override;

    GpsCom* Receiver() const { return receiver_ ? receiver_() : nullptr; }

    const int base;
    const int realTime;

    CGpsReceiverPage receiverPage;
    CGpsBasePosPage basePosPage;
    CAntennaHeightPage antennaPage;
    CRealTimeDiffPage realTimeDiffPage;
    CGpsBaseDataLinkPage baseDataLinkPage;
    CGpsBaseFormatPage baseFormatPage;
    CGpsBaseIdPage baseIdPage;
    CRawDataPage rawDataPage;
    CRoverAdvancedConfigPage roverAdvancedPage;
    CTroubleshootPage troubleshootPage;

private:
    ReceiverAccess receiver_;
};
