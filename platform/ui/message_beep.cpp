/*
 * Plays a short synthesized tone picked by the icon bits of the type, or passes the type to an
 * installed hook instead. Tone builds a whole WAV file in memory, and MessageBeep makes the five
 * of them once, on the first call that finds no hook. ScopedBeepHook swaps the shared hook slot
 * and puts the earlier value back, so nested hooks must end in reverse order.
 */
#include "platform/ui/message_beep.h"

#include "platform/sound/sound_player.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace ui {

namespace {
std::function<void(unsigned)>& Hook() {
    static std::function<void(unsigned)> hook;
    return hook;
}

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

void PutLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The sound of each kind: a short tone, the pitch telling them apart (the warning and the error
// lower, the information and the question higher), faded in and out so that it does not click.
std::string Tone(unsigned type) {
    double frequency = 660;
    switch (type & 0xF0) {
    case 0x10:
        frequency = 440;
        break;
    case 0x20:
        frequency = 784;
        break;
    case 0x30:
        frequency = 587;
        break;
    case 0x40:
        frequency = 880;
        break;
    default:
        break;
    }
    const int frames = kRate / 8;
    std::string wav = "RIFF";
    // The RIFF size counts what follows it: 36 header bytes plus the samples. With 22050 / 8 =
    // 2756 frames of 2 bytes, that is 36 + 5512 = 5548.
    PutLittleEndian(wav, 36 + frames * 2, 4);
    wav += "WAVEfmt ";
    PutLittleEndian(wav, 16, 4);
    PutLittleEndian(wav, 1, 2); // PCM
    PutLittleEndian(wav, 1, 2); // mono
    PutLittleEndian(wav, kRate, 4);
    PutLittleEndian(wav, kRate * 2, 4);
    PutLittleEndian(wav, 2, 2);
    PutLittleEndian(wav, 16, 2);
    wav += "data";
    PutLittleEndian(wav, frames * 2, 4);
    for (int i = 0; i < frames; ++i) {
        // Half a sine wave over the tone: 0 at the first frame, 1 at frame 1378, nearly 0 at the
        // last.
        const double fade = std::sin(kPi * i / frames);
        const double sample = 9000.0 * fade * std::sin(2 * kPi * frequency * i / kRate);
        PutLittleEndian(wav, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(sample))), 2);
    }
    return wav;
}
} // namespace

void MessageBeep(unsigned type) {
    if (Hook()) {
        Hook()(type);
        return;
    }
    static const std::string tones[] = {Tone(0), Tone(0x10), Tone(0x20), Tone(0x30), Tone(0x40)};
    // 0x30 gives index 3; a kind above 4, such as 0x50, falls back to the tone at index 0.
    const unsigned kind = (type & 0xF0) >> 4;
    sound::PlayWav(tones[kind <= 4 ? kind : 0], L"MessageBeep");
}

ScopedBeepHook::ScopedBeepHook(std::function<void(unsigned)> hook) : previous_(Hook()) {
    Hook() = std::move(hook);
}

ScopedBeepHook::~ScopedBeepHook() {
    Hook() = previous_;
}

} // namespace ui
