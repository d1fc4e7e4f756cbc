/*
 * This code picks a capture backend from a specification string and hands out a source that
 * delivers samples without waiting. The string is read from the environment once, or set by the
 * program, and is kept under a lock; OpenCapture copies it and opens the matching source. Failures
 * along the way go through Silent, which reports the reason and returns a silent source, so
 * callers get something to read from in those cases too. A source then tells its reader by the
 * count whether samples came, none are due yet, or the capture is over.
 */
#include "platform/sound/capture_source.h"

#include "platform/sound/pcm_wav_parse.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

namespace sound {

namespace {

// Guards both choice and chosen.
std::mutex choiceLock;
std::string choice;
// Kept apart from choice because an empty string is a valid choice, meaning the variable was unset
// or empty.
bool chosen = false;

std::int64_t SteadyMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The frames due are computed from the start time, not from the last read, so rounding does not
// add up. After 250 ms, 250 * 16000 / 1000 = 4000 frames are due; if 3000 were delivered, the next
// read gives 1000, or fewer if the buffer is smaller.
class SilentCapture : public CaptureSource {
public:
    explicit SilentCapture(std::int64_t (*clock)()) : clock_(clock ? clock : SteadyMilliseconds), start_(clock_()) {}
    long Read(std::int16_t* frames, std::size_t maxFrames) override {
        const std::int64_t due = (clock_() - start_) * kCaptureRate / 1000;
        const std::int64_t n = std::min<std::int64_t>(due - delivered_, static_cast<std::int64_t>(maxFrames));
        // Nothing is due yet, or the clock stepped back.
        if (n <= 0)
            return 0;
        std::fill_n(frames, static_cast<std::size_t>(n) * kCaptureChannels, std::int16_t{0});
        delivered_ += n;
        return static_cast<long>(n);
    }

private:
    // Must stay declared before start_, whose initializer calls it.
    std::int64_t (*clock_)();
    std::int64_t start_;
    std::int64_t delivered_ = 0;
};

// One sample is one frame here because OpenFile accepts mono files only. The end is reported by
// the read after the last sample, so a file without samples ends at once.
class FileCapture : public CaptureSource {
public:
    explicit FileCapture(std::vector<std::int16_t> samples) : samples_(std::move(samples)) {}
    long Read(std::int16_t* frames, std::size_t maxFrames) override {
        if (next_ >= samples_.size())
            return -1;
        const std::size_t n = std::min(maxFrames, samples_.size() - next_);
        std::copy_n(samples_.begin() + static_cast<std::ptrdiff_t>(next_), n, frames);
        next_ += n;
        return static_cast<long>(n);
    }

private:
    std::vector<std::int16_t> samples_;
    std::size_t next_ = 0;
};

// Owns the PCM handle and closes it on destruction.
class AlsaCapture : public CaptureSource {
public:
    explicit AlsaCapture(snd_pcm_t* pcm) : pcm_(pcm) {}
    ~AlsaCapture() override { snd_pcm_close(pcm_); }
    long Read(std::int16_t* frames, std::size_t maxFrames) override {
        snd_pcm_sframes_t n = snd_pcm_readi(pcm_, frames, maxFrames);
        // The device is opened in non-blocking mode, so this means that no samples have arrived
        // yet, not a failure.
        if (n == -EAGAIN)
            return 0;
        if (n < 0 && snd_pcm_recover(pcm_, static_cast<int>(n), 1) == 0)
            return 0; // an overrun: the samples lost meanwhile are gone, the capture goes on
        return n < 0 ? -1 : static_cast<long>(n);
    }

private:
    snd_pcm_t* pcm_;
};

std::unique_ptr<CaptureSource> Silent(const std::string& why) {
    std::fprintf(stderr, "veltra: sound capture is silent: %s\n", why.c_str());
    return OpenSilentCapture();
}

std::unique_ptr<CaptureSource> OpenFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Silent("cannot read " + path);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    PcmWav wav;
    // Samples are passed on without conversion, so a file with another rate or channel count is
    // refused rather than played at the wrong speed.
    if (!ParsePcmWav(bytes.data(), bytes.size(), wav) || wav.sampleRate != kCaptureRate ||
        wav.channels != kCaptureChannels)
        return Silent(path + " is not a 16 kHz mono 16-bit PCM WAV file");
    return std::make_unique<FileCapture>(std::move(wav.samples));
}

std::unique_ptr<CaptureSource> OpenAlsa() {
    snd_pcm_t* pcm = nullptr;
    int error = snd_pcm_open(&pcm, "default", SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
    if (error < 0)
        return Silent(std::string("ALSA default capture: ") + snd_strerror(error));
    // A second of buffer: the owner's timer reads several times a second.
    error = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, kCaptureChannels,
                               kCaptureRate, 1, 1000000);
    // Capturing begins now, so samples gather before the first Read.
    if (error >= 0)
        error = snd_pcm_start(pcm);
    // Catches a failure of either the setup or the start. No AlsaCapture owns the handle yet, so
    // it is closed here.
    if (error < 0) {
        snd_pcm_close(pcm);
        return Silent(std::string("ALSA default capture: ") + snd_strerror(error));
    }
    return std::make_unique<AlsaCapture>(pcm);
}

} // namespace

std::string CaptureBackend() {
    std::lock_guard<std::mutex> hold(choiceLock);
    // The environment is consulted once at most; a choice set earlier by SelectCaptureBackend
    // keeps it from being read at all.
    if (!chosen) {
        const char* env = std::getenv("VELTRA_SOUND_IN");
        choice = env != nullptr ? env : "";
        chosen = true;
    }
    return choice;
}

void SelectCaptureBackend(const std::string& specification) {
    std::lock_guard<std::mutex> hold(choiceLock);
    choice = specification;
    chosen = true;
}

std::unique_ptr<CaptureSource> OpenCapture() {
    const std::string spec = CaptureBackend();
    if (spec == "silent")
        return OpenSilentCapture();
    // Matches the prefix at position 0 only; the 5 characters of "file:" are then cut off to leave
    // the path.
    if (spec.rfind("file:", 0) == 0)
        return OpenFile(spec.substr(5));
    if (spec.empty() || spec == "alsa")
        return OpenAlsa();
    return Silent("unknown VELTRA_SOUND_IN " + spec);
}

std::unique_ptr<CaptureSource> OpenSilentCapture(std::int64_t (*clock)()) {
    return std::make_unique<SilentCapture>(clock);
}

} // namespace sound
