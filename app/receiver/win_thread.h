// The program's thin threading layer: worker bodies, threads, recursive locks and events, on POSIX
// threads. Every worker is an IThreadHandler run by a WinThread; stopping one is always
// RequestStop, Wait, delete.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

// The body of a worker thread. Owned by whoever runs it (a driver, the position processor), never
// by the thread object.
class IThreadHandler {
public:
    virtual ~IThreadHandler() = default;
    // The thread body; the thread's exit code (0 when it ended normally).
    virtual int Run() = 0;
    // Asks the body to end soon; returns at once. The body polls the flag at least once per blocking call.
    virtual void RequestStop() = 0;
};

// The time-out that waits without limit.
inline constexpr uint32_t kInfinite = 0xFFFFFFFFu;

namespace receiver_detail {
// A waitable state shared by a kernel object and whoever signals it (a thread's end, an event).
struct WaitableState {
    std::mutex mutex;
    std::condition_variable changed;
    bool signalled = false;
    bool manualReset = true;
};
} // namespace receiver_detail

// Holder of one waitable handle; a null handle is never signalled.
class KernelObject {
public:
    KernelObject() = default;
    KernelObject(const KernelObject&) = delete;
    KernelObject& operator=(const KernelObject&) = delete;
    virtual ~KernelObject();

    // Waits up to ms milliseconds (kInfinite: without limit); true only when the handle was
    // signalled. An auto-reset handle is reset by the wait that sees it.
    bool Wait(uint32_t ms);
    bool HasHandle() const { return handle_ != nullptr; }

protected:
    std::shared_ptr<receiver_detail::WaitableState> handle_;
};

// One running thread, started on construction. Its destructor releases the handle only; it never
// stops the thread, so owners stop the worker first (RequestStop, Wait).
class WinThread : public KernelObject {
public:
    explicit WinThread(IThreadHandler& handler);
    ~WinThread() override;

    void RequestStop();
    // False without a handle (creation failed) and once the body has returned.
    bool IsRunning() const;
    uint32_t ThreadId() const { return threadId_; }

private:
    IThreadHandler& handler_;
    std::thread thread_;
    uint32_t threadId_ = 0;
};

// A recursive lock over one published record; held only while the record is copied in or out.
class CriticalSection {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;
    virtual ~CriticalSection() = default;

    void Enter() { mutex_.lock(); }
    void Leave() { mutex_.unlock(); }

    // Holds the lock for one scope.
    class Lock {
    public:
        explicit Lock(CriticalSection& section) : section_(section) { section_.Enter(); }
        ~Lock() { section_.Leave(); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        CriticalSection& section_;
    };

private:
    std::recursive_mutex mutex_;
};

// An event, created not signalled. Auto-reset events release one wait per Set; manual-reset
// events stay signalled until Reset.
class Event : public KernelObject {
public:
    explicit Event(bool manualReset);
    void Set();
    void Reset();
};

class AutoResetEvent : public Event {
public:
    AutoResetEvent() : Event(false) {}
};

class ManualResetEvent : public Event {
public:
    ManualResetEvent() : Event(true) {}
};
