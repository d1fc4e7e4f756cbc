// Reads a DXF file as group codes and typed values, ASCII or binary, with one group code of push-back.
#pragma once

#include "app/storage/dxf/dxf_array.h"
#include "app/storage/dxf/dxf_value.h"

#include <cstdint>
#include <cstdio>
#include <string>

class DxfModel;
class DxfMemoryPool;

class DxfInput {
public:
    static constexpr int kBufferSize = 65536;
    static constexpr int kMaxString = 4096;

    DxfInput();
    ~DxfInput();
    DxfInput(const DxfInput&) = delete;
    DxfInput& operator=(const DxfInput&) = delete;

    // Opens a device path in binary mode; 1 when it opened and holds at least one byte, else 0.
    int Open(const std::wstring& devicePath);
    // The same on a stream the caller opened; closed by the destructor only when closeHere is set.
    int Open(FILE* file, bool closeHere);

    int ReadGroupCode(int& code);
    void PutBackGroupCode(int code);
    // The string buffer (valid until the next string read), or null at the end of the file.
    const char* ReadString();
    // As ReadString but keeping leading blanks, and never null (empty at the end of the file).
    const char* ReadText();
    int ReadInt8(std::int8_t& value);
    int ReadInt16(std::int16_t& value);
    int ReadInt32(std::int32_t& value);
    int ReadFloat(float& value);
    int ReadDouble(double& value);
    // Binary files only: a group whose disk form is numeric or a chunk while its value is kept as text, read
    // into the string buffer as the ASCII file would show it. Null at the end of the file.
    const char* ReadBinaryAsText(DxfBinaryForm form);

    void SetModel(DxfModel* model) { model_ = model; }
    // Whether the string read after a group code 5 is registered with the model as a handle (on by default).
    void SetHandleRegistration(bool on) { registerHandles_ = on; }
    DxfModel* GetModel() const { return model_; }
    DxfMemoryPool* GetMemoryPool() const;
    // The current line (ASCII, from 0) or byte offset (binary).
    int GetPosition() const { return position_; }
    bool IsBinary() const { return binary_; }
    bool HasTwoByteGroupCodes() const { return twoByteCodes_; }
    // The file size: no count read from the file can be larger.
    std::int32_t GetFileSize() const { return fileSize_; }

private:
    bool ReadByte(int& c) {
        if (top_ >= 0) {
            c = stack_[top_--];
            return true;
        }
        if (bufferPos_ >= bufferValid_ && !Fill())
            return false;
        c = static_cast<unsigned char>(buffer_[bufferPos_++]);
        if (binary_)
            ++position_;
        return true;
    }
    void PutBackByte(int c) {
        // Stepping back is only right when the buffer still holds that very byte there.
        if (top_ < 0 && bufferPos_ > 0 && static_cast<unsigned char>(buffer_[bufferPos_ - 1]) == c) {
            --bufferPos_;
            if (binary_)
                --position_;
            return;
        }
        PushByte(c);
    }
    void PushByte(int c);
    bool Fill();
    void Close();
    void DetectBinary();
    void SkipBlanks();
    bool ConsumeLineEnd();
    // The rest of a line end whose first byte (LF or CR) has been read.
    void EndLine(int terminator);
    const char* ReadStringImpl(bool skipBlanks);
    const char* FinishString(int length);
    bool ReadLittleEndian(int bytes, std::uint64_t& value);
    bool ReadIntegerText(std::int32_t& value);
    bool ReadRealText(double& value);
    // Collects a numeric token of the integer or real grammar (-1 when it does not match), then drops the rest
    // of the line.
    int CollectToken(char* token, int size, bool real);

    DxfModel* model_ = nullptr;
    int position_ = 0;
    bool binary_ = false;
    bool twoByteCodes_ = false;
    FILE* file_ = nullptr;
    bool eof_ = false;
    std::int32_t fileSize_ = 0;
    char* buffer_ = nullptr;
    int bufferPos_ = 0;
    int bufferValid_ = 0;
    DxfArray<unsigned char> stack_;
    int top_ = -1;
    char string_[kMaxString + 1];
    int pushedCode_ = 0;
    bool hasPushedCode_ = false;
    bool handleNext_ = false;
    bool openedHere_ = false;
    bool registerHandles_ = true;
};
