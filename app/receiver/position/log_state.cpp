/*
 * Turns the stream of processed epochs into vertices of a line or into stored points. Start and
 * StartVertices put the target and the interval in place through Arm and raise the active flag
 * last. From then on Step counts epochs or sums distance; once the interval is reached it adds to
 * the line if there is one, and otherwise hands over to StorePoint. Step also has the line's
 * recovery file rewritten on a separate epoch counter, whether or not a vertex is due.
 */
#include "app/receiver/position/log_state.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <memory>

#include "app/map/attribute_value.h"
#include "app/map/line.h"
#include "app/map/vector_layer.h"
#include "app/map/vector_storage.h"
#include "platform/text/format.h"

namespace {

// The WGS 84 semi-major axis times pi/180: metres per degree on the equatorial sphere.
constexpr double kMetresPerDegree = 111319.49079327358;
constexpr double kDegToRad = 0.017453292519943295;
// The recovery file is rewritten after this many seconds of logging: a crash loses at most as much.
constexpr int kRecoverySeconds = 10;

} // namespace

void LogState::Reset() {
    active_.store(false, std::memory_order_release);
    line_.store(nullptr, std::memory_order_relaxed);
    layer_.store(nullptr, std::memory_order_relaxed);
    values_ = nullptr;
    storeFailed_.store(false, std::memory_order_release);
    mode_ = 0;
    interval_ = 0;
    epochCount_ = 0;
    firstPending_ = false;
    lastX_ = lastY_ = 0;
    distance_ = 0;
    epochsSinceSave_ = 0;
    slotIndex_ = 0;
    epochsPerSecond_ = 1;
    fixedOnly_ = false;
}

bool LogState::Arm(Line* line, VectorLayer* layer, AttributeValue* values, int mode, double interval) {
    line_.store(line, std::memory_order_relaxed);
    layer_.store(layer, std::memory_order_relaxed);
    values_ = values;
    mode_ = mode;
    interval_ = interval;
    switch (mode) {
    case 0:
        // Primes the counter with a whole interval so that the first epoch is due: with 5 epochs
        // per second and an interval of 2 it starts at 10, Step makes it 11, and 11 / 5 = 2
        // reaches the interval.
        epochCount_ = static_cast<int32_t>(epochsPerSecond_ * interval);
        return true;
    case 1:
        distance_ = interval;
        // The full distance makes the first epoch due, and the flag keeps Step from measuring a
        // leg from a position left by an earlier run.
        firstPending_ = true;
        return true;
    default:
        return false;
    }
}

int LogState::Start(Line* line, VectorLayer* layer, int mode, double interval, int slotIndex) {
    slotIndex_ = slotIndex;
    // Mode 2 logs on request only: nothing to prime.
    if (!Arm(line, layer, nullptr, mode, interval) && mode != 2)
        return -1;
    active_.store(true, std::memory_order_release);
    return 0;
}

void LogState::StartVertices(VectorLayer* layer, AttributeValue* values, int mode, double interval, bool fixedOnly) {
    fixedOnly_ = fixedOnly;
    storeFailed_.store(false, std::memory_order_release);
    if (!Arm(nullptr, layer, values, mode, interval))
        return;
    active_.store(true, std::memory_order_release);
}

void LogState::Stop(bool closeArea) {
    active_.store(false, std::memory_order_release);
    Line* line = line_.load(std::memory_order_relaxed);
    if (closeArea && line != nullptr) {
        Line::Guard guard(*line);
        if (line->GetPointCount() >= 1) {
            MapPoint first;
            line->GetPoint(0, first);
            line->AddPoint(first);
        }
    }
    line_.store(nullptr, std::memory_order_relaxed);
    layer_.store(nullptr, std::memory_order_relaxed);
}

void LogState::SaveRecovery() {
    // Each pointer is loaded once into a local, so the null test and the later use see the same
    // value even when Stop clears the members meanwhile.
    Line* line = line_.load(std::memory_order_relaxed);
    VectorLayer* layer = layer_.load(std::memory_order_relaxed);
    if (line == nullptr || layer == nullptr)
        return;
    std::wstring path = layer->GetFileName();
    if (slotIndex_ > 0)
        path += text::Format(L".%d", slotIndex_);
    line->SaveRecoveryLog(path);
}

