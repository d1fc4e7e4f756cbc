// The GPX track of the receiver, written while GPX recording is on. The GPX text comes from the
// template "gpx.txt" beside the program, split into a header (up to the line holding "<trkpt"; its
// line holding "<trkseg>" is also the segment start), a point format (up to the line holding
// "</trkseg>") and a footer (the rest). Each point goes in before the footer and the footer is
// written again after it, so the file is a complete document after every epoch. A file that
// exists already is continued in a new track segment after its last "</trkseg>".
//
// The point format is a C-runtime format that receives latitude, longitude, ellipsoidal height
// (three doubles), then year, month, day, hour, minute and second (six integers, UTC). Since the
// template is a file anyone can edit, the format is checked before use: exactly those nine
// conversions in that order (%f %e %g %a kinds for the doubles, %d %i %u %o %x kinds for the
// integers, flags, widths and precisions as digits only), nothing that reads other arguments or
// writes memory (%s, %n, %c, %p, "*"). A template that fails writes nothing, and Error() says why.
//
// Threads: AddPoint runs on the position-processing thread, Enable on the user interface thread;
// the writer's lock serialises them and is always taken alone.
#pragma once

#include <memory>
#include <string>

#include "app/receiver/win_thread.h"
#include "app/storage/gps_data.h"

class GpxWriter {
public:
    // Active on `path` (a device path), or inactive when null.
    explicit GpxWriter(const wchar_t* path);
    GpxWriter(const GpxWriter&) = delete;
    GpxWriter& operator=(const GpxWriter&) = delete;
    ~GpxWriter();

    // Becomes active on `path`, or inactive when null; nothing when already in that state (a
    // second path while active keeps the first file).
    void Enable(const wchar_t* path);
    void AddPoint(const GpsData* data);
    bool IsActive();
    // Why the active writer writes nothing (no template, a refused point format, a file that
    // cannot be created); empty when it writes.
    std::wstring Error();

    class Impl {
    public:
        virtual ~Impl() = default;
        virtual void AddPoint(const GpsData* data) = 0;
        virtual bool IsActive() const = 0;
        virtual std::wstring Error() const { return std::wstring(); }
    };
    class Inactive;
    class Active;

private:
    std::unique_ptr<Impl> state_;
    CriticalSection lock_;
};

// Checks a GPX point format: true when it holds exactly the three floating and then the six
// integer conversions; otherwise false with the reason in `problem`.
bool CheckGpxPointFormat(const std::string& format, std::string& problem);
