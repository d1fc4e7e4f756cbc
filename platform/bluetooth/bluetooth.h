// The handheld's Bluetooth stack on BlueZ: RFCOMM stream sockets, the serial-port service's
// channel through SDP, device inquiry, the radio mode and the PINs kept for pairing.
//
// Every call reports failure by its result and leaves a sentence in `error` that names the
// operation and the system's reason ("Bluetooth socket: Address family not supported by protocol
// (errno 97)"), so a machine whose kernel has no Bluetooth fails clearly instead of hanging.
// PINs never reach `error` or any other text.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bluetooth {

// A 48-bit device address in the low bits, the first written digit pair in the top byte
// ("00:11:22:33:44:55" is 0x001122334455).
using Address = uint64_t;

// Radio modes as the handheld's stack numbers them.
enum class RadioMode : int { Off = 0, Connectable = 1, Discoverable = 2 };

// A device found by an inquiry.
struct FoundDevice {
    std::wstring name; // the remote name, or the address text when the device gives none
    Address address = 0;
};

// "00:11:22:33:44:55".
std::string AddressText(Address address);

// An RFCOMM stream socket; closed when destroyed. Reads and writes may run on other threads than
// the one that closes it.
class RfcommSocket {
public:
    RfcommSocket() = default;
    ~RfcommSocket();
    RfcommSocket(const RfcommSocket&) = delete;
    RfcommSocket& operator=(const RfcommSocket&) = delete;

    // Creates the socket and sizes its buffers; false with `error` when the kernel refuses.
    bool Create(std::string& error);
    // Connects to the channel of the device (1 to 30); false with `error`.
    bool Connect(Address address, int channel, std::string& error);
    // Takes over an already connected stream descriptor (tests run the link over a socket pair).
    void Adopt(int descriptor);
    bool IsValid() const { return fd_ >= 0; }
    void Close();
    // Bytes waiting to be received; -1 on error.
    int Available() const;
    // One receive of at most `size` bytes without waiting: the count, 0 at end of stream, -1 on error.
    int Receive(void* buffer, int size);
    // One send: the count sent, -1 on error.
    int Send(const void* buffer, int size);

private:
    std::atomic<int> fd_{-1};
};

// The RFCOMM channel of the device's serial-port service (class 0x1101) found through SDP.
// On the handheld the stack looked the channel up itself when connecting by service class.
bool FindSerialPortChannel(Address address, int& channel, std::string& error);

// Reads the mode of the first local adapter; false with `error` when there is none.
bool GetRadioMode(RadioMode& mode, std::string& error);
// Sets it: Off takes the adapter down, Connectable brings it up answering pages only,
// Discoverable answers inquiries too.
bool SetRadioMode(RadioMode mode, std::string& error);

// A general inquiry of about `seconds` (rounded to the 1.28 s units of the controller); names read
// for every device found, in the order found.
bool Inquire(std::vector<FoundDevice>& devices, int seconds, std::string& error);

// PINs of the devices, kept in this process for pairing requests: BlueZ asks its pairing agent
// for a PIN when a legacy device pairs, and the program answers from here.
// An empty PIN stores nothing and succeeds; a PIN longer than the 16 bytes a legacy pairing carries
// is refused (false), so the caller learns that it could never be answered.
constexpr std::size_t kMaxPinLength = 16;
bool StorePin(Address address, const std::string& pin);
// Removes the stored PIN and, where the kernel has an adapter, the stored link key of the device,
// so that the next connection pairs again; true when a PIN or a key was there.
bool RevokePin(Address address);
// The stored PIN of a device, or false.
bool StoredPin(Address address, std::string& pin);

} // namespace bluetooth
