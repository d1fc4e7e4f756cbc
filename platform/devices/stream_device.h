// Device stream drivers ("GSR1:", "EMS1:", "ACC1:", "ECM1:", "CPS1:", "BAR1:") and their I/O control
// requests, on Linux. A driver is the FIFO pair Devices/<NAME> (requests) and Devices/<NAME>.reply
// (answers) in the device root, served by a process that holds the request FIFO open for reading
// (tools/simsensors); the frames are in stream_frames.h.
//
// Opening fails when the pair is absent or nobody serves it (opening the request end for writing
// without a reader gives ENXIO): that is how a driver's presence is probed. A shared open coexists
// with other shared opens; an exclusive open locks the pair against every other open.
#pragma once

#include <cstdint>
#include <string>

namespace devices {

inline constexpr int kInvalidDevice = -1;
// How long DeviceIoControl waits for the reply.
inline constexpr int kReplyTimeoutMs = 1000;

// Opens the driver "NAME:" (colon and case optional); a handle, or kInvalidDevice.
int OpenStreamDevice(const std::wstring& name, bool exclusive = false);
// Closes a handle; false for one that is not open.
bool CloseStreamDevice(int handle);

// Sends one request and waits for its reply. The reply's result (the I/O control's BOOL), with its
// output copied into `output` and its length into *bytesReturned (when given). 0, with nothing
// copied, when the handle is not open, the request cannot be written, no whole reply arrives within
// kReplyTimeoutMs, or the reply is longer than outputCapacity.
int DeviceIoControl(int handle, uint32_t code, const void* input, uint32_t inputLength, void* output,
                    uint32_t outputCapacity, uint32_t* bytesReturned);

} // namespace devices
