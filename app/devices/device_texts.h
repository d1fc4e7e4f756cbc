// The texts the serial device parsers put into their records: labels, units and the names of the
// enumerated values. They are string-table texts, so a language module translates them; the parsers
// run on reader threads, so each driver takes a copy of the table when it is opened (on the UI thread)
// and its reader never reaches into the resources. Texts the devices themselves print ("CD", "CPS",
// "TBD") are fixed and not listed here.
#pragma once

#include <array>
#include <functional>
#include <string>

enum DeviceTextId : int {
    kDeviceTextFirst = 3840,
    // Labels.
    kTextFileIndex = kDeviceTextFirst,
    kTextMode,
    kTextFrequency,
    kTextLogId,
    kTextDepth,
    kTextFfSignal,
    kTextCurrent,
    kTextPhase,
    kTextSignal,
    kTextGain,
    kTextProtocol,
    kTextAzimuth,
    kTextPosition,
    kTextAntenna,
    kTextAccessory,
    kTextDepthType,
    kTextBattery,
    kTextVolume,
    kTextLogCurrent,
    kText3HzCurrent,
    kText36Phase,
    kTextDirection,
    kTextCpsCurrent,
    // Units.
    kTextHz,
    kTextMetre,
    kTextDbuv,
    kTextAmps,
    kTextDb,
    kTextMillimetre,
    kTextMilliamp,
    // Locating modes.
    kTextNotDefined,
    kTextActive,
    kTextRadio,
    kTextPower,
    kText8kFaultFind,
    kTextCdFaultFind,
    kTextPassiveAvoidance,
    kTextSonde,
    kTextLowFrequencyFaultFind,
    kTextPipelineCurrentMap,
    kTextStandardLocator,
    // Values of the status fields.
    kTextLeft,
    kTextRight,
    kTextPeak,
    kTextVerticalNull,
    kTextSingle,
    kTextAll,
    kTextNone,
    kTextAFrame,
    kTextPeakNull,
    kTextMarkerProbe,
    kTextSingleProbe,
    kTextSingleAntenna,
    kTextCdClamp,
    kTextCdStethoscope,
    kTextDoubleAntenna,
    kTextStandardStethoscope,
    kTextUnknown,
    kTextLine,
    kTextHigh,
    kTextMedium,
    kTextMediumToLow,
    kTextLow,
    kTextVeryLow,
    kTextOff,
    kTextMinimum,
    kTextMaximum,
    kTextForwards,
    kTextReverse,
    kDeviceTextEnd
};

class DeviceTexts {
public:
    static constexpr int kCount = kDeviceTextEnd - kDeviceTextFirst;

    // The English texts, as the program's own string table holds them.
    static const DeviceTexts& English();
    // Each text from `load` (a string-table lookup); an empty answer keeps the English text.
    static DeviceTexts Load(const std::function<std::wstring(int)>& load);
    // The texts of the current resources (the language module when one is loaded). UI thread only.
    static DeviceTexts FromResources();

    const std::wstring& operator[](DeviceTextId id) const { return texts_[id - kDeviceTextFirst]; }

private:
    std::array<std::wstring, kCount> texts_;
};
