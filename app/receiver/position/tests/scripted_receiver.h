// A receiver driver that publishes the epochs a test hands it, one per WaitForEpoch, and tells
// the test when the position thread has finished with them.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "app/receiver/gps_com.h"

class ScriptedReceiver : public GpsCom {
public:
    explicit ScriptedReceiver(int rate = 1) : rate_(rate) {}

    bool WaitForEpoch() override {
        std::unique_lock<std::mutex> lock(mutex_);
        struct Inside { // runs under the lock at entry and at every return
            explicit Inside(int& count, int& most) : count_(count) { most = std::max(most, ++count_); }
            ~Inside() { --count_; }
            int& count_;
        } inside(inside_, mostInside_);
        ++waits_;
        idle_ = true;
        changed_.notify_all();
        if (holdIdle_)
            changed_.wait(lock, [&] { return !queue_.empty() || !holdIdle_; });
        if (!changed_.wait_for(lock, std::chrono::milliseconds(20), [&] { return !queue_.empty(); }))
            return false;
        current_ = queue_.front();
        queue_.pop_front();
        idle_ = false;
        return true;
    }
    bool GetPosition(GpsPositionRecord& position) override {
        std::lock_guard<std::mutex> lock(mutex_);
        position = current_;
        return true;
    }
    int GetNmeaRate() override { return rate_; }
    int GetReceiverKind() override { return 0; }
    void SetReceiverKind(int) override {}

    // Publishes one epoch and waits until the position thread has processed it.
    void Publish(const GpsPositionRecord& record) {
        std::unique_lock<std::mutex> lock(mutex_);
        queue_.push_back(record);
        changed_.notify_all();
        changed_.wait(lock, [&] { return queue_.empty() && idle_; });
    }
    // While held, the thread waits for the next epoch without an idle round in between (an idle round
    // clears the published position), so what a test reads after Publish is that epoch's result
    // however slowly the test runs. Released for idle rounds and before the thread is stopped.
    void HoldIdle(bool hold) {
        std::lock_guard<std::mutex> lock(mutex_);
        holdIdle_ = hold;
        changed_.notify_all();
    }
    // Waits until the thread has come back for an epoch `count` more times without one (releasing a
    // hold: idle rounds are what is asked for).
    void WaitIdleRounds(int count) {
        std::unique_lock<std::mutex> lock(mutex_);
        holdIdle_ = false;
        changed_.notify_all();
        const long target = waits_ + count;
        changed_.wait(lock, [&] { return waits_ >= target; });
    }
    // The most position threads that were ever waiting for an epoch at once.
    int MostThreadsWaiting() {
        std::lock_guard<std::mutex> lock(mutex_);
        return mostInside_;
    }
    // What the driver holds as its current record (the first sample of an averaging).
    void SetCurrent(const GpsPositionRecord& record) {
        std::lock_guard<std::mutex> lock(mutex_);
        current_ = record;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<GpsPositionRecord> queue_;
    bool holdIdle_ = false;
    GpsPositionRecord current_{};
    bool idle_ = false;
    long waits_ = 0;
    int inside_ = 0;
    int mostInside_ = 0;
    int rate_;
};

inline GpsPositionRecord Epoch(double latitude, double longitude, double height, int status = 5, int satellites = 9,
                               float pdop = 1.5f) {
    GpsPositionRecord record;
    record.latitude = latitude;
    record.longitude = longitude;
    record.ellipsoidHeight = height;
    record.fixStatus = status;
    record.satellitesUsed = satellites;
    record.pdop = pdop;
    const uint16_t utc[7] = {2026, 6, 1, 10, 0, 0, 0};
    for (int i = 0; i < 7; ++i)
        record.utc[i] = utc[i];
    return record;
}
