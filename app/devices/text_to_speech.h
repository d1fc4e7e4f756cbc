// The voice: fix kinds, offsets to a target and distances spoken from the recorded pieces of a voice
// base (voice_base.h), on a worker thread of its own, one job at a time, so the user-interface thread
// never waits for sound. Callers test IsSpeaking and do nothing while it is true; otherwise they call
// Stop and then one Speak operation.
//
// The base is looked up once, when the object is built: the voice-base folder of platform/files, the
// system language's base when it is French, German or Russian, the English base for any other
// language (spoken with that language's rules, speech_rules.h). Without a base or its index every job
// is silent. Stop ends a job within one piece: the worker looks at the request between pieces and in
// the pause between two offsets, and the player within one period.
//
// The Speak operations and IsSpeaking are virtual so the document's tests can put a scripted voice in
// its place.
#pragma once

#include "app/devices/voice_base.h"
#include "app/receiver/win_thread.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TextToSpeech {
public:
    // The system locale's language.
    TextToSpeech();
    // A given system language name in English ("German", "Chinese (Simplified)" with its locale id).
    explicit TextToSpeech(const std::wstring& systemLanguage, int localeId = 0);
    virtual ~TextToSpeech();
    TextToSpeech(const TextToSpeech&) = delete;
    TextToSpeech& operator=(const TextToSpeech&) = delete;

    // Piece n of the base (the fix kinds, the turn phrases); true when the worker runs.
    virtual bool SpeakPhrase(int piece);
    // Offsets in unit kind `unit` (0 metres, 1 and 2 feet, 3 kilometres, 4 miles): east/north, or
    // right/in when `relative`; with `wholeUnits` whole units only.
    virtual bool SpeakOffsets(int unit, double offset1, double offset2, bool relative, bool wholeUnits);
    // A distance v >= 0 in unit kind `unit`.
    virtual bool SpeakValue(int unit, double value, bool wholeUnits);
    // True from the start of a job until its last piece has played.
    virtual bool IsSpeaking();
    // Ends the current job, waiting for it, and clears the job.
    virtual void Stop();

    // What the lookup found.
    const std::wstring& Language() const { return language_; }
    const std::wstring& BaseFolder() const { return baseFolder_; }
    const std::wstring& BaseFile() const { return baseFile_; }
    bool IndexLoaded() const { return indexLoaded_; }

private:
    class ReadThreadHandler : public IThreadHandler {
    public:
        explicit ReadThreadHandler(TextToSpeech& owner) : owner_(owner) {}
        int Run() override;
        void RequestStop() override;
        // Waits up to ms, or less when a stop is asked; false when it was.
        bool Pause(unsigned ms);

        bool busy = false;
        CriticalSection lock;
        std::atomic<bool> stop{false};

    private:
        TextToSpeech& owner_;
        std::mutex pauseMutex_;
        std::condition_variable pauseChanged_;
    };

    void FindVoiceBase(const std::wstring& systemLanguage, int localeId);
    bool StartJob();
    void PlayPiece(int piece);
    void PlayPieces(const std::vector<int>& pieces);

    std::unique_ptr<WinThread> thread_;
    int phraseNumber_ = 0;
    int unitKind_ = 0;
    double offset1_ = 0, offset2_ = 0, value_ = 0;
    bool relative_ = false, wholeUnits_ = false;
    bool phraseJob_ = false, offsetsJob_ = false, valueJob_ = false;
    std::wstring language_;
    std::wstring baseFolder_;
    std::wstring baseFile_;
    std::atomic<bool> indexLoaded_{false};
    voice::PieceIndex pieceIndex_{};
    ReadThreadHandler handler_{*this};
};
