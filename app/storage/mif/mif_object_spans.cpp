/*
 * Walks the lines after the Data line once and notes the offset of each object and collection
 * line. Such a line also ends the object before it, so starts, ends and collections finish with
 * one entry an object.
 */
#include "app/storage/mif/mif_object_spans.h"

#include "app/storage/mif/mif_text_file.h"

bool FindMifObjectSpans(const char* path, MifObjectSpans& spans) {
    spans = MifObjectSpans();
    MifTextFile mif;
    if (mif.Open(path, "r") != 0)
        return false;
    const char* line = mif.ReadLine();
    while (line != nullptr && MifFirstWord(line) != "DATA")
        line = mif.ReadLine();
    if (line == nullptr)
        return false;
    auto endLast = [&](int64_t at) {
        // An object already closed by a COLLECTION line is not closed again by the object line
        // after it.
        if (spans.ends.size() < spans.starts.size())
            spans.ends.push_back(at);
    };
    int partsLeft = 0;
    bool headerDone = false;
    for (line = mif.ReadLine(); line != nullptr; line = mif.ReadLine()) {
        const int64_t at = mif.GetCurrentLineOffset();
        if (mif.IsObjectLine(line)) {
            endLast(at);
            spans.starts.push_back(at);
            // After a COLLECTION of 2 parts, the next two objects get that collection's index and
            // the third gets -1.
            spans.collections.push_back(partsLeft > 0 ? static_cast<int>(spans.collectionStarts.size()) - 1 : -1);
            partsLeft = partsLeft > 0 ? partsLeft - 1 : 0;
        } else if (MifFirstWord(line) == "COLLECTION") {
            // The line announces how many of the following objects are its parts.
            endLast(at);
            spans.collectionStarts.push_back(at);
            partsLeft = mif.GetPendingParts();
            mif.SetPendingParts(0);
        } else {
            continue;
        }
        if (!headerDone) {
            spans.headerEnd = at;
            headerDone = true;
        }
    }
    if (mif.Seek(0, SEEK_END) != 0)
        return false;
    spans.end = mif.Tell();
    endLast(spans.end);
    if (!headerDone)
        spans.headerEnd = spans.end;
    return true;
}
