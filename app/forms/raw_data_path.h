// Where the receiver writes its raw data, split for the static occupation form: the path it reports
// ("\Storage Card\Survey\0001.dat") without its leading separator gives File (after the last '/',
// or the last '\' when there is no '/'), and the directory before it Location (up to its first '/',
// else its first '\') and Folder (the rest). A directory without a separator is the Location alone,
// with no Folder.
#pragma once

#include <string>

struct RawDataPath {
    std::wstring file;
    std::wstring folder; // empty when the directory has no separator
    std::wstring location;
    bool hasFolder = false;
};

RawDataPath SplitRawDataPath(const std::wstring& path);
