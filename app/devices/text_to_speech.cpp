/*
 * Speaks phrases, values and offsets by playing numbered WAV pieces cut from a voice base file.
 * Each Speak method stops the job before it, stores its arguments, sets one job flag and starts a
 * worker, which asks the speech rules for the list of pieces and plays them in turn. The arguments
 * need no lock because they are written only after Stop has joined the old worker and before the
 * new one starts. The busy flag is shared while a job runs and has its own lock.
 */
#include "app/devices/text_to_speech.h"

#include "app/devices/speech_rules.h"
#include "platform/files/device_folders.h"
#include "platform/files/file_modes.h"
#include "platform/files/file_ops.h"
#include "platform/sound/sound_player.h"
#include "platform/ui/locale.h"

#include <chrono>

namespace {

constexpr unsigned kOffsetsPauseMs = 1000;

} // namespace

TextToSpeech::TextToSpeech() {
    const ui::LocaleInfo locale = ui::SystemLocale();
    FindVoiceBase(locale.englishLanguage, locale.lcid);
}

TextToSpeech::TextToSpeech(const std::wstring& systemLanguage, int localeId) {
    FindVoiceBase(systemLanguage, localeId);
}

// The worker uses this object's fields, so it must have ended before they are destroyed.
TextToSpeech::~TextToSpeech() {
    Stop();
}

// Cuts the name at " (", so "Chinese (Simplified)" with id 2052 becomes "SChinese"; a name without
// it is kept whole. The language goes on choosing the speech rules even where the base falls back
// to English.
void TextToSpeech::FindVoiceBase(const std::wstring& systemLanguage, int localeId) {
    baseFolder_ = files::VoiceBaseFolder();
    language_ = systemLanguage.substr(0, systemLanguage.find(L" ("));
    // Chinese keeps its script as a letter in front.
    if (localeId == 1028)
        language_ = L"T" + language_;
    else if (localeId == 2052)
        language_ = L"S" + language_;
    const bool ownBase = language_ == L"French" || language_ == L"German" || language_ == L"Russian";
    const std::wstring base = ownBase ? language_ : L"English";
    baseFile_ = base + L"TTSBase.dat";
    std::string index;
    // If the index cannot be read indexLoaded_ is not set, and jobs then start and end without
    // sound.
    if (files::ReadBinaryFile(baseFolder_ + base + L"TTSBaseIndex.dat", index)) {
        pieceIndex_ = voice::ReadPieceIndex(index);
        indexLoaded_ = true;
    }
}

bool TextToSpeech::SpeakPhrase(int piece) {
    // Must come before the fields are written: it waits for the worker that may be reading them
    // and clears the other job flags.
    Stop();
    phraseNumber_ = piece;
    phraseJob_ = true;
    return StartJob();
}

bool TextToSpeech::SpeakOffsets(int unit, double offset1, double offset2, bool relative, bool wholeUnits) {
    Stop();
    unitKind_ = unit;
    offset1_ = offset1;
    offset2_ = offset2;
    relative_ = relative;
    wholeUnits_ = wholeUnits;
    offsetsJob_ = true;
    return StartJob();
}

bool TextToSpeech::SpeakValue(int unit, double value, bool wholeUnits) {
    Stop();
    unitKind_ = unit;
    value_ = value;
    wholeUnits_ = wholeUnits;
    valueJob_ = true;
    return StartJob();
}

bool TextToSpeech::StartJob() {
    // Busy from the start, so a caller testing IsSpeaking right after never starts a second job.
    {
        CriticalSection::Lock hold(handler_.lock);
        handler_.busy = true;
    }
    thread_ = std::make_unique<WinThread>(handler_);
    // Without a thread nobody would clear the busy flag, so it is taken back below.
    if (thread_->HasHandle())
        return true;
    thread_.reset();
    CriticalSection::Lock hold(handler_.lock);
    handler_.busy = false;
    return false;
}

bool TextToSpeech::IsSpeaking() {
    CriticalSection::Lock hold(handler_.lock);
    return handler_.busy;
}

// Waits without a time limit until the worker has ended, and does no harm when there is none.
void TextToSpeech::Stop() {
    if (thread_) {
        thread_->RequestStop();
        thread_->Wait(kInfinite);
        thread_.reset();
    }
    // Reset only after the join; any earlier, the old worker could miss the request, and left set
    // it would end the next job at once.
    handler_.stop = false;
    phraseJob_ = offsetsJob_ = valueJob_ = false;
}

void TextToSpeech::PlayPiece(int piece) {
    if (piece < 0 || piece >= voice::kPieceCount)
        return;
    // The base is opened anew for each piece. If that fails, the flag silences the rest of this
    // job and later ones too.
    FILE* base = files::OpenFile(baseFolder_ + baseFile_, "rb");
    if (base == nullptr) {
        indexLoaded_ = false;
        return;
    }
    std::string bytes;
    // Stays -1 if the seek fails, so that nothing is read.
    long size = -1;
    if (std::fseek(base, 0, SEEK_END) == 0)
        size = std::ftell(base);
    const bool read = size >= 0 && voice::ReadPiece(base, static_cast<std::uint64_t>(size), pieceIndex_, piece, bytes);
    std::fclose(base);
    if (!read)
        return; // an entry past the end, or no WAV: the piece is skipped
    // The piece becomes a short-lived file beside the base, deleted again after the play.
    const std::wstring file = baseFolder_ + voice::PieceFileName(piece);
    if (!files::WriteBinaryFile(file, bytes))
        return;
    sound::PlaySoundFile(file, &handler_.stop);
    files::DeleteFile(file);
}

// Looks for a stop request before each piece. indexLoaded_ is tested every time because PlayPiece
// can clear it midway.
void TextToSpeech::PlayPieces(const std::vector<int>& pieces) {
    for (int piece : pieces) {
        if (handler_.stop)
            return;
        if (piece == voice::kPause) {
            if (!handler_.Pause(kOffsetsPauseMs))
                return;
        } else if (indexLoaded_) {
            PlayPiece(piece);
        }
    }
}

int TextToSpeech::ReadThreadHandler::Run() {
    {
        CriticalSection::Lock hold(lock);
        busy = true;
    }
    TextToSpeech& o = owner_;
    if (o.indexLoaded_) {
        if (o.phraseJob_)
            o.PlayPiece(o.phraseNumber_);
        else if (o.offsetsJob_)
            o.PlayPieces(
                voice::OffsetsSpeech(o.language_, o.unitKind_, o.offset1_, o.offset2_, o.relative_, o.wholeUnits_));
        else if (o.valueJob_)
            o.PlayPieces(voice::ValueSpeech(o.language_, o.unitKind_, o.value_, o.wholeUnits_));
    }
    // Cleared last, when the job fields are no longer read.
    CriticalSection::Lock hold(lock);
    busy = false;
    return 0;
}

// The flag is set under the mutex of the pause. Otherwise it could change between the worker's
// test and its sleep, the wake-up would be lost, and the pause would run its full time.
void TextToSpeech::ReadThreadHandler::RequestStop() {
    {
        std::lock_guard hold(pauseMutex_);
        stop = true;
    }
    pauseChanged_.notify_all();
}

// True when the whole time has passed, false when a stop came before or during the wait. The
// condition also keeps a spurious wake-up from cutting the pause short.
bool TextToSpeech::ReadThreadHandler::Pause(unsigned ms) {
    std::unique_lock hold(pauseMutex_);
    return !pauseChanged_.wait_for(hold, std::chrono::milliseconds(ms), [&] { return stop.load(); });
}
