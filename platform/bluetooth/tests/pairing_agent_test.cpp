// The pairing agent on a private bus: the test starts its own dbus-daemon, plays bluetoothd's agent
// manager on the name "org.bluez", and asks the registered agent for PINs as bluetoothd would.
#include "platform/bluetooth/pairing_agent.h"
#include "platform/shell/process.h"

#include <dbus/dbus.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// POSIX leaves this declaration to the program. posix_spawn takes the environment as an argument,
// and passing this one on gives the daemon the test's own.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Opens a private connection, so the agent, the manager and the asking side each have their own
// unique name on the bus although they share one process. Null when the bus cannot be reached or
// refuses the registration.
DBusConnection* Connect(const std::string& address) {
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* c = dbus_connection_open_private(address.c_str(), &error);
    if (c && !dbus_bus_register(c, &error)) {
        dbus_connection_close(c);
        dbus_connection_unref(c);
        c = nullptr;
    }
    dbus_error_free(&error);
    if (c)
        dbus_connection_set_exit_on_disconnect(c, FALSE);
    return c;
}

// Clears the caller's pointer, so a second call does nothing. Closing comes before the unref
// because libdbus requires it of private connections.
void Release(DBusConnection*& c) {
    if (!c)
        return;
    dbus_connection_close(c);
    dbus_connection_unref(c);
    c = nullptr;
}

// A session bus of the test's own, on a socket in a fresh directory.
class PrivateBus {
public:
    // False with the reason in `why`, which the fixture turns into a skipped test instead of a
    // failed one.
    bool Start(std::string& why) {
        std::string daemon;
        if (!shell::FindProgram("dbus-daemon", daemon)) {
            why = "dbus-daemon is not installed (Debian package dbus)";
            return false;
        }
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
        // X characters.
        char pattern[] = "/tmp/veltra-bus-XXXXXX";
        if (!::mkdtemp(pattern)) {
            why = "no temporary directory";
            return false;
        }
        dir_ = pattern;
        address_ = "unix:path=" + (dir_ / "bus").string();
        const std::string addressArg = "--address=" + address_;
        // posix_spawn wants pointers to non-const characters and a null at the end. With --nofork
        // the daemon stays the process in pid_, so the destructor can signal it and wait for it.
        std::vector<char*> argv = {daemon.data(),
                                   const_cast<char*>("--session"),
                                   const_cast<char*>(addressArg.c_str()),
                                   const_cast<char*>("--nofork"),
                                   const_cast<char*>("--nopidfile"),
                                   nullptr};
        if (posix_spawn(&pid_, daemon.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
            why = "dbus-daemon did not start";
            return false;
        }
        // The daemon listens once its socket is there; a few seconds at most on a loaded machine.
        for (int i = 0; i < 200; ++i) {
            // Connecting and registering proves that the daemon answers, which the mere presence
            // of its socket file would not.
            if (DBusConnection* c = Connect(address_)) {
                Release(c);
                return true;
            }
            // 200 tries with 25 ms between them come to about five seconds.
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        why = "dbus-daemon did not listen at " + address_;
        return false;
    }
    // Waiting after SIGTERM reaps the child and ensures that it has ended before its directory is
    // removed. The test for a positive pid_ matters because kill with 0 would signal the test's
    // whole process group.
    ~PrivateBus() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        if (!dir_.empty()) {
            // The overload with an error code does not report failures by throwing, which would
            // terminate the program from a destructor.
            std::error_code ignored;
            fs::remove_all(dir_, ignored);
        }
    }
    const std::string& Address() const { return address_; }

private:
    pid_t pid_ = 0;
    fs::path dir_;
    std::string address_;
};

// bluetoothd's agent manager as far as an agent sees it: "org.bluez" owning "/org/bluez" with
// org.bluez.AgentManager1, answering on a thread of its own and noting every call.
class FakeAgentManager {
public:
    struct Call {
        std::string member, sender, path, capability;
    };

