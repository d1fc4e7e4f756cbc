// The reply records of the receiver's correction links: its modem, the direct IP server, the NTRIP
// caster, the UHF radio and its own Bluetooth radio. Plain values, copied under their locks.
// Texts are 8-bit, zero-terminated and cut to their width.
#pragma once

#include <cstdint>

struct ModemReply {
    enum State : int32_t { kNone = 0, kOff = 1, kOn = 2, kInit = 3, kDialing = 4, kOnline = 5 };
    int32_t state = kNone;
    char power[4] = {};
    char pin[9] = {};
    char band = 0;
    char protocol = 0; // '0' CSD, '1' GPRS
    char cbs = 0;
    char accessPoint[33] = {};
    char login[33] = {};
    char password[33] = {};
    char ipProtocol = 0;
    char phoneNumber[21] = {};
    char kvn = 0;
    int32_t rno = 0;
};

struct DirectIpReply {
    char address[36] = {};
    int32_t port = 0;
    char login[33] = {};
    char password[33] = {};
};

struct NtripParameterReply {
    int32_t port = 0;
    char address[33] = {};
    char login[33] = {};
    char password[33] = {};
};

struct RadioReply {
    static constexpr int kChannels = 128;
    int32_t port = 0;       // port index (A 0, B 1, D 3, F 5)
    int32_t model = 0;      // radio model code
    int32_t powerState = 0; // 0 on, 1 off
    int32_t airSpeed = 0;   // 0 4800 .. 5 19200
    int32_t powerLevel = 0; // 0 low, 1 medium, 2 high, 3 off
    int32_t protocol = 0;   // 1-8, 0 other
    int32_t powerMode = 0;  // 0 automatic, 1 manual
    int32_t channelCount = 0;
    int32_t channel = 0;
    int32_t bandwidth = 0;  // 0 12.5 kHz, 1 25 kHz, 2 other
    int32_t modulation = 0; // 0 4FSK, 1 GMSK, 2 other
    int32_t flagE = 0;
    int32_t flagD = 0;
    double frequencies1[kChannels] = {};
    double frequencies2[kChannels] = {};
};

// One device of the receiver's Bluetooth scan or status.
struct BthDevice {
    char first[128] = {};
    char second[128] = {};
    uint8_t flag = 0;
};

struct BluetoothStatusReply {
    BthDevice devices[3];
};