bool LogState::Step(double x, double y, double z, bool geographic, const GpsData* data) {
    if (!active_.load(std::memory_order_acquire))
        return false;
    Line* line = line_.load(std::memory_order_relaxed);

    if (line != nullptr) {
        ++epochsSinceSave_;
        if (epochsSinceSave_ / epochsPerSecond_ >= kRecoverySeconds) {
            SaveRecovery();
            epochsSinceSave_ = 0;
        }
    }

    switch (mode_) {
    case 0:
        ++epochCount_;
        // Integer division counts completed seconds: at 5 epochs per second, counts 1 to 9 give 0
        // or 1, and an interval of 2 is met at 10.
        if (static_cast<double>(epochCount_ / epochsPerSecond_) < interval_)
            return false;
        epochCount_ = 0;
        break;
    case 1: {
        if (firstPending_) {
            firstPending_ = false;
        } else {
            double dx = x - lastX_;
            double dy = y - lastY_;
            if (geographic) {
                // Metres on the equatorial sphere, at the current latitude.
                dy *= kMetresPerDegree;
                // A degree of longitude shrinks with the cosine: at 60 degrees, 0.001 degree east
                // counts as about 55.7 m, against 111.3 m for the same step north.
                dx *= std::cos(y * kDegToRad) * kMetresPerDegree;
            }
            distance_ += std::sqrt(dx * dx + dy * dy);
        }
        // The position moves on even when no vertex is due, so distance_ sums the path travelled,
        // not the straight line from the last vertex.
        lastX_ = x;
        lastY_ = y;
        if (distance_ < interval_)
            return false;
        distance_ = 0.0;
        break;
    }
    case 2:
        active_.store(false, std::memory_order_release); // one vertex per arming
        break;
    default:
        return false;
    }

    if (line != nullptr) {
        Line::Guard guard(*line);
        const int count = line->GetPointCount();
        if (count > 0) {
            MapPoint last;
            line->GetPoint(count - 1, last);
            // Only x and y are compared, so a position that stands still adds nothing even if its
            // height changes.
            if (last.x == x && last.y == y)
                return false; // no duplicate vertex
        }
        line->AddPoint(MapPoint{x, y, z});
        return true;
    }

    if (values_ == nullptr)
        return true;
    // The interval has already restarted here, so after a skipped epoch the next try comes a full
    // interval later.
    if (fixedOnly_ && (data == nullptr || data->status != 5))
        return true;
    StorePoint(x, y, z, data);
    return true;
}

void LogState::StorePoint(double x, double y, double z, const GpsData* data) {
    VectorLayer* layer = layer_.load(std::memory_order_relaxed);
    if (layer == nullptr || layer->GetStorage() == nullptr)
        return;
    auto values = std::make_unique<AttributeValue[]>(kAttributeSlots);
    // The filler gets a copy of the array, so what it puts into the slots for one point does not
    // carry over to the next.
    std::copy(values_, values_ + kAttributeSlots, values.get());
    if (pointFiller_)
        pointFiller_(*layer, values.get(), data);
    // A refused point keeps its name for the next try; the document tells the user once a run.
    const bool stored = layer->GetStorage()->AddPoint(MapPoint{x, y, z}, values.get(), data) == 1;
    storeFailed_.store(!stored, std::memory_order_release);
    if (!stored)
        return;
    std::wstring name(values_[0].text);
    IncrementPointName(name);
    SetAttributeText(values_[0], name);
}

// Checks all characters before converting, so "P12" is left whole. "0099" becomes "0100", "7"
// becomes "0008" and "9999" grows to "10000", since the width of four is a minimum.
void IncrementPointName(std::wstring& name) {
    if (name.empty())
        return;
    for (wchar_t c : name)
        if (c < L'0' || c > L'9')
            return;
    long long value = 0;
    for (wchar_t c : name) {
        value = value * 10 + (c - L'0');
        // Tested at each digit, so a very long name cannot overflow the 64-bit value and the + 1
        // still fits an int: 2147483646 advances, 2147483647 stays.
        if (value > 2147483646LL)
            return; // beyond what the name's integer reading holds: keep the name
    }
    name = text::Format(L"%04d", static_cast<int>(value + 1));
}
