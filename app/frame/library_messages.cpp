/*
 * Compares the calling thread with a recorded id to show a text directly or queue it in arrival
 * order; one mutex guards both id and queue.
 */
#include "app/frame/library_messages.h"

#include "platform/ui/message_box.h"

#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace {
std::mutex queueMutex;
std::deque<std::wstring> queued;
// Until SetUiThread runs, this matches no running thread, so messages are queued.
std::thread::id uiThread;
} // namespace

void SetUiThread() {
    std::lock_guard<std::mutex> lock(queueMutex);
    uiThread = std::this_thread::get_id();
}

void ShowLibraryMessage(const wchar_t* text) {
    const std::wstring message = text != nullptr ? text : L"";
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        if (std::this_thread::get_id() != uiThread) {
            queued.push_back(message);
            return;
        }
    }
    // Called with the mutex released, so other threads can queue meanwhile.
    ui::MessageBox(message);
}

void ShowQueuedLibraryMessages() {
    // Re-locks for each message, so texts queued while a box is up are shown in the same call.
    for (;;) {
        std::wstring message;
        {
            std::lock_guard<std::mutex> lock(queueMutex);
            if (queued.empty())
                return;
            message = std::move(queued.front());
            queued.pop_front();
        }
        ui::MessageBox(message);
    }
}
