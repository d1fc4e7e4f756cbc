// CStaticSurveyDlg ("Logging..."): a static occupation in progress. Once a second it shows the
// receiver's achieved range and elapsed time, the satellites and PDOP of the fix and where the
// receiver writes its raw data, runs the document's status alerts (the view's do not run under a
// modal form) and speaks a changed range when the voice is idle. It ends with IdOk from "Stop" or
// by itself once raw-data recording is off.
#pragma once

#include "app/receiver/gps_com.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/ui/dialog.h"

#include <string>

class TextToSpeech;

// What the dialog reads of the document.
class StaticOccupationSource {
public:
    virtual ~StaticOccupationSource() = default;
    virtual GpsCom* Receiver() = 0;
    virtual TextToSpeech& Voice() = 0;
    virtual bool IsExternalGps() = 0;
    virtual bool RecordingRawData() = 0; // RecRawData
    virtual bool VoiceGuidance() = 0;    // EnableVoiceGuidance
    // The long distance unit: metres in it, its speech unit code (3 km, 4 mi) and label.
    virtual double MetresToLongDistUnits(double metres) = 0;
    virtual int LongUnitCode() = 0;
    virtual std::wstring LongUnitLabel() = 0;
    virtual void CheckStatusAlerts() = 0;
};

class CStaticSurveyDlg : public ui::Dialog {
public:
    CStaticSurveyDlg(StaticOccupationSource& document, const std::wstring& siteId, ui::Window* parent = nullptr);

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;
    void OnTimer(int id) override;
    // One refresh from the receiver (at opening and on every tick).
    void Update();

    int elapsedSeconds = 0;
    std::wstring siteId;
    std::wstring rangeText, elapsedText;
    float lastRange = 0;
    int satellites = 0;
    std::wstring pdopText;
    std::wstring file, folder, location;

private:
    // The receiver's current raw-data file, asked up to ten times behind the wait form.
    void WaitForCurrentFile();

    StaticOccupationSource& document_;
    gdi::Font labelFont_;
};

// "hh:mm:ss" of an elapsed time; the hours are not wrapped at 24.
std::wstring FormatElapsed(int seconds);
