// The records of the four link lists: what the user once typed for a direct-IP server, an NTRIP
// caster, a GPRS access and a GSM number. Text fields are single-byte text in the ANSI code page,
// zero-terminated, holding at most their width minus one characters; secrets are plain here (the
// list files keep them protected).
#pragma once

#include <cstdint>

struct DipData {
    char name[33] = {};
    char host[33] = {};
    int32_t port = 0;
};

struct NtripData {
    char name[33] = {};
    char host[33] = {};
    int32_t port = 0;
    char login[33] = {};
    char password[33] = {};
    char mountPoint[101] = {};
};

struct GprsData {
    char pin[33] = {};
    char accessPoint[33] = {}; // the key of its list
    char login[33] = {};
    char password[33] = {};
};

struct GsmData {
    char pin[9] = {};
    char phone[21] = {}; // the key of its list
};
