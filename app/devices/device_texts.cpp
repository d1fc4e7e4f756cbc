/*
 * Holds the built-in English texts and fills a DeviceTexts from a lookup function, keeping the
 * English text wherever the lookup answers with an empty string. The English table itself is made
 * by the same Load, with a lookup that finds nothing. Rows and stored texts are matched by
 * position alone, so two compile-time checks hold the table to the count and order of the ids.
 */
#include "app/devices/device_texts.h"

namespace {

struct EnglishText {
    DeviceTextId id;
    const wchar_t* text;
};

// A new id needs its row at the same place here as in the enumeration, or the build stops at the
// assertions below.
constexpr EnglishText kEnglish[] = {
    {kTextFileIndex, L"File Index"},
    {kTextMode, L"Mode"},
    {kTextFrequency, L"Frequency"},
    {kTextLogId, L"Log ID"},
    {kTextDepth, L"Depth"},
    {kTextFfSignal, L"FF Signal"},
    {kTextCurrent, L"Current"},
    {kTextPhase, L"Phase"},
    {kTextSignal, L"Signal"},
    {kTextGain, L"Gain"},
    {kTextProtocol, L"Protocol"},
    {kTextAzimuth, L"Azimuth"},
    {kTextPosition, L"Position"},
    {kTextAntenna, L"Antenna"},
    {kTextAccessory, L"Accessory"},
    {kTextDepthType, L"Depth Type"},
    {kTextBattery, L"Battery"},
    {kTextVolume, L"Volume"},
    {kTextLogCurrent, L"LogCurrent"},
    {kText3HzCurrent, L"3HzCurrent"},
    {kText36Phase, L"3/6 Phase"},
    {kTextDirection, L"Direction"},
    {kTextCpsCurrent, L"CPSCurrent"},
    {kTextHz, L"Hz"},
    {kTextMetre, L"m"},
    {kTextDbuv, L"dBuV"},
    {kTextAmps, L"Amps"},
    {kTextDb, L"dB"},
    {kTextMillimetre, L"mm"},
    {kTextMilliamp, L"mA"},
    {kTextNotDefined, L"Not defined"},
    {kTextActive, L"Active"},
    {kTextRadio, L"Radio"},
    {kTextPower, L"Power"},
    {kText8kFaultFind, L"8K Fault Find"},
    {kTextCdFaultFind, L"CD Fault Find"},
    {kTextPassiveAvoidance, L"Passive Avoidance"},
    {kTextSonde, L"Sonde"},
    {kTextLowFrequencyFaultFind, L"Low Frequency Fault Find"},
    {kTextPipelineCurrentMap, L"Pipeline Current Map"},
    {kTextStandardLocator, L"Standard Locator"},
    {kTextLeft, L"Left"},
    {kTextRight, L"Right"},
    {kTextPeak, L"Peak"},
    {kTextVerticalNull, L"Vertical Null"},
    {kTextSingle, L"Single"},
    {kTextAll, L"All"},
    {kTextNone, L"None"},
    {kTextAFrame, L"A-Frame"},
    {kTextPeakNull, L"Peak Null"},
    {kTextMarkerProbe, L"Marker Probe"},
    {kTextSingleProbe, L"Single Probe"},
    {kTextSingleAntenna, L"Single Antenna"},
    {kTextCdClamp, L"CD Clamp"},
    {kTextCdStethoscope, L"CD Stethoscope"},
    {kTextDoubleAntenna, L"Double Antenna"},
    {kTextStandardStethoscope, L"Standard Stethoscope"},
    {kTextUnknown, L"Unknown"},
    {kTextLine, L"Line"},
    {kTextHigh, L"High"},
    {kTextMedium, L"Medium"},
    {kTextMediumToLow, L"Medium to Low"},
    {kTextLow, L"Low"},
    {kTextVeryLow, L"Very Low"},
    {kTextOff, L"Off"},
    {kTextMinimum, L"Minimum"},
    {kTextMaximum, L"Maximum"},
    {kTextForwards, L"forwards"},
    {kTextReverse, L"reverse"},
};

// Needed beside the order check, which looks at the first kCount rows and would not notice a
// surplus one.
static_assert(sizeof kEnglish / sizeof kEnglish[0] == DeviceTexts::kCount, "one English text for every id");

// Row i must carry the id 3840 + i: row 2 is kTextFrequency, which is 3842.
constexpr bool InIdOrder() {
    for (int i = 0; i < DeviceTexts::kCount; ++i)
        if (kEnglish[i].id != kDeviceTextFirst + i)
            return false;
    return true;
}
static_assert(InIdOrder(), "the English texts follow the ids");

} // namespace

const DeviceTexts& DeviceTexts::English() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid; the language makes this initialisation safe between threads.
    static const DeviceTexts english = Load([](int) { return std::wstring(); });
    return english;
}

DeviceTexts DeviceTexts::Load(const std::function<std::wstring(int)>& load) {
    DeviceTexts texts;
    for (int i = 0; i < kCount; ++i) {
        std::wstring text = load(kEnglish[i].id);
        // The choice is made for each text separately, so a partly translated module gives a
        // mixture of its own texts and English ones.
        texts.texts_[i] = text.empty() ? std::wstring(kEnglish[i].text) : std::move(text);
    }
    return texts;
}
