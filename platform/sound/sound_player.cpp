/*
 * Parses a WAV held in memory, then either hands its samples to the installed hook or writes them
 * period by period to an output opened for its format. A sound given by path is first read whole
 * into memory and goes the same way. The hook is process-wide state behind one mutex, and scoped
 * objects swap it in and put the previous one back, so they must end in the reverse order of their
 * creation.
 */
#include "platform/sound/sound_player.h"

#include "platform/files/file_modes.h"
#include "platform/sound/playback_outputs.h"

#include <mutex>

namespace sound {

namespace {

std::mutex& HookMutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<bool(const PlayedSound&)>& Hook() {
    static std::function<bool(const PlayedSound&)> hook;
    return hook;
}

bool Stopped(const std::atomic<bool>* stop) {
    return stop != nullptr && stop->load();
}

} // namespace

bool PlayWav(std::string_view wav, const std::wstring& name, const std::atomic<bool>* stop) {
    WavFormat format;
    if (!ReadWavHeader(wav, format))
        return false;
    const std::string_view samples = wav.substr(format.dataOffset, format.dataLength);
    {
        // The hook is copied out and run without the lock, so a hook may itself play a sound or
        // install another hook without a deadlock.
        std::function<bool(const PlayedSound&)> hook;
        {
            std::lock_guard lock(HookMutex());
            hook = Hook();
        }
        if (hook)
            return hook(PlayedSound{name, format, std::string(samples)});
    }
    if (Stopped(stop))
        return true;
    const std::unique_ptr<PlaybackOutput> output = OpenPlaybackOutput(format);
    if (!output)
        return false;
    // About 50 ms a period: a stop is heard within one.
    const std::size_t frameBytes = format.FrameBytes();
    // Dividing first keeps the period to whole frames: 22050 Hz mono 16-bit gives 1102 * 2 = 2204
    // bytes. A rate below 20 gives 0, with which the loop would not advance, hence the single
    // frame.
    std::size_t period = format.sampleRate / 20 * frameBytes;
    if (period == 0)
        period = frameBytes;
    for (std::size_t at = 0; at < samples.size(); at += period) {
        if (Stopped(stop)) {
            output->Abandon();
            return true;
        }
        if (!output->Write(samples.substr(at, period)))
            return false;
    }
    output->Finish();
    return true;
}

bool PlaySoundFile(const std::wstring& devicePath, const std::atomic<bool>* stop) {
    std::string bytes;
    if (!files::ReadBinaryFile(devicePath, bytes))
        return false;
    return PlayWav(bytes, devicePath, stop);
}

ScopedPlaybackHook::ScopedPlaybackHook(std::function<bool(const PlayedSound&)> hook) {
    std::lock_guard lock(HookMutex());
    previous_ = std::move(Hook());
    Hook() = std::move(hook);
}

ScopedPlaybackHook::~ScopedPlaybackHook() {
    std::lock_guard lock(HookMutex());
    Hook() = std::move(previous_);
}

} // namespace sound
