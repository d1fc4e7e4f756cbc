/*
 * Answers BlueZ's PIN requests over a private D-Bus connection. Start connects, checks that the
 * service name has an owner, exports the agent object and registers it, and only then starts the
 * dispatcher thread, so the blocking registration call and the dispatch loop do not compete for
 * the connection. That thread hands incoming calls to HandleAgentCall, which turns the device path
 * into an address and looks up the stored PIN. Stop joins the thread first, then unregisters and
 * closes the connection.
 */
#include "platform/bluetooth/pairing_agent.h"

#include <dbus/dbus.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace bluetooth {

namespace {

constexpr const char* kAgentInterface = "org.bluez.Agent1";
constexpr const char* kManagerInterface = "org.bluez.AgentManager1";
constexpr const char* kManagerPath = "/org/bluez";
constexpr const char* kRejected = "org.bluez.Error.Rejected";
constexpr int kCallTimeoutMs = 5000;

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Owns a DBusError and frees it.
struct Error {
    DBusError e;
    Error() { dbus_error_init(&e); }
    ~Error() { dbus_error_free(&e); }
    bool IsSet() const { return dbus_error_is_set(&e); }
    // A call can fail without filling the error, which leaves e.message null; the word "failed"
    // keeps a null pointer out of the concatenation.
    std::string Text(const char* operation) const {
        return std::string("Bluetooth pairing agent: ") + operation + ": " + (IsSet() ? e.message : "failed");
    }
};

// Owns one reference to a message, which may be null. Copying is deleted because two owners would
// drop the same reference twice.
struct MessageRef {
    DBusMessage* m;
    explicit MessageRef(DBusMessage* message) : m(message) {}
    ~MessageRef() {
        if (m)
            dbus_message_unref(m);
    }
    MessageRef(const MessageRef&) = delete;
    MessageRef& operator=(const MessageRef&) = delete;
};

// Sends the reply and gives up the caller's reference; the connection holds its own while the
// message is queued. Null means that libdbus ran out of memory building the reply, and then
// nothing is sent.
void Reply(DBusConnection* connection, DBusMessage* reply) {
    if (reply == nullptr)
        return;
    dbus_connection_send(connection, reply, nullptr);
    dbus_message_unref(reply);
}

// The PIN of the device a RequestPinCode names, or a rejection. D-Bus carries only UTF-8 text, so a
// stored PIN that is not UTF-8 cannot be answered and is rejected too.
DBusMessage* AnswerPinCode(DBusMessage* call) {
    Error error;
    const char* path = nullptr;
    if (!dbus_message_get_args(call, &error.e, DBUS_TYPE_OBJECT_PATH, &path, DBUS_TYPE_INVALID))
        return dbus_message_new_error(call, DBUS_ERROR_INVALID_ARGS, "RequestPinCode takes a device path");
    Address address = 0;
    std::string pin;
    // The order matters: the lookup needs the address from the path, and the UTF-8 check needs the
    // PIN. libdbus may abort the process on an invalid string argument, so the check has to come
    // before the append below.
    if (!AddressFromDevicePath(path, address) || !StoredPin(address, pin) || !dbus_validate_utf8(pin.c_str(), nullptr))
        return dbus_message_new_error(call, kRejected, "no PIN is kept for this device");
    DBusMessage* reply = dbus_message_new_method_return(call);
    const char* text = pin.c_str();
    if (reply)
        dbus_message_append_args(reply, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
    return reply;
}

DBusHandlerResult HandleAgentCall(DBusConnection* connection, DBusMessage* message, void*) {
    if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL ||
        !dbus_message_has_interface(message, kAgentInterface))
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    if (dbus_message_has_member(message, "RequestPinCode"))
        Reply(connection, AnswerPinCode(message));
    else if (dbus_message_has_member(message, "Release") || dbus_message_has_member(message, "Cancel"))
        Reply(connection, dbus_message_new_method_return(message));
    else // passkeys, confirmations and authorisations are the desktop agent's to answer
        Reply(connection, dbus_message_new_error(message, kRejected, "this agent answers PIN requests only"));
    return DBUS_HANDLER_RESULT_HANDLED;
}

// Calls a method of the agent manager with the agent's path (and the capability when given).
bool CallManager(DBusConnection* connection, const std::string& service, const char* method, const char* capability,
                 int timeoutMs, std::string& error) {
    MessageRef call(dbus_message_new_method_call(service.c_str(), kManagerPath, kManagerInterface, method));
    if (call.m == nullptr) {
        error = std::string("Bluetooth pairing agent: ") + method + ": out of memory";
        return false;
    }
    const char* path = PairingAgent::kObjectPath;
    if (capability)
        dbus_message_append_args(call.m, DBUS_TYPE_OBJECT_PATH, &path, DBUS_TYPE_STRING, &capability,
                                 DBUS_TYPE_INVALID);
    else
        dbus_message_append_args(call.m, DBUS_TYPE_OBJECT_PATH, &path, DBUS_TYPE_INVALID);
    Error failure;
    // An error reply from the peer comes back as null with `failure` set, so a non-null reply
    // means that the method succeeded.
    MessageRef reply(dbus_connection_send_with_reply_and_block(connection, call.m, timeoutMs, &failure.e));
    if (reply.m == nullptr) {
        error = failure.Text(method);
        return false;
    }
    return true;
}

} // namespace

