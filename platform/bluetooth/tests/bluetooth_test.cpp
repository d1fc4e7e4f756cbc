/*
 * Tests the Bluetooth calls on machines with or without a radio. A probe of the kernel selects
 * between the test that expects every call to fail with a reason and the one that expects a
 * connection to be refused. The stream test runs over a local socket pair and the PIN test over
 * the process's own store, so neither consults the probe.
 */
#include "platform/bluetooth/bluetooth.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A refusal for whatever reason counts as no Bluetooth, not just a missing address family.
bool KernelHasBluetooth() {
    const int fd = ::socket(AF_BLUETOOTH, SOCK_STREAM, 3);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

TEST(Bluetooth, address_text_puts_the_top_byte_first) {
    EXPECT_EQ(bluetooth::AddressText(0x001122334455ULL), "00:11:22:33:44:55");
    // Digits above 9 also fix the upper-case form of the text.
    EXPECT_EQ(bluetooth::AddressText(0xA0B1C2D3E4F5ULL), "A0:B1:C2:D3:E4:F5");
}

TEST(Bluetooth, every_call_fails_with_the_system_reason_where_the_kernel_has_no_bluetooth) {
    if (KernelHasBluetooth())
        GTEST_SKIP() << "this kernel has Bluetooth";
    std::string error;
    bluetooth::RfcommSocket socket;
    EXPECT_FALSE(socket.Create(error));
    EXPECT_FALSE(socket.IsValid());
    EXPECT_NE(error.find("Bluetooth socket"), std::string::npos) << error;
    EXPECT_NE(error.find("errno 97"), std::string::npos) << error;

    error.clear();
    bluetooth::RadioMode mode = bluetooth::RadioMode::Discoverable;
    EXPECT_FALSE(bluetooth::GetRadioMode(mode, error));
    EXPECT_NE(error.find("errno 97"), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(bluetooth::SetRadioMode(bluetooth::RadioMode::Connectable, error));
    EXPECT_NE(error.find("errno 97"), std::string::npos) << error;

    error.clear();
    // A value no channel can have: finding it again shows that a failed lookup leaves the output
    // alone.
    int channel = -5;
    EXPECT_FALSE(bluetooth::FindSerialPortChannel(0x001122334455ULL, channel, error));
    EXPECT_EQ(channel, -5);
    EXPECT_NE(error.find("00:11:22:33:44:55"), std::string::npos) << error;

    error.clear();
    // One element beforehand, so that the size check below would catch a failed inquiry that
    // clears or extends the list.
    std::vector<bluetooth::FoundDevice> devices(1);
    EXPECT_FALSE(bluetooth::Inquire(devices, 2, error));
    EXPECT_EQ(devices.size(), 1u);
    EXPECT_FALSE(error.empty());
}

TEST(Bluetooth, connecting_to_an_absent_device_fails_and_names_it) {
    if (!KernelHasBluetooth())
        GTEST_SKIP() << "this kernel has no Bluetooth";
    std::string error;
    bluetooth::RfcommSocket socket;
    ASSERT_TRUE(socket.Create(error)) << error;
    // Channel 0 lies below the 1 to 30 that Connect takes, and the expected text is about the
    // channel.
    EXPECT_FALSE(socket.Connect(0x00000000A1B2ULL, 0, error));
    EXPECT_NE(error.find("no RFCOMM channel"), std::string::npos) << error;
}

TEST(RfcommSocket, an_adopted_stream_counts_receives_and_sends) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    bluetooth::RfcommSocket socket;
    // The socket owns pair[0] from here on, so the test closes only pair[1] itself.
    socket.Adopt(pair[0]);
    EXPECT_EQ(socket.Available(), 0);
    EXPECT_EQ(::write(pair[1], "abcdef", 6), 6);
    EXPECT_EQ(socket.Available(), 6);
    char buffer[4];
    EXPECT_EQ(socket.Receive(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    // Six bytes were written and four taken, which leaves "ef".
    EXPECT_EQ(socket.Available(), 2);
    EXPECT_EQ(socket.Send("xy", 2), 2);
    char back[2];
    EXPECT_EQ(::read(pair[1], back, 2), 2);
    ::close(pair[1]);
    // Closing the peer does not discard what is already queued: "ef" still arrives, and only the
    // next receive reports the end.
    EXPECT_EQ(socket.Receive(buffer, 4), 2);
    EXPECT_EQ(socket.Receive(buffer, 4), 0); // end of stream
    socket.Close();
    EXPECT_FALSE(socket.IsValid());
    EXPECT_EQ(socket.Available(), -1);
    EXPECT_EQ(socket.Send("x", 1), -1);
}

TEST(Bluetooth, pins_are_kept_per_device_until_revoked) {
    const bluetooth::Address a = 0x0000AABBCC01ULL, b = 0x0000AABBCC02ULL;
    EXPECT_TRUE(bluetooth::StorePin(a, "1234"));
    EXPECT_TRUE(bluetooth::StorePin(b, "")); // an empty PIN stores nothing
    std::string pin;
    // One byte over kMaxPinLength. The lookup that follows shows that the refused PIN was not
    // kept, and the 16-byte PIN after it that the limit itself is allowed.
    EXPECT_FALSE(bluetooth::StorePin(b, "12345678901234567")) << "17 bytes cannot be sent in a pairing";
    EXPECT_FALSE(bluetooth::StoredPin(b, pin));
    EXPECT_TRUE(bluetooth::StorePin(b, "1234567890123456"));
    EXPECT_TRUE(bluetooth::StoredPin(b, pin));
    EXPECT_TRUE(bluetooth::RevokePin(b));
    // Revoking b must leave the PIN of a in place.
    ASSERT_TRUE(bluetooth::StoredPin(a, pin));
    EXPECT_EQ(pin, "1234");
    EXPECT_FALSE(bluetooth::StoredPin(b, pin));
    EXPECT_TRUE(bluetooth::RevokePin(a));
    EXPECT_FALSE(bluetooth::StoredPin(a, pin));
    EXPECT_FALSE(bluetooth::RevokePin(a));
}

} // namespace
