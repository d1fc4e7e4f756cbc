/*
 * Gives the program serial connections, service lookup, radio control, device inquiry and a PIN
 * store on top of the Linux Bluetooth stack. To reach a device, a caller gets its address from an
 * inquiry, looks up the serial-port channel, then creates and connects a socket. Radio and inquiry
 * calls work on the first adapter the kernel lists, looked up anew on each call. Failures come
 * back as false or -1, with a readable text where the function takes an error string. PINs are
 * kept in process memory behind one mutex and are lost when the process ends.
 */
#include "platform/bluetooth/bluetooth.h"

#include <bluetooth/bluetooth.h>
#include <bluetooth/hci.h>
#include <bluetooth/hci_lib.h>
#include <bluetooth/rfcomm.h>
#include <bluetooth/sdp.h>
#include <bluetooth/sdp_lib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace bluetooth {

namespace {

// The receive buffer the handheld asked of its RFCOMM sockets; sized here through the socket.
constexpr int kSocketBuffer = 102400;

// The code is passed in rather than read from errno here, so a caller can save it before cleanup
// calls overwrite it. Text beyond 255 characters is cut.
std::string SystemError(const char* operation, int code) {
    char text[256];
    std::snprintf(text, sizeof text, "%s: %s (errno %d)", operation, std::strerror(code), code);
    return text;
}

// The stack stores the lowest byte first. For 0x001122334455, b[0] becomes 0x55 and b[5] becomes
// 0x00.
bdaddr_t ToBdaddr(Address address) {
    bdaddr_t b{};
    for (int i = 0; i < 6; ++i)
        b.b[i] = static_cast<uint8_t>(address >> (8 * i));
    return b;
}

// Starts at the highest byte, b[5], and shifts it up as the others follow, which exactly undoes
// ToBdaddr.
Address FromBdaddr(const bdaddr_t& b) {
    Address address = 0;
    for (int i = 5; i >= 0; --i)
        address = (address << 8) | b.b[i];
    return address;
}

// A raw HCI control socket, closed when it goes out of scope.
struct HciControl {
    // Stays -1 when the socket cannot be opened, so users must test it before the first ioctl.
    int fd = ::socket(AF_BLUETOOTH, SOCK_RAW | SOCK_CLOEXEC, BTPROTO_HCI);
    ~HciControl() {
        if (fd >= 0)
            ::close(fd);
    }
};

// The first adapter the kernel knows, up or down.
bool FirstAdapter(int& id, std::string& error) {
    HciControl control;
    if (control.fd < 0) {
        error = SystemError("Bluetooth control socket", errno);
        return false;
    }
    // The list header followed by room for every adapter, as the ioctl fills it.
    alignas(hci_dev_list_req) unsigned char buffer[sizeof(hci_dev_list_req) + HCI_MAX_DEV * sizeof(hci_dev_req)] = {};
    auto* list = reinterpret_cast<hci_dev_list_req*>(buffer);
    // Works both ways: going in it is the room in the buffer, coming back it is the number of
    // adapters filled in.
    list->dev_num = HCI_MAX_DEV;
    if (::ioctl(control.fd, HCIGETDEVLIST, list) < 0) {
        error = SystemError("Bluetooth adapter list", errno);
        return false;
    }
    if (list->dev_num == 0) {
        error = "Bluetooth: no adapter found";
        return false;
    }
    id = list->dev_req[0].dev_id;
    return true;
}

// Guards the map below. Pins() itself takes no lock, so its callers must hold this one for as long
// as they use the reference or an iterator.
std::mutex pinLock;
std::map<Address, std::string>& Pins() {
    static std::map<Address, std::string> pins;
    return pins;
}

} // namespace

std::string AddressText(Address address) {
    // Six pairs of hex digits and five colons make 17 characters, plus the terminator.
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", static_cast<unsigned>(address >> 40 & 0xFF),
                  static_cast<unsigned>(address >> 32 & 0xFF), static_cast<unsigned>(address >> 24 & 0xFF),
                  static_cast<unsigned>(address >> 16 & 0xFF), static_cast<unsigned>(address >> 8 & 0xFF),
                  static_cast<unsigned>(address & 0xFF));
    return text;
}

