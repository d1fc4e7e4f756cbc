// One logging slot. While the user logs a line or an area, or separate points at an interval, it
// decides on every processed epoch whether the epoch's position becomes a new vertex or a new
// point, and adds it: by time (every `interval` seconds), by distance (every `interval` job units
// travelled; metres for a geographic job) or by hand (one vertex per arming).
//
// Threads: Step runs on the position-processing thread; Start, StartVertices and Stop on the user
// interface thread. The slot is armed and disarmed through its active flag alone: the start
// operations write every field first and then set the flag with release order, Step reads it
// with acquire order before it reads the fields, and Stop clears it first. Vertices go into the
// line through Line::AddPoint, which takes the line's own lock, so the view may read the line
// (under a Line::Guard) while it grows. A caller that deletes the line after Stop, or re-arms a
// slot, does so while the processor's transformation lock is held, so that no Step is using it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "app/storage/gps_data.h"

class Line;
class VectorLayer;
union AttributeValue;

class LogState {
public:
    LogState() = default;
    LogState(const LogState&) = delete;
    LogState& operator=(const LogState&) = delete;

    // Every field 0 or null, one epoch per second.
    void Reset();
    // Arms line or area logging. 0, or -1 for a mode other than 0, 1 and 2 (the slot stays idle).
    int Start(Line* line, VectorLayer* layer, int mode, double interval, int slotIndex);
    // Arms point logging for modes 0 and 1 with `values`, the kAttributeSlots values of the next
    // point that the caller owns: each point is stored with all of them (its automatic fields
    // filled by the point filler), and slot 0, the name, is advanced after each stored point.
    // Other modes leave the slot idle. A new run forgets an earlier failed store.
    void StartVertices(VectorLayer* layer, AttributeValue* values, int mode, double interval, bool fixedOnly);
    // Fills the automatic fields of a trajectory point from its fix; runs on the position thread.
    using PointFiller = std::function<void(VectorLayer& layer, AttributeValue* values, const GpsData* data)>;
    void SetPointFiller(PointFiller filler) { pointFiller_ = std::move(filler); }
    // The last point the run tried to store was refused (logging goes on trying).
    bool StoreFailed() const { return storeFailed_.load(std::memory_order_acquire); }
    // Ends logging; with closeArea and at least one point, appends a copy of the first point.
    void Stop(bool closeArea);
    // The per-epoch step with the epoch's job coordinates; true when a vertex or a point was added.
    bool Step(double x, double y, double z, bool geographic, const GpsData* data);

    bool IsActive() const { return active_.load(std::memory_order_acquire); }
    int Mode() const { return mode_; }
    void SetEpochsPerSecond(int epochs) { epochsPerSecond_ = epochs > 0 ? epochs : 1; }
    int EpochsPerSecond() const { return epochsPerSecond_; }

private:
    void SaveRecovery();
    // Takes the target and the mode; a time (0) or distance (1) mode is primed so that its first
    // step adds a vertex at once. False for any other mode.
    bool Arm(Line* line, VectorLayer* layer, AttributeValue* values, int mode, double interval);
    void StorePoint(double x, double y, double z, const GpsData* data);

    std::atomic<bool> active_{false};
    std::atomic<Line*> line_{nullptr}; // not owned; null when logging points
    std::atomic<VectorLayer*> layer_{nullptr};
    AttributeValue* values_ = nullptr; // not owned; null when logging a line
    PointFiller pointFiller_;
    std::atomic<bool> storeFailed_{false};
    int mode_ = 0; // 0 by time, 1 by distance, 2 manual
    double interval_ = 0;
    int32_t epochCount_ = 0;
    bool firstPending_ = false;
    double lastX_ = 0, lastY_ = 0;
    double distance_ = 0;
    int32_t epochsSinceSave_ = 0;
    int32_t slotIndex_ = 0;
    int32_t epochsPerSecond_ = 1;
    bool fixedOnly_ = false;
};

// The next point name: an all-digit name becomes its value + 1 as "%04d"; any other name, and an
// empty one, stays as it is.
void IncrementPointName(std::wstring& name);
