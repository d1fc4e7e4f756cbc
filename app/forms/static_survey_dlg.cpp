/*
 * Shows the progress of a static occupation, refreshed about once a second. OnInitDialog first
 * waits for the receiver to name its current file, then fills the form through Update and starts
 * the timer. Update copies the receiver's readings into member texts, which UpdateData passes to
 * the controls through DoDataExchange. The dialog also closes by itself: Update ends it with OK
 * once the document no longer records raw data.
 */
#include "app/forms/static_survey_dlg.h"

#include "app/devices/text_to_speech.h"
#include "app/forms/logging_resources.h"
#include "app/forms/raw_data_path.h"
#include "app/forms/receiver_exchange.h"
#include "platform/text/format.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/resources.h"
#include "platform/ui/screen.h"

#include <chrono>
#include <thread>

namespace {
constexpr int kSecondTimer = 1;
constexpr int kFileTries = 10;

const int kBoldControls[] = {ui::IdOk,           IDC_STATIC_TITLE,      IDC_STATIC_SITE, IDC_STATIC_RANGE,
                             IDC_STATIC_ELAPSED, IDC_STATIC_SATELLITES, IDC_STATIC_PDOP, IDC_STATIC_FILE,
                             IDC_STATIC_FOLDER,  IDC_STATIC_LOCATION};
// What an external receiver does not report.
const int kInternalOnly[] = {IDC_STATIC_RANGE_LABEL,    IDC_STATIC_RANGE,        IDC_STATIC_ELAPSED_LABEL,
                             IDC_STATIC_ELAPSED,        IDC_STATIC_FOLDER_LABEL, IDC_STATIC_FOLDER,
                             IDC_STATIC_LOCATION_LABEL, IDC_STATIC_LOCATION};
} // namespace

// Hours do not wrap at a day: 3725 seconds give 01:02:05 and 90000 give 25:00:00.
std::wstring FormatElapsed(int t) {
    return text::Format(L"%02d:%02d:%02d", t / 3600, (t / 60) % 60, t % 60);
}

CStaticSurveyDlg::CStaticSurveyDlg(StaticOccupationSource& document, const std::wstring& site, ui::Window* parent)
    : ui::Dialog(IDD_STATIC_SURVEY, parent), siteId(site), document_(document) {}

void CStaticSurveyDlg::DoDataExchange(ui::DataExchange& dx) {
    ui::Dialog::DoDataExchange(dx);
    ui::DdxText(dx, IDC_STATIC_SITE, siteId);
    ui::DdxText(dx, IDC_STATIC_RANGE, rangeText);
    ui::DdxText(dx, IDC_STATIC_ELAPSED, elapsedText);
    ui::DdxText(dx, IDC_STATIC_SATELLITES, satellites);
    ui::DdxText(dx, IDC_STATIC_PDOP, pdopText);
    ui::DdxText(dx, IDC_STATIC_FILE, file);
    ui::DdxText(dx, IDC_STATIC_FOLDER, folder);
    ui::DdxText(dx, IDC_STATIC_LOCATION, location);
}

bool CStaticSurveyDlg::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    RemoveTitleOk();
    labelFont_ = gdi::Font{L"Arial", -gdi::PointsToPixels(9.75f, ui::ScreenDpiY()), 700};
    for (int id : kBoldControls)
        if (ui::Control* control = Item(id))
            control->SetFont(labelFont_);
    if (document_.IsExternalGps())
        for (int id : kInternalOnly)
            if (ui::Control* control = Item(id))
                control->Hide();
    WaitForCurrentFile();
    Update();
    // The first Update may already have ended the dialog, in which case no timer must be started.
    if (!IsEnded())
        SetTimer(kSecondTimer, 1000);
    return true;
}

// Gives the receiver up to ten tries, 100 ms apart, to report a file name. The name itself is not
// kept, since Update asks for it again; only the waiting matters here.
void CStaticSurveyDlg::WaitForCurrentFile() {
    GpsCom* receiver = document_.Receiver();
    if (receiver == nullptr)
        return;
    // Off the UI thread, and no further tries once the receiver leaves a query unanswered: each
    // unanswered one waits out the driver's reply time.
    RunReceiverExchange(IDS_COMMUNICATING, [receiver] {
        std::wstring name;
        for (int attempt = 0; attempt < kFileTries && name.empty(); ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!receiver->QueryCurrentFile(name))
                break;
        }
    });
}

void CStaticSurveyDlg::Update() {
    GpsCom* receiver = document_.Receiver();
    float range = 0;
    int elapsed = 0;
    if (receiver != nullptr && receiver->GetObiStatus(range, elapsed)) {
        // The range arrives in thousands of metres, so 1.5 becomes 1500 before the conversion to
        // the display unit.
        const double metres = static_cast<double>(range) * 1000.0;
        // Speaks only when the range has changed. lastRange is updated even while the voice is
        // busy, so a value that arrives then is passed over, not queued.
        if (document_.VoiceGuidance() && range != lastRange) {
            TextToSpeech& voice = document_.Voice();
            if (!voice.IsSpeaking()) {
                voice.Stop();
                voice.SpeakValue(document_.LongUnitCode(), document_.MetresToLongDistUnits(metres), false);
            }
            lastRange = range;
        }
        rangeText =
            text::Format(L"%.1lf %ls", document_.MetresToLongDistUnits(metres), document_.LongUnitLabel().c_str());
        elapsedText = FormatElapsed(elapsed);
        elapsedSeconds = elapsed;
    } else {
        // Without a status the two texts are blanked, so old figures do not look current.
        rangeText.clear();
        elapsedText.clear();
    }
    GpsPositionRecord record;
    // If no position comes, the satellite count and PDOP of the last successful reading stay on
    // the form.
    if (receiver != nullptr && receiver->GetPosition(record)) {
        satellites = record.satellitesUsed;
        pdopText = text::Format(L"%.1f", record.pdop);
    }
    std::wstring path;
    // Without a receiver the path stays empty and still goes through the split below.
    if (receiver != nullptr)
        receiver->GetCurrentFileName(path);
    const RawDataPath parts = SplitRawDataPath(path);
    file = parts.file;
    folder = parts.hasFolder ? parts.folder : ui::LoadString(IDS_NO_FOLDER);
    location = parts.location;
    document_.CheckStatusAlerts();
    // Checked after the readings and alerts, so the members hold the latest values when the dialog
    // closes; the return skips refreshing controls of a dialog that is ending.
    if (!document_.RecordingRawData()) {
        KillTimer(kSecondTimer);
        EndDialog(ui::IdOk);
        return;
    }
    UpdateData(false);
}

void CStaticSurveyDlg::OnTimer(int id) {
    // A tick may still arrive after the dialog has ended, and Update must not run again then.
    if (id == kSecondTimer && !IsEnded())
        Update();
}
