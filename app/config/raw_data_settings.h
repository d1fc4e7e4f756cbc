// The rules of the raw-data recording page that need no window: which receiver memories a model
// offers, how the receiver's current raw-data file path is shown, which recording intervals the
// receiver accepts.
#pragma once

#include <string>
#include <vector>

// Where the receiver stores raw data: the storage kind (the setting's value) and its text's string id.
struct RawDataStorageKind {
    int kind;
    int textId;
};

// Internal memory, the storage card (not on model 10, which has none) and USB mass storage.
std::vector<RawDataStorageKind> RawDataStorageKinds(int model);

// The receiver's current file path as the page shows it: the file name, the folder it is in under
// the top directory (none when the file lies directly in it), and the top directory.
struct RawDataFileParts {
    std::wstring location;
    std::wstring folder;
    bool hasFolder = false;
    std::wstring file;
};

// Splits a path of either separator: one leading separator is dropped; the file name follows the
// last "/" (or, without one, the last "\"); before it, the first "/" (or else "\") divides the
// location from the folder. A path without separators is a file name alone.
RawDataFileParts SplitCurrentFile(const std::wstring& path);

// The interval text in hundredths of a second, as the page reads it: the leading number taken as a
// float, rounded to the nearest hundredth (a text without a number reads 0). Values beyond the
// range of a count give -1.
int RawDataIntervalHundredths(const std::wstring& text);

// 0.05, 0.1, 0.2 and 0.5 s and the whole seconds 1 to 999.
bool IsAcceptedRawDataInterval(int hundredths);
