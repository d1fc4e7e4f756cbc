/*
 * Reads a DXF file, ASCII or binary, as group codes and typed values. Opening resets the state and
 * looks for the binary sentinel; from then on a caller reads a group code and next the value whose
 * type that code implies. Bytes come from a buffer refilled in blocks, with a small stack for
 * bytes put back. Strings are built in one member buffer, so a returned pointer holds only until
 * the next string is read. A group code of 5 marks the following string as a handle, which is
 * registered with the model as it is finished.
 */
#include "app/storage/dxf/dxf_input.h"

#include "app/storage/dxf/dxf_model.h"
#include "platform/files/file_modes.h"
#include "platform/text/c_locale.h"

#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

constexpr char kSentinel[] = "AutoCAD Binary DXF";
// Only the readable text is compared; the remaining bytes up to kSentinelLength are read past
// unchecked.
constexpr int kSentinelCompared = 18;
constexpr int kSentinelLength = 22;
// Numbers are collected in a local array of this size; a longer one fails instead of being cut
// short.
constexpr int kTokenSize = 512;

bool IsBlank(int c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}
bool IsDigit(int c) {
    return c >= '0' && c <= '9';
}
bool IsHexDigit(int c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// strtol's saturation on a 32-bit long.
std::int32_t Saturate(long long value) {
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

} // namespace

DxfInput::DxfInput() {
    string_[0] = '\0';
}

DxfInput::~DxfInput() {
    Close();
    delete[] buffer_;
}

// Closes only a file that was handed over for closing; a caller's own stream is just forgotten.
// The buffer stays for the next Open and goes in the destructor.
void DxfInput::Close() {
    if (file_ != nullptr && openedHere_)
        std::fclose(file_);
    file_ = nullptr;
    openedHere_ = false;
}

DxfMemoryPool* DxfInput::GetMemoryPool() const {
    return model_ != nullptr ? model_->GetMemoryPool() : nullptr;
}

int DxfInput::Open(const std::wstring& devicePath) {
    Close();
    FILE* file = files::OpenFile(devicePath, "rb");
    if (file == nullptr)
        return 0;
    return Open(file, true);
}

// Starts over on a stream at its current position, clearing whatever an earlier file left behind.
// Returns 0 for a null stream, a failed allocation or a stream with no bytes left.
int DxfInput::Open(FILE* file, bool closeHere) {
    Close();
    if (file == nullptr)
        return 0;
    file_ = file;
    openedHere_ = closeHere;
    if (buffer_ == nullptr) {
        buffer_ = new (std::nothrow) char[kBufferSize];
        if (buffer_ == nullptr)
            return 0;
    }
    bufferPos_ = bufferValid_ = 0;
    top_ = -1;
    hasPushedCode_ = handleNext_ = eof_ = binary_ = twoByteCodes_ = false;
    position_ = 0;
    // The size is counted from where the stream stands, so it has to be measured and the position
    // restored before the first byte is read. A failed ftell counts as position 0.
    long start = std::ftell(file_);
    std::fseek(file_, 0, SEEK_END);
    long end = std::ftell(file_);
    std::fseek(file_, start < 0 ? 0 : start, SEEK_SET);
    long size = end - (start < 0 ? 0 : start);
    fileSize_ = size > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(size < 0 ? 0 : size);
    DetectBinary();
    return fileSize_ >= 1 ? 1 : 0;
}

// Replaces the whole buffer, so it may run only when the old bytes are used up. Bytes put back are
// kept apart on the stack and survive it. The end mark stays set until the next Open.
bool DxfInput::Fill() {
    if (eof_ || file_ == nullptr)
        return false;
    std::size_t got = std::fread(buffer_, 1, kBufferSize, file_);
    if (got == 0) {
        eof_ = true;
        return false;
    }
    bufferPos_ = 0;
    bufferValid_ = static_cast<int>(got);
    return true;
}

// Last in, first out: several bytes must be pushed in the reverse of their reading order.
void DxfInput::PushByte(int c) {
    stack_[++top_] = static_cast<unsigned char>(c);
}

// Compares the start of the stream with the sentinel, and on the first difference goes back to the
// beginning for ASCII reading.
void DxfInput::DetectBinary() {
    int c = 0;
    for (int i = 0; i < kSentinelCompared; ++i) {
        if (!ReadByte(c) || c != static_cast<unsigned char>(kSentinel[i])) {
            // Going back is a plain reset of the buffer position, which relies on the compared
            // bytes all lying in the first block read.
            bufferPos_ = 0;
            position_ = 0;
            top_ = -1;
            return;
        }
    }
    for (int i = kSentinelCompared; i < kSentinelLength; ++i)
        ReadByte(c);
    binary_ = true;
    position_ = kSentinelLength;
    int first = 0;
    int second = 0;
    if (ReadByte(first)) {
        if (ReadByte(second)) {
            // A file opens with group 0 and SECTION. Bytes 00 00 therefore mean two-byte codes,
            // while 00 53, the second being the S, mean one-byte codes.
            twoByteCodes_ = second == 0;
            PutBackByte(second);
        }
        PutBackByte(first);
    }
}

// Line ends are not blanks here, so an empty line stays empty and the next line is not pulled into
// it.
void DxfInput::SkipBlanks() {
    int c = 0;
    while (ReadByte(c)) {
        if (!IsBlank(c)) {
            PutBackByte(c);
            return;
        }
    }
}

// Drops the rest of the current line with its end; false when the input runs out first.
bool DxfInput::ConsumeLineEnd() {
    int c = 0;
    do {
        if (!ReadByte(c))
            return false;
    } while (c != '\n' && c != '\r');
    EndLine(c);
    return true;
}

// Counts the line and then settles how many bytes belong to its end, given the CR or LF already
// read.
void DxfInput::EndLine(int terminator) {
    ++position_;
    if (terminator == '\n')
        return;
    // CR LF and CR CR LF end one line; CRs without a LF after them end one line each, so that the empty lines
    // of a CR-only file are kept.
    int carriageReturns = 0;
    int next = 0;
    bool more = false;
    while ((more = ReadByte(next)) && next == '\r')
        ++carriageReturns;
    if (more && next == '\n')
        return;
    // Pushed before the CRs so that it is read after them. In CR CR CR X the first CR ends this
    // line, and CR CR X remains, which gives two empty lines before X.
    if (more)
        PutBackByte(next);
    for (int i = 0; i < carriageReturns; ++i)
        PutBackByte('\r');
}

// Returns 0 when no code can be read. ASCII comments, group 999, are skipped together with their
// text, so callers do not see them.
int DxfInput::ReadGroupCode(int& code) {
    if (hasPushedCode_) {
        hasPushedCode_ = false;
        code = pushedCode_;
        // The mark is worked out again for a code that was put back, since its value has not been
        // read yet.
        handleNext_ = code == 5;
        return 1;
    }
    if (binary_) {
        std::uint64_t raw = 0;
        if (!ReadLittleEndian(twoByteCodes_ ? 2 : 1, raw))
            return 0;
        code = static_cast<int>(raw);
        // With one-byte codes 255 is an escape for a two-byte code after it: FF E8 03 gives
        // 0x03E8, which is 1000.
        if (!twoByteCodes_ && code == 255) {
            if (!ReadLittleEndian(2, raw))
                return 0;
            code = static_cast<std::int16_t>(raw);
        }
    } else {
        std::int32_t value = 0;
        for (;;) {
            if (!ReadIntegerText(value))
                return 0;
            if (value != 999)
                break;
            ReadStringImpl(false);
        }
        code = value;
    }
    handleNext_ = code == 5;
    return 1;
}

// Holds a single code; putting back a second before reading would overwrite the first.
void DxfInput::PutBackGroupCode(int code) {
    pushedCode_ = code;
    hasPushedCode_ = true;
}

// Decodes in place, which works because the kept length never overtakes the reading index. "A^JB"
// becomes A, a LF and B, since J is 0x4A and 0x4A - 0x40 is 0x0A; a caret followed by anything
// else stays as it is.
const char* DxfInput::FinishString(int length) {
    // Control characters travel in caret form ("^J" a LF, "^ " a caret), so that no text can end its
    // line early.
    int kept = 0;
    for (int i = 0; i < length; ++i) {
        const char c = string_[i];
        const int next = i + 1 < length ? static_cast<unsigned char>(string_[i + 1]) : -1;
        if (c == '^' && next == ' ') {
            string_[kept++] = '^';
            ++i;
        } else if (c == '^' && next >= 0x40 && next <= 0x5f) {
            string_[kept++] = static_cast<char>(next - 0x40);
            ++i;
        } else {
            string_[kept++] = c;
        }
    }
    length = kept;
    string_[length] = '\0';
    // The mark is cleared with the registration, so one group 5 registers one handle. Registration
    // runs on the decoded text, after the terminator is in place.
    if (handleNext_ && model_ != nullptr && registerHandles_) {
        handleNext_ = false;
        model_->RegisterHandle(string_);
    }
    return string_;
}

// Null means that the input ended before the first byte. An empty line gives an empty string, and
// a string cut off by the end of input returns what was read.
const char* DxfInput::ReadStringImpl(bool skipBlanks) {
    // A binary string loses its leading blanks as an ASCII one does: a drawing reads alike in both forms,
    // and a binary one written back as ASCII reads as it was read.
    if (skipBlanks)
        SkipBlanks();
    int c = 0;
    if (!ReadByte(c))
        return nullptr;
    int length = 0;
    for (;;) {
        if (c == '\n' || c == '\r') {
            // The line end that ended the string ends its line (ASCII); a binary string leaves it unread.
            if (binary_)
                PutBackByte(c);
            else
                EndLine(c);
            return FinishString(length);
        }
        // A zero byte ends the string in both forms; in ASCII the rest of its line is then dropped
        // below.
        if (c == 0)
            break;
        // Beyond the limit the rest of the line is dropped.
        if (length < kMaxString)
            string_[length++] = static_cast<char>(c);
        if (!ReadByte(c))
            break;
    }
    if (!binary_)
        ConsumeLineEnd();
    return FinishString(length);
}

const char* DxfInput::ReadString() {
    return ReadStringImpl(true);
}

// Keeps leading blanks, which are part of a text, and gives an empty string instead of null at the
// end of input.
const char* DxfInput::ReadText() {
    const char* text = ReadStringImpl(false);
    if (text == nullptr)
        return FinishString(0);
    return text;
}

// Assembles the value by shifts, independent of the host's byte order: 34 12 gives 0x1234. A false
// return may leave part of the value behind.
bool DxfInput::ReadLittleEndian(int bytes, std::uint64_t& value) {
    value = 0;
    for (int i = 0; i < bytes; ++i) {
        int c = 0;
        if (!ReadByte(c))
            return false;
        value |= static_cast<std::uint64_t>(c) << (8 * i);
    }
    return true;
}

// Checks a number against a small grammar while copying it, so the converters need no checks of
// their own. Returns the length, or -1 on a bad or overlong number; the bytes consumed by then are
// not put back.
int DxfInput::CollectToken(char* token, int size, bool real) {
    SkipBlanks();
    int length = 0;
    int c = 0;
    bool more = ReadByte(c);
    auto take = [&]() {
        // Keeps one place free for the terminator. On success c already holds the byte after the
        // one stored.
        if (length + 1 >= size)
            return false;
        token[length++] = static_cast<char>(c);
        more = ReadByte(c);
        return true;
    };
    // Returns how many digits were taken, or -1 when the token is full; zero digits is left for
    // the caller to judge.
    auto digits = [&](bool hex) {
        int count = 0;
        while (more && (hex ? IsHexDigit(c) : IsDigit(c))) {
            if (!take())
                return -1;
            ++count;
        }
        return count;
    };
    if (more && (c == '-' || c == '+') && !take())
        return -1;
    int count = 0;
    if (real) {
        int before = digits(false);
        int after = 0;
        if (before >= 0 && more && c == '.') {
            if (!take())
                return -1;
            after = digits(false);
        }
        // Digits on one side of the point are enough: "5." and ".5" pass, a lone "." does not.
        if (before < 0 || after < 0 || before + after == 0)
            return -1;
        count = before + after;
        if (more && (c == 'e' || c == 'E')) {
            if (!take())
                return -1;
            if (more && (c == '-' || c == '+') && !take())
                return -1;
            if (digits(false) <= 0)
                return -1;
        }
    } else if (more && c == '0') {
        if (!take())
            return -1;
        count = 1;
        // Only a lower-case x starts a hexadecimal number, and at least one digit has to follow
        // it.
        if (more && c == 'x') {
            if (!take())
                return -1;
            count = digits(true);
            if (count <= 0)
                return -1;
        } else if (digits(false) < 0) {
            return -1;
        }
    } else {
        count = digits(false);
        if (count <= 0)
            return -1;
    }
    token[length] = '\0';
    if (more && (c == '\n' || c == '\r')) {
        EndLine(c);
        return length;
    }
    if (more)
        PutBackByte(c);
    // Whatever follows the number on its line is dropped, so "12 abc" gives 12. A number with no
    // line end before the end of input is refused.
    if (!ConsumeLineEnd())
        return -1;
    return length;
}

// Values outside 32 bits are clamped, not refused: 3000000000 becomes 2147483647.
bool DxfInput::ReadIntegerText(std::int32_t& value) {
    char token[kTokenSize];
    if (CollectToken(token, kTokenSize, false) < 0)
        return false;
    const char* p = token;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    int base = 10;
    if (p[0] == '0' && p[1] == 'x') {
        base = 16;
        p += 2;
    }
    // Decimal digits are read in base 10: "010" is ten, as every DXF writer means it.
    unsigned long long magnitude = 0;
    for (; *p != '\0'; ++p) {
        // Setting bit 0x20 makes a letter lower-case, so F and f both give 15. CollectToken has
        // let only valid digits through.
        int digit = IsDigit(*p) ? *p - '0' : (*p | 0x20) - 'a' + 10;
        magnitude = magnitude * base + digit;
        // Capped at each step, so a long run of digits cannot overflow; the cap still lies beyond
        // the 32-bit range and saturates afterwards.
        if (magnitude > 0x100000000ULL)
            magnitude = 0x100000000ULL;
    }
    value = Saturate(negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude));
    return true;
}

