// The message sink of the coordinate libraries. A message raised on the user interface thread is
// shown at once in a message box; one raised on a worker thread (the position thread converting)
// waits in a queue that the view's tick empties, since only the UI thread may show windows and the
// library calls its sink under its own lock.
#pragma once

// Marks the calling thread as the user interface thread.
void SetUiThread();
// The sink handed to the libraries.
void ShowLibraryMessage(const wchar_t* text);
// Shows the queued messages (UI thread).
void ShowQueuedLibraryMessages();