    // Takes the name and exports the object before it returns, so an agent started afterwards
    // finds the owner it looks for.
    bool Start(const std::string& address) {
        connection_ = Connect(address);
        if (!connection_)
            return false;
        DBusError error;
        dbus_error_init(&error);
        // Without queueing, a name that is already taken gives a result other than primary owner
        // at once, and Start fails.
        const int owned = dbus_bus_request_name(connection_, "org.bluez", DBUS_NAME_FLAG_DO_NOT_QUEUE, &error);
        dbus_error_free(&error);
        static const DBusObjectPathVTable kVTable = {nullptr, Handle, nullptr, nullptr, nullptr, nullptr};
        if (owned != DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER ||
            !dbus_connection_register_object_path(connection_, "/org/bluez", &kVTable, this))
            return false;
        running_ = true;
        thread_ = std::thread([this] {
            while (running_ && dbus_connection_read_write_dispatch(connection_, 50)) {
            }
        });
        return true;
    }
    // The thread uses the connection until its loop ends, at most about 50 ms after the flag
    // changes when the bus is quiet, so the join must come before Release.
    ~FakeAgentManager() {
        running_ = false;
        if (thread_.joinable())
            thread_.join();
        Release(connection_);
    }
    // Returns a copy made under the lock, because the manager's thread may append while the test
    // reads.
    std::vector<Call> Calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    // Static because libdbus takes a plain function pointer; `self` is the object given at
    // registration. It runs on the manager's thread.
    static DBusHandlerResult Handle(DBusConnection* c, DBusMessage* m, void* self) {
        if (!dbus_message_has_interface(m, "org.bluez.AgentManager1"))
            return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
        // The member and sender strings belong to the message, so they are copied into the record.
        Call call{dbus_message_get_member(m), dbus_message_get_sender(m), {}, {}};
        DBusMessageIter args;
        if (dbus_message_iter_init(m, &args)) {
            const char* text = nullptr;
            if (dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_OBJECT_PATH) {
                dbus_message_iter_get_basic(&args, &text);
                call.path = text;
            }
            // RegisterAgent carries a path and a capability, UnregisterAgent only a path; for the
            // latter the iterator has no next argument and the capability stays empty.
            if (dbus_message_iter_next(&args) && dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_STRING) {
                dbus_message_iter_get_basic(&args, &text);
                call.capability = text;
            }
        }
        {
            // Noted before the reply goes out. The agent's call blocks until that reply, so once
            // Start or Stop has returned, the test finds the entry without waiting.
            auto* manager = static_cast<FakeAgentManager*>(self);
            std::lock_guard lock(manager->mutex_);
            manager->calls_.push_back(call);
        }
        DBusMessage* reply = dbus_message_new_method_return(m);
        dbus_connection_send(c, reply, nullptr);
        dbus_message_unref(reply);
        return DBUS_HANDLER_RESULT_HANDLED;
    }

