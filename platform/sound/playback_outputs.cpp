/*
 * This code opens one of three playback outputs and feeds it whole frames: a sound device, a WAV
 * file that is added to, or a timed silence. OpenPlaybackOutput chooses from the environment, and
 * the open functions return null on failure so that it can fall back. The caller writes periods
 * one after another and then finishes, or abandons the play on a stop. Device and file outputs own
 * their handle and close it on destruction.
 */
#include "platform/sound/playback_outputs.h"

#include "platform/time/tick_count.h"

#include <alsa/asoundlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace sound {

namespace {

// ALSA reports a missing card on stderr by itself; the caller falls back to silence instead.
void QuietAlsaError(const char*, int, const char*, int, const char*, ...) {}

class AlsaOutput : public PlaybackOutput {
public:
    AlsaOutput(snd_pcm_t* pcm, std::size_t frameBytes) : pcm_(pcm), frameBytes_(frameBytes) {}
    ~AlsaOutput() override { snd_pcm_close(pcm_); }

    // The device may take fewer frames than offered, so the loop advances by what was accepted.
    // Counts are in frames and the pointer moves in bytes: 100 frames of 16-bit stereo move it by
    // 400.
    bool Write(std::string_view frames) override {
        const char* at = frames.data();
        snd_pcm_uframes_t left = frames.size() / frameBytes_;
        while (left > 0) {
            const snd_pcm_sframes_t done = snd_pcm_writei(pcm_, at, left);
            if (done < 0) {
                // An underrun between periods is recovered; anything else ends the play.
                if (snd_pcm_recover(pcm_, static_cast<int>(done), 1) < 0)
                    return false;
                // The position has not moved, so the same frames are offered again after the
                // recovery.
                continue;
            }
            at += static_cast<std::size_t>(done) * frameBytes_;
            left -= static_cast<snd_pcm_uframes_t>(done);
        }
        return true;
    }
    // Draining blocks until the queued frames have played, while dropping in Abandon discards them
    // at once.
    void Finish() override { snd_pcm_drain(pcm_); }
    void Abandon() override { snd_pcm_drop(pcm_); }

private:
    snd_pcm_t* pcm_;
    std::size_t frameBytes_;
};

// Appends samples to a plain 44-byte-header WAV and keeps its two sizes right after every play.
class FileOutput : public PlaybackOutput {
public:
    explicit FileOutput(std::FILE* file) : file_(file) {}
    ~FileOutput() override {
        UpdateSizes();
        std::fclose(file_);
    }

    bool Write(std::string_view frames) override {
        return std::fwrite(frames.data(), 1, frames.size(), file_) == frames.size();
    }
    void Finish() override { UpdateSizes(); }

private:
    // Rewrites the two sizes from the real file length: a file of 1044 bytes gets 1036 at offset 4
    // and 1000 at offset 40. It leaves the position at the end, so the next Write appends.
    void UpdateSizes() {
        std::fflush(file_);
        if (std::fseek(file_, 0, SEEK_END) != 0)
            return;
        const long size = std::ftell(file_);
        // Too short to hold the header, so there are no size fields to patch.
        if (size < 44)
            return;
        const auto put = [&](long at, std::uint32_t v) {
            // WAV sizes are stored low byte first, whatever the byte order of the host.
            unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                  static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
            std::fseek(file_, at, SEEK_SET);
            std::fwrite(b, 1, 4, file_);
        };
        put(4, static_cast<std::uint32_t>(size - 8));
        put(40, static_cast<std::uint32_t>(size - 44));
        std::fflush(file_);
        std::fseek(file_, 0, SEEK_END);
    }

    std::FILE* file_;
};

// Takes the time the frames would take on a device, measured from the first period, so the
// pace does not drift with the caller's own work.
class SilentOutput : public PlaybackOutput {
public:
    explicit SilentOutput(const WavFormat& format) : format_(format) {}

