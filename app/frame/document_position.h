// The document as the forms read it: the current fix in job and display units for the position
// pages and the averaging form, the position processor's averaging counters for the countdowns,
// and the receiver, voice and settings of a static occupation.
#pragma once

#include "app/forms/averaging_counters.h"
#include "app/forms/local_pos_page.h"
#include "app/forms/static_survey_dlg.h"
#include "app/frame/coordinate_text.h"
#include "app/frame/display_units.h"
#include "app/frame/kvb_app.h"
#include "app/frame/kvb_doc.h"

// Keeps no copy of the fix or the units, so two calls in a row may see different fixes. Values
// that belong together should come from one GetCurrentFix call. The document must outlive this
// object.
class DocumentPosition : public LocalPositionSource {
public:
    explicit DocumentPosition(CKVBDoc& document) : document_(document) {}
    bool IsPositionValid() override { return document_.IsPositionValid(); }
    bool GetCurrentFix(double& x, double& y, double& z, GpsPositionRecord& record) override {
        return document_.GetCurrentFix(x, y, z, record);
    }
    bool IsGeographic() override { return document_.CoordSystem().IsGeographic(); }
    double MetresToLinearUnit(double metres) override { return document_.CoordSystem().MetresToLinearUnit(metres); }
    double MetresToDistUnits(double metres) override { return document_.MetresToDistUnits(metres); }
    std::wstring FormatGeoAngle(double degrees, wchar_t positive, wchar_t negative) override {
        // The leading colons pick the free function; without them the name would find this member
        // and call itself without end. The angle format is the user's, or 1 without an application
        // object.
        return ::FormatGeoAngle(degrees, positive, negative);
    }
    std::wstring FormatDirectedDistance(double value, wchar_t positive, wchar_t negative) override {
        return ::FormatDirectedDistance(value, positive, negative);
    }
    std::wstring ShortUnitLabel() override {
        const CKVBApp* app = GetKVBApp();
        return app != nullptr ? app->ShortUnitName : L"m";
    }

private:
    CKVBDoc& document_;
};

// Reads the processor's handler directly, so the counts are those of the moment of the call.
// ClearEpochs acts on that same handler and so affects whatever else reads its averaging.
class ProcessorCounters : public AveragingCounters {
public:
    explicit ProcessorCounters(GPSProcess::ThreadHandler& handler) : handler_(handler) {}
    int EpochsLeft() override { return handler_.AveragingEpochsLeft(); }
    int EpochsPerSecond() override { return handler_.EpochsPerSecond(); }
    void ClearEpochs() override { handler_.ClearAveraging(); }

private:
    GPSProcess::ThreadHandler& handler_;
};

// Settings are read anew at each call, so a switch changed during an occupation takes effect at
// the next question.
class DocumentOccupation : public StaticOccupationSource {
public:
    explicit DocumentOccupation(CKVBDoc& document) : document_(document) {}
    // The document's pointer is passed on unchanged, null included.
    GpsCom* Receiver() override { return document_.Receiver(); }
    TextToSpeech& Voice() override { return document_.Voice(); }
    bool IsExternalGps() override { return document_.Settings().IsExternalGps; }
    bool RecordingRawData() override { return document_.Settings().RecRawData; }
    bool VoiceGuidance() override { return document_.Settings().EnableVoiceGuidance; }
    double MetresToLongDistUnits(double metres) override { return document_.MetresToLongDistUnits(metres); }
    int LongUnitCode() override {
        // The unit is brought into range first: a stored 9 reads as 0 and gives 3, kilometres,
        // where LongDistanceUnit alone would give 4, miles.
        return units::LongDistanceUnit(units::DistanceIndex(document_.Settings().DistUnits));
    }
    std::wstring LongUnitLabel() override {
        const CKVBApp* app = GetKVBApp();
        return app != nullptr ? app->LongUnitName : L"km";
    }
    void CheckStatusAlerts() override { document_.CheckStatusAlerts(); }

private:
    CKVBDoc& document_;
};
