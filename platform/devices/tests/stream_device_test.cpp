/*
 * Tests stream device calls end to end over two FIFOs, one for requests and one for replies, and
 * then the frame bytes on their own. The fixture creates the FIFOs, and a test that needs a driver
 * calls Serve, which opens both and starts a thread that decodes requests and writes back whatever
 * the test's function returns. The thread shares the descriptors, the stop flag and the last
 * request code with the test, so it has to be joined before the descriptors are closed.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/devices/stream_device.h"
#include "platform/devices/stream_frames.h"
#include "platform/files/device_root.h"

namespace {

// One driver "TST1:" served by a test thread that answers each request with `answer`'s bytes.
class StreamDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so it needs a writable string, and
        // root_ is taken only afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "veltra-stream-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        ASSERT_TRUE(files::SetDeviceRoot(root_));
        std::filesystem::create_directories(root_ + "/Devices");
        ASSERT_EQ(mkfifo((root_ + "/Devices/TST1").c_str(), 0600), 0);
        ASSERT_EQ(mkfifo((root_ + "/Devices/TST1.reply").c_str(), 0600), 0);
    }
    void TearDown() override {
        // The order matters: the thread uses both descriptors until it is joined. It sees the flag
        // soon, because its poll waits 10 ms at most. A test that never called Serve has no thread
        // to join and still holds -1 in both descriptors.
        stop_ = true;
        if (server_.joinable())
            server_.join();
        if (requestFd_ >= 0)
            close(requestFd_);
        if (replyFd_ >= 0)
            close(replyFd_);
        std::filesystem::remove_all(root_);
    }
    void Serve(std::function<std::vector<uint8_t>(const devices::StreamRequest&)> answer) {
        // Opened for reading and writing, a FIFO on Linux does not wait for a peer and reports no
        // end of file when the client closes. Both are open before the thread starts, so a client
        // can connect as soon as Serve returns.
        requestFd_ = open((root_ + "/Devices/TST1").c_str(), O_RDWR | O_NONBLOCK);
        replyFd_ = open((root_ + "/Devices/TST1.reply").c_str(), O_RDWR | O_NONBLOCK);
        server_ = std::thread([this, answer] {
            // A read may end in the middle of a frame, so bytes collect here until DecodeRequest
            // finds a complete one.
            std::vector<uint8_t> pending;
            while (!stop_) {
                pollfd p{requestFd_, POLLIN, 0};
                if (poll(&p, 1, 10) <= 0)
                    continue;
                uint8_t buffer[256];
                const ssize_t n = read(requestFd_, buffer, sizeof buffer);
                if (n > 0)
                    pending.insert(pending.end(), buffer, buffer + n);
                devices::StreamRequest request;
                size_t used = 0;
                if (devices::DecodeRequest(pending.data(), pending.size(), request, used) !=
                    devices::FrameStatus::Complete)
                    continue;
                // Only the decoded frame is removed; bytes after it are the start of the next
                // request.
                pending.erase(pending.begin(), pending.begin() + static_cast<long>(used));
                ++requests_;
                lastRequest_ = request.code;
                const std::vector<uint8_t> bytes = answer(request);
                // An empty answer writes nothing, which is how a test plays a silent driver. The
                // negation is there because GCC still warns about an unused result after a plain
                // cast to void.
                if (!bytes.empty())
                    (void)!write(replyFd_, bytes.data(), bytes.size());
            }
        });
    }

    std::string root_;
    int requestFd_ = -1, replyFd_ = -1;
    std::thread server_;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::atomic<uint32_t> lastRequest_{0};
};

TEST_F(StreamDeviceTest, a_request_gets_its_reply) {
    Serve([](const devices::StreamRequest& r) {
        devices::StreamReply reply;
        reply.result = 1;
        // Sends back the input size and the output capacity, so the checks below (2 and 8) prove
        // that both reached the driver.
        reply.output = {static_cast<uint8_t>(r.input.size()), static_cast<uint8_t>(r.outputCapacity), 7};
        return devices::EncodeReply(reply);
    });
    const int h = devices::OpenStreamDevice(L"tst1:");
    ASSERT_NE(h, devices::kInvalidDevice);
    const uint8_t in[2] = {9, 9};
    uint8_t out[8] = {};
    uint32_t returned = 0;
    EXPECT_EQ(devices::DeviceIoControl(h, 0x42F3C, in, 2, out, sizeof out, &returned), 1);
    EXPECT_EQ(returned, 3u);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 8);
    EXPECT_EQ(out[2], 7);
    EXPECT_EQ(lastRequest_.load(), 0x42F3Cu);
    EXPECT_TRUE(devices::CloseStreamDevice(h));
    EXPECT_FALSE(devices::CloseStreamDevice(h));
    EXPECT_EQ(devices::DeviceIoControl(h, 1, nullptr, 0, nullptr, 0, nullptr), 0);
}

// No reply, a short frame and one longer than the output buffer fail and copy nothing; a later
// request is not confused by what the failed one left behind.
TEST_F(StreamDeviceTest, bad_replies_fail_and_copy_nothing) {
    // The full reply is 14 bytes: 4 of result, 4 of length and 6 of output. Cut to 9, it stops
    // after the first output byte.
    Serve([](const devices::StreamRequest& r) -> std::vector<uint8_t> {
        devices::StreamReply reply;
        reply.result = 1;
        reply.output = {1, 2, 3, 4, 5, 6};
        std::vector<uint8_t> bytes = devices::EncodeReply(reply);
        switch (r.code) {
        case 1:
            return {}; // no reply
        case 2:
            return std::vector<uint8_t>(bytes.begin(), bytes.begin() + 9); // short
        default:
            return bytes; // 6 bytes of output
        }
    });
    const int h = devices::OpenStreamDevice(L"TST1:");
    ASSERT_NE(h, devices::kInvalidDevice);
    struct Row {
        uint32_t code, capacity;
        int result;
    };
    // The order is part of the test: the last row repeats code 3 with room for exactly 6 bytes and
    // must succeed in spite of the cut frame and the refused reply before it.
    for (const Row& row : {Row{1, 8, 0}, Row{2, 8, 0}, Row{3, 2, 0}, Row{3, 6, 1}}) {
        uint8_t out[8];
        // The 0xEE fill and the 99 are marks that a failed call must leave as they are.
        std::memset(out, 0xEE, sizeof out);
        uint32_t returned = 99;
        EXPECT_EQ(devices::DeviceIoControl(h, row.code, nullptr, 0, out, row.capacity, &returned), row.result)
            << row.code;
        if (row.result == 0) {
            EXPECT_EQ(returned, 99u);
            EXPECT_EQ(out[0], 0xEE);
        } else {
            EXPECT_EQ(returned, 6u);
            EXPECT_EQ(out[5], 6);
        }
    }
    devices::CloseStreamDevice(h);
}

TEST_F(StreamDeviceTest, absent_or_unserved_drivers_do_not_open) {
    // The FIFO exists since SetUp, so it takes more than a matching name in the folder for a
    // device to open.
    EXPECT_EQ(devices::OpenStreamDevice(L"TST1:"), devices::kInvalidDevice); // nobody reads the requests
    EXPECT_EQ(devices::OpenStreamDevice(L"NONE:"), devices::kInvalidDevice);
    EXPECT_EQ(devices::OpenStreamDevice(L"../x"), devices::kInvalidDevice);
    Serve([](const devices::StreamRequest&) { return std::vector<uint8_t>{}; });
    const int shared1 = devices::OpenStreamDevice(L"TST1:");
    const int shared2 = devices::OpenStreamDevice(L"TST1:");
    EXPECT_NE(shared1, devices::kInvalidDevice);
    EXPECT_NE(shared2, devices::kInvalidDevice);
    // The same name that just opened twice is refused with true as the second argument while those
    // two handles are held.
    EXPECT_EQ(devices::OpenStreamDevice(L"TST1:", true), devices::kInvalidDevice);
    devices::CloseStreamDevice(shared1);
    devices::CloseStreamDevice(shared2);
}

TEST(StreamFrames, request_and_reply_frames_are_little_endian) {
    devices::StreamRequest request;
    request.code = 0x01014E24;
    request.input = {0xAB};
    request.outputCapacity = 2;
    // The code's lowest byte 0x24 goes first, then the input length 1, the input byte 0xAB and the
    // capacity 2.
    EXPECT_EQ(devices::EncodeRequest(request),
              (std::vector<uint8_t>{0x24, 0x4E, 0x01, 0x01, 1, 0, 0, 0, 0xAB, 2, 0, 0, 0}));
    // The frame ends after 4 + 4 + 2 = 10 bytes; the 99 lies beyond it and must not be counted in
    // used.
    const std::vector<uint8_t> bytes = {0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 5, 6, 99};
    devices::StreamReply reply;
    size_t used = 0;
    ASSERT_EQ(devices::DecodeReply(bytes.data(), bytes.size(), 2, reply, used), devices::FrameStatus::Complete);
    EXPECT_EQ(reply.result, -1);
    EXPECT_EQ(used, 10u);
    // Two output bytes can never fit a capacity of 1, so this is Invalid, while 9 of the 10 bytes
    // are merely Incomplete and may be completed by a later read.
    EXPECT_EQ(devices::DecodeReply(bytes.data(), bytes.size(), 1, reply, used), devices::FrameStatus::Invalid);
    EXPECT_EQ(devices::DecodeReply(bytes.data(), 9, 2, reply, used), devices::FrameStatus::Incomplete);
}

} // namespace