// ---- RFCOMM socket ----------------------------------------------------------------------------

RfcommSocket::~RfcommSocket() {
    Close();
}

// An earlier socket is closed first, so the object owns at most one. On failure it is left without
// a socket.
bool RfcommSocket::Create(std::string& error) {
    Close();
    const int fd = ::socket(AF_BLUETOOTH, SOCK_STREAM | SOCK_CLOEXEC, BTPROTO_RFCOMM);
    if (fd < 0) {
        error = SystemError("Bluetooth socket", errno);
        return false;
    }
    // Not fatal: the connection works with the kernel's default buffer too.
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kSocketBuffer, sizeof kSocketBuffer);
    fd_ = fd;
    return true;
}

// Needs a prior Create or Adopt. A failed connect leaves the descriptor open; Close, Create, Adopt
// or the destructor releases it.
bool RfcommSocket::Connect(Address address, int channel, std::string& error) {
    if (fd_ < 0) {
        error = "Bluetooth connect: no socket";
        return false;
    }
    // RFCOMM server channels run from 1 to 30. Checking first also keeps the cast to 8 bits below
    // from turning 257 into channel 1.
    if (channel < 1 || channel > 30) {
        error = "Bluetooth connect: no RFCOMM channel for " + AddressText(address);
        return false;
    }
    sockaddr_rc target{};
    target.rc_family = AF_BLUETOOTH;
    target.rc_bdaddr = ToBdaddr(address);
    target.rc_channel = static_cast<uint8_t>(channel);
    if (::connect(fd_.load(), reinterpret_cast<sockaddr*>(&target), sizeof target) < 0) {
        error = SystemError(("Bluetooth connect to " + AddressText(address)).c_str(), errno);
        return false;
    }
    return true;
}

// Takes ownership of the descriptor, which must not be the one already held, because that one is
// closed first.
void RfcommSocket::Adopt(int descriptor) {
    Close();
    fd_ = descriptor;
}