bool DxfInput::ReadRealText(double& value) {
    char token[kTokenSize];
    if (CollectToken(token, kTokenSize, true) < 0)
        return false;
    // The grammar has been checked: from_chars reads it exactly, in no locale, without a leading "+".
    const char* start = token[0] == '+' ? token + 1 : token;
    std::from_chars_result result = std::from_chars(start, token + std::strlen(token), value);
    // from_chars leaves the value unset when it is out of range, whereas strtod yields an infinity
    // or a value at or near zero. The C locale keeps the point as the decimal sign.
    if (result.ec == std::errc::result_out_of_range)
        value = strtod_l(token, nullptr, text::CLocale());
    return true;
}

int DxfInput::ReadInt8(std::int8_t& value) {
    std::int32_t wide = 0;
    if (binary_) {
        // Binary DXF stores its 8-bit integer groups in two bytes.
        std::int16_t stored = 0;
        if (!ReadInt16(stored))
            return 0;
        wide = stored;
    } else if (!ReadIntegerText(wide)) {
        return 0;
    }
    // A value outside the range fails and leaves the output as it was, in both forms.
    if (wide < -128 || wide > 127)
        return 0;
    value = static_cast<std::int8_t>(wide);
    return 1;
}

// Text outside the 16-bit range is refused here, unlike ReadInt32, where it is clamped.
int DxfInput::ReadInt16(std::int16_t& value) {
    if (binary_) {
        std::uint64_t raw = 0;
        if (!ReadLittleEndian(2, raw))
            return 0;
        value = static_cast<std::int16_t>(raw);
        return 1;
    }
    std::int32_t wide = 0;
    if (!ReadIntegerText(wide) || wide < -32768 || wide > 32767)
        return 0;
    value = static_cast<std::int16_t>(wide);
    return 1;
}