    DBusConnection* connection_ = nullptr;
    std::atomic<bool> running_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<Call> calls_;
};

// Asks the agent for a device's PIN as bluetoothd does: the PIN, or the name of the error.
struct PinAnswer {
    bool ok = false;
    std::string text; // the PIN, or the error name
};
PinAnswer RequestPinCode(DBusConnection* c, const std::string& agent, const std::string& path, const char* device) {
    DBusMessage* call = dbus_message_new_method_call(agent.c_str(), path.c_str(), "org.bluez.Agent1", "RequestPinCode");
    dbus_message_append_args(call, DBUS_TYPE_OBJECT_PATH, &device, DBUS_TYPE_INVALID);
    DBusError error;
    dbus_error_init(&error);
    // Blocks for up to 5 seconds. An error reply comes back as null with its D-Bus name in
    // `error`, such as "org.bluez.Error.Rejected".
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(c, call, 5000, &error);
    dbus_message_unref(call);
    PinAnswer answer;
    if (reply) {
        const char* pin = nullptr;
        answer.ok = dbus_message_get_args(reply, &error, DBUS_TYPE_STRING, &pin, DBUS_TYPE_INVALID);
        // `pin` points into the reply, so the text must be copied before the unref below.
        if (answer.ok)
            answer.text = pin;
        dbus_message_unref(reply);
    } else {
        answer.text = error.name ? error.name : "";
    }
    dbus_error_free(&error);
    return answer;
}

TEST(DevicePath, gives_the_address_of_bluez_device_paths_only) {
    const struct {
        const char* path;
        bool ok;
        bluetooth::Address address;
    } cases[] = {
        {"/org/bluez/hci0/dev_00_11_22_33_44_55", true, 0x001122334455ULL},
        {"/org/bluez/hci1/dev_a0_B1_c2_D3_e4_F5", true, 0xA0B1C2D3E4F5ULL},
        {"/org/bluez/hci0/dev_FF_FF_FF_FF_FF_FF", true, 0xFFFFFFFFFFFFULL},
        {"dev_00_11_22_33_44_55", false, 0}, // not an object path
        {"/org/bluez/hci0", false, 0},
        {"/org/bluez/hci0/dev_00_11_22_33_44", false, 0},       // five pairs
        {"/org/bluez/hci0/dev_00_11_22_33_44_55_66", false, 0}, // seven
        {"/org/bluez/hci0/dev_00:11:22:33:44:55", false, 0},    // not BlueZ's separator
        {"/org/bluez/hci0/dev_00_11_22_33_44_5G", false, 0},
        {"/org/bluez/hci0/dev_00_11_22_33_44_55/serv", false, 0}, // a service below the device
        {"/org/bluez/hci0/DEV_00_11_22_33_44_55", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        // No case expects 7 as its address, so finding it after a refused path shows that the
        // output was not written.
        bluetooth::Address address = 7;
        EXPECT_EQ(bluetooth::AddressFromDevicePath(c.path, address), c.ok) << c.path;
        EXPECT_EQ(address, c.ok ? c.address : 7) << c.path;
    }
}

class PairingAgentTest : public ::testing::Test {
protected:
    // Each test gets a bus of its own, so names and registrations do not carry over. A skip here
    // also keeps the test body from running.
    void SetUp() override {
        std::string why;
        if (!bus_.Start(why))
            GTEST_SKIP() << why;
    }
    PrivateBus bus_;
};

TEST_F(PairingAgentTest, registers_without_becoming_the_default_and_answers_stored_pins_only) {
    // Declared before the agent and so destroyed after it: even when an assertion leaves the test
    // early, the agent's UnregisterAgent still finds a manager to answer it.
    FakeAgentManager manager;
    ASSERT_TRUE(manager.Start(bus_.Address()));
    // The two addresses differ only in the last byte, so an answer for the wrong device would
    // show.
    const bluetooth::Address kept = 0x001122334455ULL, other = 0x001122334466ULL;
    ASSERT_TRUE(bluetooth::StorePin(kept, "0815"));

    bluetooth::PairingAgent agent;
    std::string error;
    ASSERT_TRUE(agent.Start(bus_.Address(), error)) << error;
    EXPECT_TRUE(agent.IsRegistered());
    std::vector<FakeAgentManager::Call> calls = manager.Calls();
    // Exactly one call also proves that nothing else, such as RequestDefaultAgent, was sent to the
    // manager.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].member, "RegisterAgent") << "never RequestDefaultAgent";
    EXPECT_EQ(calls[0].path, bluetooth::PairingAgent::kObjectPath);
    EXPECT_EQ(calls[0].capability, "KeyboardOnly");

    // A separate connection, because the manager's own is being dispatched by its thread and a
    // blocking call on it would compete with that loop.
    DBusConnection* daemon = Connect(bus_.Address()); // bluetoothd's side of the pairing
    ASSERT_NE(daemon, nullptr);
    // The sender is the agent's unique bus name, the only name it has, so requests go there. The
    // reference points into `calls` and must not be used after `calls` is assigned again below.
    const std::string& agentName = calls[0].sender;
    PinAnswer answer = RequestPinCode(daemon, agentName, calls[0].path, "/org/bluez/hci0/dev_00_11_22_33_44_55");
    EXPECT_TRUE(answer.ok) << answer.text;
    EXPECT_EQ(answer.text, "0815");
    answer = RequestPinCode(daemon, agentName, calls[0].path, "/org/bluez/hci0/dev_00_11_22_33_44_66");
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.text, "org.bluez.Error.Rejected") << "no PIN kept for " << bluetooth::AddressText(other);
    answer = RequestPinCode(daemon, agentName, calls[0].path, "/org/bluez/hci0");
    EXPECT_EQ(answer.text, "org.bluez.Error.Rejected") << "an adapter is no device";

    // D-Bus carries UTF-8 only: a PIN of other bytes is refused, not sent broken (nor does it abort).
    ASSERT_TRUE(bluetooth::StorePin(other, "\xB5\xB5"));
    answer = RequestPinCode(daemon, agentName, calls[0].path, "/org/bluez/hci0/dev_00_11_22_33_44_66");
    EXPECT_EQ(answer.text, "org.bluez.Error.Rejected");
    // The PIN store belongs to the process and not to the fixture, so a PIN left here would reach
    // later tests.
    bluetooth::RevokePin(other);

    // A revoked PIN is no longer given.
    bluetooth::RevokePin(kept);
    answer = RequestPinCode(daemon, agentName, calls[0].path, "/org/bluez/hci0/dev_00_11_22_33_44_55");
    EXPECT_EQ(answer.text, "org.bluez.Error.Rejected");

    agent.Stop();
    EXPECT_FALSE(agent.IsRegistered());
    calls = manager.Calls();
    // The registration and the UnregisterAgent that Stop sends while the bus is still connected.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].member, "UnregisterAgent");
    EXPECT_EQ(calls[1].path, bluetooth::PairingAgent::kObjectPath);
    Release(daemon);
}

// The bus runs but no manager is started, so "org.bluez" has no owner. This separates an absent
// bluetoothd from an unreachable bus, which the next test covers.
TEST_F(PairingAgentTest, does_not_register_where_bluetoothd_does_not_run) {
    bluetooth::PairingAgent agent;
    std::string error;
    EXPECT_FALSE(agent.Start(bus_.Address(), error));
    EXPECT_FALSE(agent.IsRegistered());
    EXPECT_NE(error.find("bluetoothd is not running"), std::string::npos) << error;
}

// Needs no fixture, so it runs even where dbus-daemon is not installed.
TEST(PairingAgent, fails_clearly_without_a_bus) {
    bluetooth::PairingAgent agent;
    std::string error;
    EXPECT_FALSE(agent.Start("unix:path=/nonexistent/veltra-bus", error));
    EXPECT_NE(error.find("connecting to the bus"), std::string::npos) << error;
}

} // namespace
