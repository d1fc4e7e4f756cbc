// Spoken guidance to a Go To target and of the stakeout offsets. The navigation and stakeout
// panels call these each time they are drawn; one counter shared by both paces the voice, so that
// a phrase comes at most about every 15 calls and never over one still playing.
#include "app/frame/kvb_doc.h"

#include "app/frame/display_units.h"

#include <cmath>

namespace {
constexpr int kCallsPerPhrase = 15;
constexpr int kCallsPerDistance = 90;
constexpr double kSpokenOffsetLimit = 101; // display units
constexpr int kTurnLeftPhrase = 101, kTurnRightPhrase = 102;
} // namespace

void CKVBDoc::SpeakStakeoutOffsets(double east, double north, bool headingUp) {
    if (++guidanceCounter_ < kCallsPerPhrase || voice_->IsSpeaking())
        return;
    guidanceCounter_ = 0;
    if (!(std::fabs(east) < kSpokenOffsetLimit && std::fabs(north) < kSpokenOffsetLimit))
        return;
    voice_->Stop();
    const int unit = Settings().DistUnits;
    if (std::fabs(east) > std::fabs(north))
        voice_->SpeakOffsets(unit, east, 0, headingUp, 1);
    else
        voice_->SpeakOffsets(unit, 0, north, headingUp, 1);
}

void CKVBDoc::SpeakNavigation(double distance, double turn) {
    if (++guidanceCounter_ < kCallsPerPhrase || voice_->IsSpeaking())
        return;
    voice_->Stop();
    if (guidanceCounter_ % kCallsPerPhrase == 0) {
        if (static_cast<int>(std::fabs(turn) * 0.1) >= 1)
            voice_->SpeakPhrase(turn > 0 ? kTurnRightPhrase : kTurnLeftPhrase);
    } else if (guidanceCounter_ > kCallsPerDistance) {
        const int unit = Settings().DistUnits;
        if (distance > 100.0)
            voice_->SpeakValue(units::LongDistanceUnit(units::DistanceIndex(unit)), MetresToLongDistUnits(distance), 0);
        else
            voice_->SpeakValue(unit, MetresToDistUnits(distance), 1);
        guidanceCounter_ = 0;
    }
}
