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
    for (line = mif.ReadLine(); line != nullptr; line = mif.ReadLine()) {
        if (mif.IsObjectLine(line))
            spans.starts.push_back(mif.GetCurrentLineOffset());
        else if (mif.GetPendingParts() > 0)
            spans.collections = true;
    }
    if (mif.Seek(0, SEEK_END) != 0)
        return false;
    spans.end = mif.Tell();
    spans.headerEnd = spans.starts.empty() ? spans.end : spans.starts.front();
    return true;
}