bool AddressFromDevicePath(std::string_view path, Address& address) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return false;
    const std::string_view last = path.substr(slash + 1);
    constexpr std::string_view kPrefix = "dev_";
    // Six digit pairs and five separators make 17 characters. The exact length keeps every index
    // in the loop inside `last`.
    if (last.size() != kPrefix.size() + 17 || last.substr(0, kPrefix.size()) != kPrefix)
        return false;
    Address value = 0;
    for (std::size_t pair = 0; pair < 6; ++pair) {
        // Pair 0 starts at index 4 and pair 5 at 19, so the last digit read is at 20, the end of
        // the 21 characters.
        const std::size_t at = kPrefix.size() + 3 * pair;
        if (pair > 0 && last[at - 1] != '_')
            return false;
        const int high = HexValue(last[at]), low = HexValue(last[at + 1]);
        if (high < 0 || low < 0)
            return false;
        // Earlier pairs move up by 8 bits: after 00, 11 and 22 the value is 0x001122.
        value = value << 8 | static_cast<Address>(high << 4 | low);
    }
    address = value;
    return true;
}

// Stop takes a non-null connection as the sign that there is something to undo. The two flags are
// atomic because the dispatcher thread reads `running` and clears `registered` while other threads
// use them.
struct PairingAgent::Impl {
    DBusConnection* connection = nullptr;
    std::string service;
    std::atomic<bool> running{false};
    std::atomic<bool> registered{false};
    std::thread dispatcher;

    // A private connection must be closed before its last reference goes. The dispatcher must have
    // ended by then, since it uses this pointer.
    void Close() {
        if (connection == nullptr)
            return;
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
        connection = nullptr;
    }
};

PairingAgent::PairingAgent() : impl_(std::make_unique<Impl>()) {}

PairingAgent::~PairingAgent() {
    Stop();
}

bool PairingAgent::Start(const std::string& busAddress, std::string& error, const std::string& service) {
    // Ends an earlier run first: assigning to a std::thread that is still joinable would terminate
    // the program.
    Stop();
    static std::once_flag threads;
    std::call_once(threads, [] { dbus_threads_init_default(); });
    Error failure;
    DBusConnection* connection = nullptr;
    if (busAddress.empty()) {
        connection = dbus_bus_get_private(DBUS_BUS_SYSTEM, &failure.e);
    } else {
        connection = dbus_connection_open_private(busAddress.c_str(), &failure.e);
        // dbus_bus_get_private registers with the bus by itself, but a connection opened by
        // address does not, and the bus accepts no other traffic before that.
        if (connection && !dbus_bus_register(connection, &failure.e)) {
            dbus_connection_close(connection);
            dbus_connection_unref(connection);
            connection = nullptr;
        }
    }
    if (connection == nullptr) {
        error = failure.Text("connecting to the bus");
        return false;
    }
    impl_->connection = connection;
    impl_->service = service;
    // Otherwise libdbus would end the whole process when the system bus disconnects.
    dbus_connection_set_exit_on_disconnect(connection, FALSE);
    if (!dbus_bus_name_has_owner(connection, service.c_str(), &failure.e)) {
        error = failure.IsSet() ? failure.Text("looking for bluetoothd")
                                : "Bluetooth pairing agent: bluetoothd is not running (no owner of " + service + ")";
        impl_->Close();
        return false;
    }
    static const DBusObjectPathVTable kVTable = {nullptr, HandleAgentCall, nullptr, nullptr, nullptr, nullptr};
    // Exported before RegisterAgent, so that a request arriving right after the registration finds
    // the object.
    if (!dbus_connection_register_object_path(connection, kObjectPath, &kVTable, nullptr)) {
        error = "Bluetooth pairing agent: cannot export the agent object";
        impl_->Close();
        return false;
    }
    // Registered as an agent only: RequestDefaultAgent would take the desktop's pairings over.
    if (!CallManager(connection, service, "RegisterAgent", kCapability, kCallTimeoutMs, error)) {
        impl_->Close();
        return false;
    }
    impl_->registered = true;
    // Set before the thread starts, or its loop could end at the first test.
    impl_->running = true;
    impl_->dispatcher = std::thread([impl = impl_.get()] {
        // Each round waits at most 100 ms for traffic, so Stop is noticed soon. A lost connection
        // makes the call return false, which ends the loop and clears `registered`.
        while (impl->running && dbus_connection_read_write_dispatch(impl->connection, 100)) {
        }
        impl->registered = false;
    });
    return true;
}

void PairingAgent::Stop() {
    if (impl_->connection == nullptr)
        return;
    impl_->running = false;
    if (impl_->dispatcher.joinable())
        impl_->dispatcher.join();
    // Skipped when the bus is gone. The result is dropped because the connection is closed either
    // way.
    if (dbus_connection_get_is_connected(impl_->connection)) {
        std::string ignored;
        CallManager(impl_->connection, impl_->service, "UnregisterAgent", nullptr, 1000, ignored);
    }
    impl_->registered = false;
    impl_->Close();
}

bool PairingAgent::IsRegistered() const {
    return impl_->registered;
}

bool EnsurePairingAgent(std::string& error) {
    static std::mutex lock;
    static PairingAgent agent;
    // Held through Start, so a second caller waits and then finds the agent registered. After a
    // lost bus IsRegistered is false, and the next call reconnects.
    std::lock_guard guard(lock);
    if (agent.IsRegistered())
        return true;
    return agent.Start({}, error);
}

} // namespace bluetooth
