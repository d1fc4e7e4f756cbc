// The voice: spoken phrases, offsets and values on a thread of its own. Until the speech engine is
// in place the voice is silent and never speaking; the document's guidance and fix announcements
// call it all the same.
#pragma once

class TextToSpeech {
public:
    virtual ~TextToSpeech() = default;
    virtual bool IsSpeaking() { return false; }
    virtual void Stop() {}
    // A phrase of the voice's table by number.
    virtual void SpeakPhrase(int phrase) { (void)phrase; }
    // Offsets in distance unit `unit` (0 metres, 1 and 2 feet, 3 kilometres, 4 miles); with
    // `headingUp` as right/left and in/out instead of east/west and north/south.
    virtual void SpeakOffsets(int unit, double east, double north, bool headingUp, int flag) {
        (void)unit, (void)east, (void)north, (void)headingUp, (void)flag;
    }
    virtual void SpeakValue(int unit, double value, int flag) { (void)unit, (void)value, (void)flag; }
};
