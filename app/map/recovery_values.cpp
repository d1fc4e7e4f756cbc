/*
 * Turns attribute slots into bytes and back, so typed values survive outside the program. Saving
 * builds all records in memory with WriteSlot and hands them over in one write; loading reads the
 * whole file and lets ReadSlot take it apart through a Reader. WriteSlot and ReadSlot mirror each
 * other over type codes 0 to 5, so a change to one layout needs the same change in the other. The
 * caller must pass the same field types to both directions, because each record's type byte is
 * checked against them.
 */
#include "app/map/recovery_values.h"

#include <cstdint>
#include <cstring>
#include <cwchar>

#include "platform/files/file_modes.h"
#include "platform/files/file_ops.h"
#include "platform/text/utf16.h"

namespace {

constexpr const wchar_t* kExtension = L".val";

// Shifting instead of copying memory fixes the byte order on any host: 0x01020304 goes out as 04
// 03 02 01.
void PutU32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(value >> (8 * i)));
}

void PutInts(std::string& out, const int* values, int count) {
    for (int i = 0; i < count; ++i)
        PutU32(out, static_cast<uint32_t>(values[i]));
}

// A cursor over bytes it does not own, so the buffer must outlive it. A failed U8, U32 or Bytes
// leaves the position alone, but a failed Ints may already have consumed and stored some values.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool U8(uint8_t& value) {
        if (pos_ + 1 > bytes_.size())
            return false;
        value = static_cast<uint8_t>(bytes_[pos_++]);
        return true;
    }
    bool U32(uint32_t& value) {
        if (pos_ + 4 > bytes_.size())
            return false;
        value = 0;
        // The inner cast to uint8_t stops sign extension: where char is signed, byte 0x80 would
        // otherwise widen to 0xFFFFFF80 and set the higher bits.
        for (int i = 0; i < 4; ++i)
            value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes_[pos_ + i])) << (8 * i);
        pos_ += 4;
        return true;
    }
    bool Ints(int* values, int count) {
        for (int i = 0; i < count; ++i) {
            uint32_t value;
            if (!U32(value))
                return false;
            values[i] = static_cast<int32_t>(value);
        }
        return true;
    }
    bool Bytes(size_t count, std::string_view& out) {
        // Compares with the bytes left instead of adding to pos_, so a huge count cannot wrap
        // around. pos_ never passes the size, so the subtraction cannot go below zero.
        if (count > bytes_.size() - pos_)
            return false;
        out = bytes_.substr(pos_, count);
        pos_ += count;
        return true;
    }
    bool AtEnd() const { return pos_ == bytes_.size(); }

private:
    std::string_view bytes_;
    size_t pos_ = 0;
};

// May leave a date or time half filled when it fails, which is why the caller passes a copy.
bool ReadSlot(Reader& in, int type, AttributeValue& value) {
    switch (type) {
    case 0: {
        uint32_t units;
        std::string_view raw;
        // The count is in code units, so 5 units take 10 bytes. Its limit is tested before the
        // multiplication and before any text is taken.
        if (!in.U32(units) || units > kAttributeTextLength || !in.Bytes(units * 2u, raw))
            return false;
        const std::wstring text = text::Utf16LeToWide(raw);
        SetAttributeText(value, text);
        return true;
    }
    case 1: {
        uint32_t low, high;
        if (!in.U32(low) || !in.U32(high))
            return false;
        const uint64_t bits = static_cast<uint64_t>(high) << 32 | low;
        // Copies the bit pattern, so the number comes back exactly, with no rounding through text.
        std::memcpy(&value.number, &bits, sizeof bits);
        return true;
    }
    case 2: {
        uint8_t flag;
        if (!in.U8(flag))
            return false;
        value.logical = flag != 0 ? 1 : 0;
        return true;
    }
    case 3:
        return in.Ints(value.date, 3);
    case 4:
        return in.Ints(value.dateTime, 6);
    case 5:
        return in.Ints(value.time, 3);
    default:
        return false;
    }
}

void WriteSlot(std::string& out, int type, const AttributeValue& value) {
    switch (type) {
    case 0: {
        // wcsnlen stops at the slot's length, so a text that fills the slot without a terminating
        // zero is not read past its end. The count written below comes from the converted text,
        // not from the wide characters.
        const std::string text =
            text::WideToUtf16Le(std::wstring_view(value.text, wcsnlen(value.text, kAttributeTextLength)));
        PutU32(out, static_cast<uint32_t>(text.size() / 2));
        out += text;
        break;
    }
    case 1: {
        uint64_t bits;
        std::memcpy(&bits, &value.number, sizeof bits);
        PutU32(out, static_cast<uint32_t>(bits));
        PutU32(out, static_cast<uint32_t>(bits >> 32));
        break;
    }
    case 2:
        out.push_back(value.logical != 0 ? 1 : 0);
        break;
    case 3:
        PutInts(out, value.date, 3);
        break;
    case 4:
        PutInts(out, value.dateTime, 6);
        break;
    case 5:
        PutInts(out, value.time, 3);
        break;
    default:
        break;
    }
}

} // namespace

// Fields beyond kAttributeSlots are left out here and ignored by ParseRecoveryValues, so both
// sides agree on the number of records.
std::string FormatRecoveryValues(const int* types, int count, const AttributeValue* values) {
    std::string out;
    for (int k = 0; k < count && k < kAttributeSlots; ++k) {
        out.push_back(static_cast<char>(types[k]));
        WriteSlot(out, types[k], values[k]);
    }
    return out;
}

bool SaveRecoveryValues(const std::wstring& recoveryName, const int* types, int count, const AttributeValue* values) {
    return files::WriteBinaryFile(recoveryName + kExtension, FormatRecoveryValues(types, count, values));
}

// Slots are replaced one by one, so fields read before a failure keep their new values. Trailing
// bytes give false too, although by then the slots are filled.
bool ParseRecoveryValues(std::string_view bytes, const int* types, int count, AttributeValue* values) {
    Reader in(bytes);
    for (int k = 0; k < count && k < kAttributeSlots; ++k) {
        uint8_t type;
        if (!in.U8(type) || type != types[k])
            return false;
        // Read into a copy: a record cut short leaves its slot as it was.
        AttributeValue slot = values[k];
        if (!ReadSlot(in, type, slot))
            return false;
        values[k] = slot;
    }
    return in.AtEnd();
}

bool LoadRecoveryValues(const std::wstring& recoveryName, const int* types, int count, AttributeValue* values) {
    std::string bytes;
    return files::ReadBinaryFile(recoveryName + kExtension, bytes) && ParseRecoveryValues(bytes, types, count, values);
}

void DeleteRecoveryValues(const std::wstring& recoveryName) {
    if (files::FileExists(recoveryName + kExtension))
        files::DeleteFile(recoveryName + kExtension);
}