int DxfInput::ReadInt32(std::int32_t& value) {
    if (binary_) {
        std::uint64_t raw = 0;
        if (!ReadLittleEndian(4, raw))
            return 0;
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(raw));
        return 1;
    }
    return ReadIntegerText(value) ? 1 : 0;
}

int DxfInput::ReadDouble(double& value) {
    if (binary_) {
        std::uint64_t raw = 0;
        if (!ReadLittleEndian(8, raw))
            return 0;
        // Copies the bit pattern, since a cast would convert the integer's numeric value instead.
        std::memcpy(&value, &raw, sizeof value);
        return 1;
    }
    return ReadRealText(value) ? 1 : 0;
}

int DxfInput::ReadFloat(float& value) {
    double wide = 0;
    if (!ReadDouble(wide))
        return 0;
    value = static_cast<float>(wide);
    return 1;
}

// Reads a binary value by its stored form and renders it as text in the string buffer. It returns
// null when the input ends inside a fixed-size value or a chunk.
const char* DxfInput::ReadBinaryAsText(DxfBinaryForm form) {
    std::uint64_t raw = 0;
    char* out = string_;
    char* end = string_ + kMaxString;
    switch (form) {
    case DxfBinaryForm::Chunk: {
        // A chunk starts with one length byte, so it holds at most 255 bytes, or 510 hex digits.
        int length = 0;
        if (!ReadByte(length))
            return nullptr;
        static const char kHex[] = "0123456789ABCDEF";
        for (int i = 0; i < length; ++i) {
            int c = 0;
            if (!ReadByte(c))
                return nullptr;
            *out++ = kHex[c >> 4];
            *out++ = kHex[c & 15];
        }
        return FinishString(static_cast<int>(out - string_));
    }
    case DxfBinaryForm::Double: {
        double value = 0;
        if (!ReadDouble(value))
            return nullptr;
        // The shortest text that reads back as the same double, with ".0" on whole numbers as ASCII writers
        // print them.
        out = std::to_chars(out, end, value).ptr;
        // A point or an exponent already marks the text as real, and the n catches inf and nan.
        // Only plain whole numbers pass the test: 3 becomes "3.0", while 1e+30 stays.
        if (std::string_view(string_, static_cast<std::size_t>(out - string_)).find_first_of(".en") ==
            std::string_view::npos) {
            *out++ = '.';
            *out++ = '0';
        }
        return FinishString(static_cast<int>(out - string_));
    }
    case DxfBinaryForm::Bool:
    case DxfBinaryForm::Int16:
    case DxfBinaryForm::Int32:
    case DxfBinaryForm::Int64: {
        int bytes = form == DxfBinaryForm::Bool    ? 1
                    : form == DxfBinaryForm::Int16 ? 2
                    : form == DxfBinaryForm::Int32 ? 4
                                                   : 8;
        if (!ReadLittleEndian(bytes, raw))
            return nullptr;
        long long value = static_cast<long long>(raw);
        // The raw bytes come without sign extension, so the narrow signed forms are cast first: FF
        // FF is 65535 as read and -1 after the cast. A one-byte bool stays unsigned.
        if (bytes == 2)
            value = static_cast<std::int16_t>(raw);
        else if (bytes == 4)
            value = static_cast<std::int32_t>(raw);
        out = std::to_chars(out, end, value).ptr;
        return FinishString(static_cast<int>(out - string_));
    }
    case DxfBinaryForm::String:
        break;
    }
    return ReadString();
}