void RfcommSocket::Close() {
    // Swapping in -1 in one step means that of two threads closing at once only one gets the
    // descriptor, so it is closed once.
    const int fd = fd_.exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

int RfcommSocket::Available() const {
    int waiting = 0;
    const int fd = fd_.load();
    if (fd < 0 || ::ioctl(fd, FIONREAD, &waiting) < 0)
        return -1;
    return waiting;
}

// Does not wait: with nothing received yet the result is -1, the same as for an error. For a
// nonzero size, 0 means the peer has closed the connection.
int RfcommSocket::Receive(void* buffer, int size) {
    const int fd = fd_.load();
    if (fd < 0 || size < 0)
        return -1;
    const ssize_t n = ::recv(fd, buffer, static_cast<std::size_t>(size), MSG_DONTWAIT);
    return n < 0 ? -1 : static_cast<int>(n);
}

int RfcommSocket::Send(const void* buffer, int size) {
    const int fd = fd_.load();
    if (fd < 0 || size < 0)
        return -1;
    // Without MSG_NOSIGNAL a closed connection would raise SIGPIPE and could end the process.
    // Fewer bytes than asked may be sent, so callers must look at the returned count.
    const ssize_t n = ::send(fd, buffer, static_cast<std::size_t>(size), MSG_NOSIGNAL);
    return n < 0 ? -1 : static_cast<int>(n);
}

// ---- SDP --------------------------------------------------------------------------------------

bool FindSerialPortChannel(Address address, int& channel, std::string& error) {
    bdaddr_t any{};
    bdaddr_t target = ToBdaddr(address);
    // Cleared so that a failure which sets no errno is reported as EIO and not as some older
    // error.
    errno = 0;
    sdp_session_t* session = sdp_connect(&any, &target, SDP_RETRY_IF_BUSY);
    if (!session) {
        error = SystemError(("Bluetooth service lookup on " + AddressText(address)).c_str(), errno ? errno : EIO);
        return false;
    }
    uuid_t serialPort;
    sdp_uuid16_create(&serialPort, SERIAL_PORT_SVCLASS_ID);
    sdp_list_t* search = sdp_list_append(nullptr, &serialPort);
    // Packs the first and last attribute id into one value, 0x0000 to 0xFFFF, which asks for all
    // attributes.
    uint32_t range = 0x0000FFFF;
    sdp_list_t* attributes = sdp_list_append(nullptr, &range);
    sdp_list_t* records = nullptr;
    const int asked = sdp_service_search_attr_req(session, search, SDP_ATTR_REQ_RANGE, attributes, &records);
    // Saved here because the frees and the session close below may change errno before it is
    // reported.
    const int askError = errno;
    // Only the list nodes are freed; their data are local variables of this function.
    sdp_list_free(search, nullptr);
    sdp_list_free(attributes, nullptr);

    int found = -1;
    for (sdp_list_t* r = records; r && found < 0; r = r->next) {
        auto* record = static_cast<sdp_record_t*>(r->data);
        sdp_list_t* protocols = nullptr;
        if (sdp_get_access_protos(record, &protocols) == 0) {
            const int port = sdp_get_proto_port(protocols, RFCOMM_UUID);
            if (port > 0)
                found = port;
            // Each entry is itself a list, so the inner nodes go before the outer ones. The data
            // they point to belongs to the record, which is freed after the loop.
            for (sdp_list_t* p = protocols; p; p = p->next)
                sdp_list_free(static_cast<sdp_list_t*>(p->data), nullptr);
            sdp_list_free(protocols, nullptr);
        }
    }
    sdp_list_free(records, reinterpret_cast<sdp_free_func_t>(sdp_record_free));
    sdp_close(session);
    // Checked only after the cleanup, so the failure path releases the lists and the session too.
    // A failed request leaves no records to walk.
    if (asked < 0) {
        error = SystemError(("Bluetooth service lookup on " + AddressText(address)).c_str(), askError ? askError : EIO);
        return false;
    }
    if (found < 0) {
        error = "Bluetooth service lookup: " + AddressText(address) + " offers no serial-port service";
        return false;
    }
    channel = found;
    return true;
}

// ---- Radio ------------------------------------------------------------------------------------

bool GetRadioMode(RadioMode& mode, std::string& error) {
    int id = 0;
    if (!FirstAdapter(id, error))
        return false;
    hci_dev_info info{};
    if (hci_devinfo(id, &info) < 0) {
        error = SystemError("Bluetooth adapter state", errno);
        return false;
    }
    // Being up is tested first, so a downed adapter counts as off whatever its scan flags say. One
    // that is up without inquiry scan counts as connectable; page scan is not looked at.
    if (!hci_test_bit(HCI_UP, &info.flags))
        mode = RadioMode::Off;
    else if (hci_test_bit(HCI_ISCAN, &info.flags))
        mode = RadioMode::Discoverable;
    else
        mode = RadioMode::Connectable;
    return true;
}

bool SetRadioMode(RadioMode mode, std::string& error) {
    int id = 0;
    if (!FirstAdapter(id, error))
        return false;
    HciControl control;
    if (control.fd < 0) {
        error = SystemError("Bluetooth control socket", errno);
        return false;
    }
    if (mode == RadioMode::Off) {
        if (::ioctl(control.fd, HCIDEVDOWN, id) < 0) {
            error = SystemError("Bluetooth adapter down", errno);
            return false;
        }
        return true;
    }
    // An adapter that is already up is fine. It has to be up before the scan mode is set, since
    // the kernel refuses that on a downed one.
    if (::ioctl(control.fd, HCIDEVUP, id) < 0 && errno != EALREADY) {
        error = SystemError("Bluetooth adapter up", errno);
        return false;
    }
    hci_dev_req scan{};
    scan.dev_id = static_cast<uint16_t>(id);
    // Page scan lets devices connect; inquiry scan additionally lets them find this one.
    scan.dev_opt = mode == RadioMode::Discoverable ? (SCAN_PAGE | SCAN_INQUIRY) : SCAN_PAGE;
    if (::ioctl(control.fd, HCISETSCAN, &scan) < 0) {
        error = SystemError("Bluetooth scan mode", errno);
        return false;
    }
    return true;
}

// ---- Inquiry ----------------------------------------------------------------------------------

bool Inquire(std::vector<FoundDevice>& devices, int seconds, std::string& error) {
    int id = 0;
    if (!FirstAdapter(id, error))
        return false;
    constexpr int kMaxResponses = 255;
    inquiry_info* found = nullptr;
    // Inquiry length counts in units of 1.28 seconds and is rounded up: 10 seconds give (1000 +
    // 127) / 128 = 8 units, or 10.24 seconds. One second or less gives one unit.
    const int length = seconds <= 1 ? 1 : (seconds * 100 + 127) / 128;
    const int count = hci_inquiry(id, length, kMaxResponses, nullptr, &found, IREQ_CACHE_FLUSH);
    if (count < 0) {
        error = SystemError("Bluetooth inquiry", errno);
        return false;
    }
    // The inquiry allocated the array because found was null, so it must be released with the
    // library's own function.
    std::unique_ptr<inquiry_info, void (*)(void*)> owned(found, bt_free);
    const int device = hci_open_dev(id);
    // Cleared only once the inquiry has succeeded, so a failed one keeps the caller's earlier
    // list.
    devices.clear();
    for (int i = 0; i < count; ++i) {
        FoundDevice entry;
        entry.address = FromBdaddr(found[i].bdaddr);
        char name[249] = {};
        // Asking for a name may take up to 10 seconds per device. If that fails, the name is empty
        // or the adapter did not open, the address stands in as the name.
        if (device >= 0 && hci_read_remote_name(device, &found[i].bdaddr, sizeof name, name, 10000) == 0 && name[0]) {
            // Going through unsigned char keeps bytes from 0x80 up positive; 0xE9 would otherwise
            // widen to a negative value where char is signed.
            for (const char* c = name; *c; ++c)
                entry.name += static_cast<wchar_t>(static_cast<unsigned char>(*c));
        } else {
            const std::string text = AddressText(entry.address);
            entry.name.assign(text.begin(), text.end());
        }
        devices.push_back(std::move(entry));
    }
    if (device >= 0)
        hci_close_dev(device);
    return true;
}

// ---- PINs -------------------------------------------------------------------------------------

bool StorePin(Address address, const std::string& pin) {
    // An empty PIN counts as success but stores nothing, and one stored earlier stays.
    if (pin.empty())
        return true;
    if (pin.size() > kMaxPinLength)
        return false;
    std::lock_guard lock(pinLock);
    Pins()[address] = pin;
    return true;
}

// True when a PIN or a link key stored in the adapter was removed. Having no adapter is not an
// error, since the PIN part is done by then.
bool RevokePin(Address address) {
    bool had = false;
    {
        // The lock covers only the map, so other PIN calls do not wait for the adapter, which may
        // take up to a second.
        std::lock_guard lock(pinLock);
        had = Pins().erase(address) > 0;
    }
    int id = 0;
    std::string ignored;
    if (FirstAdapter(id, ignored)) {
        const int device = hci_open_dev(id);
        if (device >= 0) {
            bdaddr_t target = ToBdaddr(address);
            if (hci_delete_stored_link_key(device, &target, 0, 1000) == 0)
                had = true;
            hci_close_dev(device);
        }
    }
    return had;
}

// Copies the PIN out under the lock, so the caller's string stays valid after a later revoke. When
// none is stored, it is left unchanged.
bool StoredPin(Address address, std::string& pin) {
    std::lock_guard lock(pinLock);
    const auto it = Pins().find(address);
    if (it == Pins().end())
        return false;
    pin = it->second;
    return true;
}

} // namespace bluetooth
