/*
 * Lays out one row buffer from the rowset's columns and moves values between it and the provider.
 * Each binding has a 4-byte length, a 4-byte status and a value; ordinary columns come first and
 * share one accessor, while each long column has its own and holds a stream pointer. FetchRow
 * fills the buffer for the getters, which answer only where the status is kStatusOk; the setters
 * fill it for InsertRow. A stream pointer in the buffer belongs to the binder until ReadBlob takes
 * it or InsertRow hands it over.
 */
#include "app/storage/axf/row_binder.h"

#include <cmath>
#include <cwctype>
#include <limits>

#include "app/storage/axf/blob_stream.h"
#include "app/storage/axf/sql_compact_error.h"
#include "platform/sqlce/rowset.h"
#include "platform/text/utf16.h"
#include "platform/text/utf8.h"

namespace SqlCompact {

namespace {

using namespace sqlce;

// Rounds up to a multiple of 4: 13 becomes 16 and 12 stays 12.
uint32_t AlignUp(uint64_t offset) {
    return static_cast<uint32_t>((offset + 3) & ~uint64_t{3});
}

std::wstring Lower(const std::wstring& text) {
    std::wstring out(text);
    for (wchar_t& c : out)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return out;
}

// A double as an integer of T, cut toward zero and held to T's range (NaN gives 0).
template <class T> T ToInteger(double value) {
    // The limits are tested before the cast because converting an out-of-range double to an
    // integer is undefined. For int16_t, 40000.7 gives 32767 and -3.9 gives -3.
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (value >= static_cast<double>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(value);
}

// Copies the bytes instead of dereferencing, since an 8-byte value in the buffer may start at an
// offset aligned only to 4.
template <class T> T Load(const void* value) {
    T out;
    std::memcpy(&out, value, sizeof out);
    return out;
}

} // namespace

RowBinder::RowBinder(sqlce::Rowset& rowset) : rowset_(&rowset) {
    try {
        const std::vector<ColumnInfo>& columns = rowset.GetColumnInfo();
        if (columns.empty())
            return;
        uint64_t offset = 0;
        columnOfBinding_.reserve(columns.size());
        accessorOfBinding_.reserve(columns.size());
        bindings_.reserve(columns.size());
        sizes_.reserve(columns.size());
        names_.reserve(columns.size());
        // The first pass binds ordinary columns and the second long ones, so binding order can
        // differ from column order. With columns text, blob, number the bindings are text, number,
        // blob, and columnOfBinding_ is 0, 2, 1.
        for (int pass = 0; pass < 2; ++pass) {
            for (size_t i = 0; i < columns.size(); ++i) {
                const ColumnInfo& column = columns[i];
                const bool isLong = (column.flags & kColumnIsLong) != 0;
                if (isLong != (pass == 1))
                    continue;
                Binding b;
                b.ordinal = column.ordinal;
                // A 4-byte value in the first binding has its length at 0, status at 4 and value
                // at 8, so the next binding starts at 12.
                b.lengthOffset = static_cast<uint32_t>(offset);
                b.statusOffset = static_cast<uint32_t>(offset + 4);
                b.valueOffset = static_cast<uint32_t>(offset + 8);
                if (isLong) {
                    b.type = kTypeIUnknown;
                    b.maxLength = sizeof(SequentialStream*);
                } else {
                    b.type = column.type;
                    b.precision = column.precision;
                    b.scale = column.scale;
                    // Wide text needs two bytes per character plus a terminator: a size of 5 takes
                    // 12 bytes.
                    b.maxLength = column.type == kTypeWStr   ? (column.size + 1) * 2
                                  : column.type == kTypeBStr ? column.size + 1
                                                             : column.size;
                }
                offset = AlignUp(offset + 8 + b.maxLength);
                if (offset > std::numeric_limits<uint32_t>::max())
                    throw Error("Bad HRESULT");
                columnOfBinding_.push_back(static_cast<int>(i));
                // Zero means the binding has no accessor of its own; fetch, insert and the
                // destructor skip it.
                accessorOfBinding_.push_back(0);
                bindings_.push_back(b);
                sizes_.push_back(column.size);
            }
        }
        buffer_.assign(static_cast<size_t>(offset), 0);
        // Counts the leading bindings that go into the shared accessor; this works because the
        // second pass put the stream bindings at the end.
        size_t ordinary = 0;
        while (ordinary < bindings_.size() && bindings_[ordinary].type != kTypeIUnknown)
            ++ordinary;
        CheckResult(
            rowset.CreateAccessor(bindings_.data(), ordinary, static_cast<uint32_t>(buffer_.size()), mainAccessor_));
        // Each stream binding gets its own accessor, so it can be fetched and set separately. All
        // of them are given the full buffer size, because the offsets count from the start of the
        // shared buffer.
        for (size_t b = ordinary; b < bindings_.size(); ++b)
            CheckResult(
                rowset.CreateAccessor(&bindings_[b], 1, static_cast<uint32_t>(buffer_.size()), accessorOfBinding_[b]));
        // Until a fetch or a setter marks a column ok, getters report no value for it and
        // ReleaseStreams does not take its bytes for a pointer.
        for (const Binding& b : bindings_) {
            const uint32_t ignore = kStatusIgnore;
            std::memcpy(buffer_.data() + b.statusOffset, &ignore, 4);
        }
        // Names follow column order, not binding order, so a position found here must go through
        // columnOfBinding_ to reach a binding.
        for (const ColumnInfo& column : columns)
            names_.push_back(text::Utf8ToWide(column.name));
    } catch (const Error&) {
        // The binder keeps the bindings made so far.
        while (names_.size() < rowset.GetColumnInfo().size())
            names_.emplace_back();
    }
}

// The streams go first, while the buffer still holds their pointers. The accessors are released
// through rowset_, so the rowset must outlive the binder.
RowBinder::~RowBinder() {
    ReleaseStreams();
    if (mainAccessor_ != 0)
        rowset_->ReleaseAccessor(mainAccessor_);
    for (const int accessor : accessorOfBinding_)
        if (accessor != 0)
            rowset_->ReleaseAccessor(accessor);
}

uint32_t RowBinder::Status(int binding) const {
    uint32_t status;
    std::memcpy(&status, buffer_.data() + bindings_[static_cast<size_t>(binding)].statusOffset, 4);
    return status;
}

void RowBinder::ReleaseStreams() {
    // A stream the provider gave and nobody read, or one a setter made and no insert handed over.
    for (size_t b = 0; b < bindings_.size(); ++b) {
        // Only an ok status says that the slot holds a stream pointer.
        if (bindings_[b].type != kTypeIUnknown || Status(static_cast<int>(b)) != kStatusOk)
            continue;
        SequentialStream* stream = Load<SequentialStream*>(Value(static_cast<int>(b)));
        if (stream != nullptr)
            stream->Release();
        // The status stays ok, so the null pointer is what keeps a second call from releasing the
        // same stream twice; readers of the slot must allow for null.
        SequentialStream* none = nullptr;
        std::memcpy(Value(static_cast<int>(b)), &none, sizeof none);
    }
}

// Takes a column index, and lets the error from FindBinding reach the caller when that column has
// no binding.
uint16_t RowBinder::GetType(int index) {
    return bindings_[static_cast<size_t>(FindBinding(index))].type;
}

// The throwing counterpart of BindingOf, for callers that cannot go on without a binding.
int RowBinder::FindBinding(int index) {
    for (size_t b = 0; b < columnOfBinding_.size(); ++b)
        if (columnOfBinding_[b] == index)
            return static_cast<int>(b);
    throw Error("Binding not found");
}

// Compares names without regard to case and returns a binding number, or -1. With duplicate names
// the first column wins, and if that one is unbound the search ends without trying the later ones.
int RowBinder::FindNamed(const std::wstring& name) {
    const std::wstring lower = Lower(name);
    for (size_t i = 0; i < names_.size(); ++i)
        if (Lower(names_[i]) == lower) {
            for (size_t b = 0; b < columnOfBinding_.size(); ++b)
                if (columnOfBinding_[b] == static_cast<int>(i))
                    return static_cast<int>(b);
            return -1;
        }
    return -1;
}

// Used by the setters, which catch the error and so ignore a name the row does not have.
int RowBinder::FindBindingByName(const std::wstring& name) {
    const int b = FindNamed(name);
    if (b < 0)
        throw Error("Binding not found");
    return b;
}

// Searches by the provider's ordinal, which is separate from the zero-based column index the
// getters take.
int RowBinder::GetBinding(int ordinal) {
    for (size_t b = 0; b < bindings_.size(); ++b)
        if (bindings_[b].ordinal == ordinal)
            return static_cast<int>(b);
    throw Error("RowBinder::GetBinding - invalid index");
}

// The pointer leads into the row buffer, so what it shows changes with the next fetch or setter.
// For a long column it points to the slot holding the stream pointer, not to the blob's bytes.
const void* RowBinder::GetValue(int index) {
    const int b = BindingOf(index);
    return b >= 0 && Status(b) == kStatusOk ? Value(b) : nullptr;
}

const void* RowBinder::GetValue(const std::wstring& name) {
    const int b = FindNamed(name);
    if (b < 0 || Status(b) != kStatusOk)
        return nullptr;
    return Value(b);
}

int RowBinder::BindingOf(int index) const {
    for (size_t b = 0; b < columnOfBinding_.size(); ++b)
        if (columnOfBinding_[b] == index)
            return static_cast<int>(b);
    return -1;
}

// A double holds every integer of up to 32 bits exactly, so nothing is lost here. The output is
// left alone when the column is absent, not ok or not one of these numeric types.
bool RowBinder::GetNumber(int index, double& value) {
    const int b = BindingOf(index);
    if (b < 0 || Status(b) != kStatusOk)
        return false;
    const uint8_t* p = Value(b);
    switch (bindings_[static_cast<size_t>(b)].type) {
    case kTypeI1:
        value = Load<int8_t>(p);
        return true;
    case kTypeUI1:
        value = Load<uint8_t>(p);
        return true;
    case kTypeI2:
        value = Load<int16_t>(p);
        return true;
    case kTypeUI2:
        value = Load<uint16_t>(p);
        return true;
    case kTypeI4:
        value = Load<int32_t>(p);
        return true;
    case kTypeUI4:
        value = Load<uint32_t>(p);
        return true;
    case kTypeR4:
        value = Load<float>(p);
        return true;
    case kTypeR8:
        value = Load<double>(p);
        return true;
    default:
        return false;
    }
}

bool RowBinder::GetInt(int index, int32_t& value) {
    const int b = BindingOf(index);
    if (b < 0 || Status(b) != kStatusOk)
        return false;
    // Booleans are handled first because GetNumber refuses them. Any nonzero word counts as true,
    // so a stored -1 gives 1.
    if (bindings_[static_cast<size_t>(b)].type == kTypeBool) {
        value = Load<int16_t>(Value(b)) != 0 ? 1 : 0;
        return true;
    }
    double number = 0;
    if (!GetNumber(index, number))
        return false;
    // Fractions are cut and large values held to the range: 2.9 gives 2, and an unsigned
    // 4000000000 gives 2147483647.
    value = ToInteger<int32_t>(number);
    return true;
}

bool RowBinder::GetInt(const std::wstring& name, int32_t& value) {
    const int b = FindNamed(name);
    // FindNamed returns a binding, while the other overload expects a column index, hence the step
    // back through columnOfBinding_.
    return b >= 0 && GetInt(columnOfBinding_[static_cast<size_t>(b)], value);
}

bool RowBinder::GetText(int index, std::wstring& text) {
    const int b = BindingOf(index);
    if (b < 0 || Status(b) != kStatusOk || bindings_[static_cast<size_t>(b)].type != kTypeWStr)
        return false;
    const uint8_t* p = Value(b);
    uint32_t length;
    std::memcpy(&length, buffer_.data() + bindings_[static_cast<size_t>(b)].lengthOffset, 4);
    // Keeps the read inside the slot and leaves out the terminator: a 12-byte slot yields at most
    // 10 bytes. Below, an odd length is rounded down to whole UTF-16 units, so 7 becomes 6.
    length = std::min(length, bindings_[static_cast<size_t>(b)].maxLength - 2);
    text = text::Utf16LeToWide(std::string_view(reinterpret_cast<const char*>(p), length & ~1u));
    return true;
}

bool RowBinder::GetText(const std::wstring& name, std::wstring& text) {
    const int b = FindNamed(name);
    return b >= 0 && GetText(columnOfBinding_[static_cast<size_t>(b)], text);
}

// The number of bytes copied and the recorded length are separate: text copies a terminator it
// does not count, and a blob copies a pointer but records the size of its data. An oversized value
// throws before the buffer is touched.
void RowBinder::SetValue(int binding, const void* value, uint32_t size, uint32_t length) {
    const Binding& b = bindings_[static_cast<size_t>(binding)];
    if (size > b.maxLength)
        throw Error("Incorrect type");
    std::memcpy(buffer_.data() + b.valueOffset, value, size);
    const uint32_t ok = kStatusOk;
    std::memcpy(buffer_.data() + b.lengthOffset, &length, 4);
    std::memcpy(buffer_.data() + b.statusOffset, &ok, 4);
}

// A null text, an unknown name or a column of another type leaves the row as it was.
void RowBinder::SetText(const std::wstring& name, const wchar_t* text) {
    if (text == nullptr)
        return;
    try {
        const int b = FindBindingByName(name);
        if (bindings_[static_cast<size_t>(b)].type != kTypeWStr)
            throw Error("Incorrect type");
        std::string units = text::WideToUtf16Le(text);
        const size_t size = sizes_[static_cast<size_t>(b)];
        // Sizes count UTF-16 units, not bytes. For a column of size 3, two letters followed by a
        // surrogate pair make 4 units; the cut to 3 leaves half a pair, and dropping that stores
        // just the two letters.
        if (units.size() / 2 > size) {
            units.resize(size * 2);
            // A cut between the halves of a surrogate pair drops the lone first half.
            if (size != 0) {
                const uint16_t last = static_cast<uint16_t>(static_cast<uint8_t>(units[units.size() - 2]) |
                                                            static_cast<uint8_t>(units[units.size() - 1]) << 8);
                if (last >= 0xD800 && last <= 0xDBFF)
                    units.resize(units.size() - 2);
            }
        }
        // Taken before the terminator is added: three letters record 6 bytes but copy 8.
        const uint32_t length = static_cast<uint32_t>(units.size());
        units.append(2, '\0');
        SetValue(b, units.data(), static_cast<uint32_t>(units.size()), length);
    } catch (const Error&) {
    }
}

// The column's type decides the conversion, and integer columns hold the value to their range: 300
// in an unsigned byte column becomes 255. Types not listed here and unknown names leave the row
// unchanged.
void RowBinder::SetNumber(const std::wstring& name, double value) {
    try {
        const int b = FindBindingByName(name);
        switch (bindings_[static_cast<size_t>(b)].type) {
        case kTypeI2: {
            const int16_t v = ToInteger<int16_t>(value);
            SetValue(b, &v, 2, 2);
            break;
        }
        case kTypeI4: {
            const int32_t v = ToInteger<int32_t>(value);
            SetValue(b, &v, 4, 4);
            break;
        }
        case kTypeR4: {
            const float v = static_cast<float>(value);
            SetValue(b, &v, 4, 4);
            break;
        }
        case kTypeR8:
            SetValue(b, &value, 8, 8);
            break;
        case kTypeI1: {
            const int8_t v = ToInteger<int8_t>(value);
            SetValue(b, &v, 1, 1);
            break;
        }
        case kTypeUI1: {
            const uint8_t v = ToInteger<uint8_t>(value);
            SetValue(b, &v, 1, 1);
            break;
        }
        case kTypeUI2: {
            const uint16_t v = ToInteger<uint16_t>(value);
            SetValue(b, &v, 2, 2);
            break;
        }
        default:
            break;
        }
    } catch (const Error&) {
    }
}

void RowBinder::SetInt(const std::wstring& name, int32_t value) {
    try {
        const int b = FindBindingByName(name);
        const uint16_t type = bindings_[static_cast<size_t>(b)].type;
        if (type == kTypeI2) {
            // Keeps the low 16 bits instead of holding to the range as SetNumber does: 70000
            // becomes 4464 here and 32767 there.
            const int16_t v = static_cast<int16_t>(value & 0xFFFF);
            SetValue(b, &v, 2, 2);
        } else if (type == kTypeI4) {
            SetValue(b, &value, 4, 4);
        }
    } catch (const Error&) {
    }
}

void RowBinder::SetBool(const std::wstring& name, unsigned char value) {
    try {
        const int b = FindBindingByName(name);
        // A stream column holds a pointer: a yes/no word there would be taken for one.
        if (bindings_[static_cast<size_t>(b)].type == kTypeIUnknown)
            return;
        const uint32_t word = value != 0 ? 1 : 0;
        // The word fits: every value starts 4-aligned and takes at least 4 bytes to the next column.
        const Binding& binding = bindings_[static_cast<size_t>(b)];
        if (static_cast<size_t>(binding.valueOffset) + 4 > buffer_.size())
            return;
        // Written directly because SetValue would refuse 4 bytes for a narrower column. With a
        // 2-byte value the rest of the word falls into the padding before the next binding.
        std::memcpy(buffer_.data() + binding.valueOffset, &word, 4);
        const uint32_t length = 1, ok = kStatusOk;
        std::memcpy(buffer_.data() + binding.lengthOffset, &length, 4);
        std::memcpy(buffer_.data() + binding.statusOffset, &ok, 4);
    } catch (const Error&) {
    }
}

// The value is taken only by a column of exactly this type, without conversion, and a mismatch is
// silently ignored. SetTime and SetTimestamp keep the same rule for theirs.
void RowBinder::SetDate(const std::wstring& name, const sqlce::DbDate& date) {
    try {
        const int b = FindBindingByName(name);
        if (bindings_[static_cast<size_t>(b)].type == kTypeDbDate)
            SetValue(b, &date, 6, 6);
    } catch (const Error&) {
    }
}

void RowBinder::SetTime(const std::wstring& name, const sqlce::DbTime& time) {
    try {
        const int b = FindBindingByName(name);
        if (bindings_[static_cast<size_t>(b)].type == kTypeDbTime)
            SetValue(b, &time, 6, 6);
    } catch (const Error&) {
    }
}

void RowBinder::SetTimestamp(const std::wstring& name, const sqlce::DbTimestamp& timestamp) {
    try {
        const int b = FindBindingByName(name);
        if (bindings_[static_cast<size_t>(b)].type == kTypeDbTimestamp)
            SetValue(b, &timestamp, 16, 16);
    } catch (const Error&) {
    }
}

void RowBinder::SetBlob(const std::wstring& name, const uint8_t* bytes, uint32_t count) {
    try {
        const int b = FindBindingByName(name);
        if (bindings_[static_cast<size_t>(b)].type != kTypeIUnknown)
            return;
        // The stream starts with one reference, which passes to the buffer once SetValue stores
        // the pointer. If the write fails it is released here and any earlier stream stays in
        // place. A count of 0 still stores an empty stream.
        BlobStream* stream = new BlobStream();
        uint32_t written = 0;
        if (count != 0 && sqlce::Failed(stream->Write(bytes, count, &written))) {
            stream->Release();
            return;
        }
        // A stream set before and not yet handed over is dropped.
        if (Status(b) == kStatusOk)
            if (SequentialStream* old = Load<SequentialStream*>(Value(b)))
                old->Release();
        // Converted to the base type first, because the slot is read back as a SequentialStream
        // pointer.
        SequentialStream* pointer = stream;
        SetValue(b, &pointer, sizeof pointer, count);
    } catch (const Error&) {
    }
}

// Appends to the vector without clearing it, so pieces read before a failure remain there. A blob
// can be read once per fetch; a second call finds a null pointer and returns 0.
int RowBinder::ReadBlob(int index, std::vector<uint8_t>& bytes) {
    try {
        const int b = FindBinding(index);
        if (bindings_[static_cast<size_t>(b)].type != kTypeIUnknown || Status(b) != kStatusOk)
            return 0;
        SequentialStream* stream = Load<SequentialStream*>(Value(b));
        if (stream == nullptr)
            return 0;
        // Ownership moves from the buffer to this method, so ReleaseStreams will not release the
        // stream again.
        SequentialStream* none = nullptr;
        std::memcpy(Value(b), &none, sizeof none);
        // Releases the stream on every way out, including an error thrown in the loop.
        struct Releaser {
            SequentialStream* s;
            ~Releaser() { s->Release(); }
        } releaser{stream};
        uint8_t piece[1024];
        for (;;) {
            uint32_t read = 0;
            CheckResult(stream->Read(piece, sizeof piece, &read));
            // A larger count would make the insert below read beyond the array.
            if (read > sizeof piece)
                throw Error("Buffer corrpution");
            bytes.insert(bytes.end(), piece, piece + read);
            // A piece that is not full marks the end. 2500 bytes arrive as 1024, 1024 and 452;
            // exactly 2048 need a third read that returns 0.
            if (read < sizeof piece)
                break;
        }
        return 1;
    } catch (const Error&) {
        return 0;
    }
}

int RowBinder::FetchRow(sqlce::Rowset& rowset) {
    try {
        // Must come before GetData, which writes new pointers over the old ones and would leave
        // unread streams without an owner.
        ReleaseStreams();
        CheckResult(rowset.GetData(mainAccessor_, buffer_.data()));
        // The ordinary columns are in the buffer by now; each long column is fetched through its
        // own accessor. A failure can leave the buffer partly filled, so its contents count only
        // when the result is 1.
        for (const int accessor : accessorOfBinding_)
            if (accessor != 0)
                CheckResult(rowset.GetData(accessor, buffer_.data()));
        return 1;
    } catch (const Error&) {
        return 0;
    }
}

// The ordinary columns start the row, the long ones are added to it, and Update finishes it and
// yields the key. Ordinary values are not cleared afterwards, so they carry over to the next
// insert unless set again; a stream serves one insert only.
int RowBinder::InsertRow(sqlce::Rowset& rowset, int64_t& key) {
    try {
        CheckResult(rowset.InsertRow(mainAccessor_, buffer_.data()));
        for (size_t b = 0; b < bindings_.size(); ++b) {
            if (accessorOfBinding_[b] == 0)
                continue;
            // Noted before the call, because the provider is given the same buffer that holds the
            // status.
            const bool handed = Status(static_cast<int>(b)) == kStatusOk;
            const sqlce::Result result = rowset.SetData(accessorOfBinding_[b], buffer_.data());
            // The provider released the stream it was given, whether or not the row is written.
            if (handed) {
                SequentialStream* none = nullptr;
                std::memcpy(Value(static_cast<int>(b)), &none, sizeof none);
                // With the status back to ignore, a later insert does not offer this column until
                // SetBlob fills it again.
                const uint32_t ignore = kStatusIgnore;
                std::memcpy(buffer_.data() + bindings_[b].statusOffset, &ignore, 4);
            }
            // Checked only after the slot is cleared; throwing earlier would leave a pointer that
            // ReleaseStreams releases a second time. Streams of later columns, not yet handed
            // over, stay with the binder.
            CheckResult(result);
        }
        CheckResult(rowset.Update(key));
        return 1;
    } catch (const Error&) {
        return 0;
    }
}

} // namespace SqlCompact
