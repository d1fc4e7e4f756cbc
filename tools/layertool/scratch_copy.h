// A scratch device root holding copies of a file and its side files, removed with the object. A
// job that writes itself back when it closes is opened from here, so a dump leaves the peer's file
// as it was.
#pragma once

#include <string>
#include <vector>

class ScratchCopy {
public:
    // Copies the device path's host file and each existing side file (the path with its extension
    // replaced by each of `sideExtensions`) into a new temporary folder, and makes that folder the
    // device root; the device paths stay as they were. False when any copy fails.
    bool Make(const std::wstring& devicePath, const std::vector<std::wstring>& sideExtensions);
    ~ScratchCopy();

private:
    std::string folder_;
    std::string oldRoot_;
};
