// Writes group codes and values as ASCII DXF in this system's number formats, every line ending with LF,
// control characters and carets of a text in caret form.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class DxfOutput {
public:
    DxfOutput() = default;
    ~DxfOutput();
    DxfOutput(const DxfOutput&) = delete;
    DxfOutput& operator=(const DxfOutput&) = delete;

    // Opens a device path for writing in binary mode; 1 on success.
    int Open(const std::wstring& devicePath);
    // Writes to a stream the caller opened; closed by the destructor only when closeHere is set.
    int Open(FILE* file, bool closeHere);

    // Each returns 1 when the print produced at least one character.
    int WriteGroupCode(int code);      // "%3d\n"
    int WriteInt(std::int32_t value);  // "%6d\n"
    int WriteFloat(float value);       // "%.1f\n" for whole values below 1e6, else "%g\n"
    int WriteDouble(double value);     // "%.8lf\n"
    int WriteString(const char* text); // "%s\n", caret form

    // A group code and its value, 1 when both were written.
    int WriteIntGroup(int code, std::int32_t value);
    int WriteDoubleGroup(int code, double value);
    int WriteStringGroup(int code, const char* text);

private:
    int Put(const char* bytes, std::size_t length);
    void Close();

    FILE* file_ = nullptr;
    bool openedHere_ = false;
};