    bool Write(std::string_view frames) override {
        // The total is kept rather than a time per period, so rounding does not build up. At 16000
        // frames a second, 8000 frames are due at 500 ms; if 480 ms have passed, the call sleeps
        // for 20.
        framesWritten_ += frames.size() / format_.FrameBytes();
        const unsigned long long dueMs = framesWritten_ * 1000ull / format_.sampleRate;
        // Unsigned subtraction gives the right elapsed time even when the tick count wraps past
        // zero.
        const std::uint32_t elapsed = devclock::GetTickCount() - startMs_;
        if (dueMs > elapsed)
            devclock::Sleep(static_cast<std::uint32_t>(dueMs - elapsed));
        return true;
    }
    void Finish() override {}

private:
    WavFormat format_;
    std::uint32_t startMs_ = devclock::GetTickCount();
    unsigned long long framesWritten_ = 0;
};

bool SameFormat(const WavFormat& a, const WavFormat& b) {
    return a.channels == b.channels && a.sampleRate == b.sampleRate && a.bitsPerSample == b.bitsPerSample;
}

} // namespace

std::unique_ptr<PlaybackOutput> OpenAlsaOutput(const std::string& pcmName, const WavFormat& format) {
    // The initializer of a static local runs once, so the process-wide handler is installed on the
    // first open only.
    static const bool quiet = [] {
        snd_lib_error_set_handler(QuietAlsaError);
        return true;
    }();
    (void)quiet;
    snd_pcm_t* pcm = nullptr;
    // Mode 0 opens the device in blocking mode, so Write waits for room instead of failing when
    // the buffer is full.
    if (snd_pcm_open(&pcm, pcmName.c_str(), SND_PCM_STREAM_PLAYBACK, 0) < 0)
        return nullptr;
    // WAV stores 8-bit samples unsigned and 16-bit samples signed.
    const snd_pcm_format_t sampleFormat = format.bitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
    if (snd_pcm_set_params(pcm, sampleFormat, SND_PCM_ACCESS_RW_INTERLEAVED, format.channels, format.sampleRate, 1,
                           200000) < 0) {
        snd_pcm_close(pcm);
        return nullptr;
    }
    return std::make_unique<AlsaOutput>(pcm, format.FrameBytes());
}

std::unique_ptr<PlaybackOutput> OpenFileOutput(const std::string& hostPath, const WavFormat& format) {
    // Opening for update keeps the existing content. The creating mode would empty the file, so it
    // is tried only after this fails.
    std::FILE* file = std::fopen(hostPath.c_str(), "r+b");
    if (file == nullptr)
        file = std::fopen(hostPath.c_str(), "w+b");
    if (file == nullptr)
        return nullptr;
    std::fseek(file, 0, SEEK_END);
    if (std::ftell(file) == 0) {
        // The data size starts at 0 and is corrected by UpdateSizes once samples have been
        // written.
        const std::string header = PlainWavHeader(format, 0);
        if (std::fwrite(header.data(), 1, header.size(), file) != header.size()) {
            std::fclose(file);
            return nullptr;
        }
    } else {
        // Only a file this output began, in the same format, is added to.
        char header[44];
        WavFormat existing;
        std::fseek(file, 0, SEEK_SET);
        // The data must begin at byte 44 because UpdateSizes patches fixed offsets, and the format
        // must match because one header describes all the samples.
        if (std::fread(header, 1, sizeof header, file) != sizeof header ||
            !ReadWavHeader(std::string_view(header, sizeof header), existing) || existing.dataOffset != 44 ||
            !SameFormat(existing, format)) {
            std::fclose(file);
            return nullptr;
        }
        // Besides placing new samples after the old ones, this seek is what C requires between
        // reading and writing on the same stream.
        std::fseek(file, 0, SEEK_END);
    }
    return std::make_unique<FileOutput>(file);
}

std::unique_ptr<PlaybackOutput> OpenSilentOutput(const WavFormat& format) {
    return std::make_unique<SilentOutput>(format);
}

std::unique_ptr<PlaybackOutput> OpenPlaybackOutput(const WavFormat& format) {
    const char* named = std::getenv("VELTRA_SOUND_OUT");
    const std::string choice = named ? named : "";
    // A named file that fails gives null, not silence, so the caller learns that its output was
    // not produced.
    if (choice.rfind("file:", 0) == 0)
        return OpenFileOutput(choice.substr(5), format);
    std::string pcm = "default";
    // A bare "alsa:" keeps the default device, as does a value with neither prefix.
    if (choice.rfind("alsa:", 0) == 0 && choice.size() > 5)
        pcm = choice.substr(5);
    if (auto alsa = OpenAlsaOutput(pcm, format))
        return alsa;
    return OpenSilentOutput(format);
}

} // namespace sound
