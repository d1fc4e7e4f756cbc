/*
 * Reads, edits and creates dBASE III tables, keeping one record at a time in a byte buffer that
 * the field getters and setters work on. Opening reads the header, settles the code page, then
 * decodes the field descriptors, each step needing the one before. Selecting a record only moves
 * an index; the bytes are loaded when a field is first touched, and a changed record is written
 * when another is taken up or at Commit. Commit puts out the record, the buffered rows and the
 * header in that order, then packs away deleted rows. Creating a table and adding fields work on
 * the file outside an open session.
 */
#include "app/storage/shape/dbf_file.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cwctype>

#include "app/storage/shape/replace_set.h"
#include "app/storage/shape/shape_bytes.h"
#include "platform/files/device_root.h"
#include "platform/files/file_modes.h"
#include "platform/text/code_page.h"
#include "platform/text/format.h"
#include "platform/text/parse.h"
#include "platform/time/device_clock.h"

using namespace shape_bytes;

namespace {

// Stands behind the last field descriptor. Open also stops at it when the header has room for more
// descriptors than are used.
constexpr uint8_t kTerminator = 0x0D;
// Follows the last record. It sits exactly where the next appended row will start, so each append
// overwrites it and writes a new one.
constexpr uint8_t kEndOfFile = 0x1A;
// Language byte of a table created in mode 2. Opened in mode 0, any nonzero language byte selects
// the ANSI code page, this one included.
constexpr uint8_t kAnsiLanguage = 0x57;

// Gives the path of the code page file beside a table, or an empty string when the path does not
// end in ".dbf" in any letter case. Callers take the empty string to mean there is no such file to
// read or write.
std::wstring CpgPathFor(const std::wstring& path) {
    const size_t dot = path.find_last_of(L'.');
    const size_t slash = path.find_last_of(L"\\/");
    // A dot before the last separator belongs to a folder: "C:\maps.old\table" has no extension.
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        return {};
    std::wstring extension = path.substr(dot);
    for (wchar_t& c : extension)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    if (extension != L".dbf")
        return {};
    return path.substr(0, dot) + L".cpg";
}

// Stamps today's date into header bytes 1 to 3. The year byte takes tm_year as it is, counted from
// 1900, so 2024 is stored as 124; tm_mon counts from 0 and needs the added 1.
void PutDate(uint8_t* header) {
    const std::tm now = devclock::LocalTm();
    header[1] = static_cast<uint8_t>(now.tm_year);
    header[2] = static_cast<uint8_t>(now.tm_mon + 1);
    header[3] = static_cast<uint8_t>(now.tm_mday);
}

bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

} // namespace

namespace {

// The Windows number of ISO 8859 part `part`; 0 for a part it has none for.
unsigned IsoPartCodePage(const std::string& part) {
    // At most two characters, all digits, so std::stoul can neither throw nor overflow.
    if (part.empty() || part.size() > 2 || !std::all_of(part.begin(), part.end(), ::isdigit))
        return 0;
    const unsigned n = static_cast<unsigned>(std::stoul(part));
    // Parts 1 to 9 follow each other from 28591; 13 and 15 give 28603 and 28605.
    if (n >= 1 && n <= 9)
        return 28590 + n;
    return n == 13 || n == 15 ? 28590 + n : 0;
}

} // namespace

// Blanks and line ends are dropped and letters raised first, so "ansi 1252" with a newline is
// compared as "ANSI1252". The ISO 8859 names are tried before plain numbers; otherwise "88591"
// would be taken for a code page of that number.
unsigned CodePageFromCpg(const std::string& text) {
    std::string upper;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper.empty())
        return 0;
    if (upper == "UTF-8" || upper == "UTF8" || upper == "65001")
        return text::kCodePageUtf8;
    // ISO 8859 by name, as GDAL writes it ("ISO-8859-1", "ISO8859-15"), or as "8859" and the part
    // ("88591"), as ESRI writes it.
    for (const char* prefix : {"ISO-8859-", "ISO_8859-", "ISO8859-", "ISO8859", "8859"})
        if (upper.rfind(prefix, 0) == 0) {
            // Longer prefixes stand before shorter ones in the list: "ISO8859-15" must lose its
            // hyphen too, as "-15" would fail the digit test. The first prefix that matches
            // decides, and a page counts only if it can convert a sample letter on this device.
            const unsigned page = IsoPartCodePage(upper.substr(std::strlen(prefix)));
            return page != 0 && text::CodePageToWide(page, "A").has_value() ? page : 0;
        }
    if (upper == "LATIN1" || upper == "LATIN-1")
        return 28591;
    // Windows and OEM code pages by number: "1252", "ANSI 1252", "CP437", "OEM 850", "WINDOWS-1251".
    std::string digits;
    // Splits the name at its first digit: "CP437" becomes the prefix "CP" and the number 437. A
    // name without digits ends up whole in the prefix.
    size_t i = 0;
    while (i < upper.size() && !std::isdigit(static_cast<unsigned char>(upper[i])))
        ++i;
    const std::string prefix = upper.substr(0, i);
    if (!(prefix.empty() || prefix == "ANSI" || prefix == "OEM" || prefix == "CP" || prefix == "WINDOWS-" ||
          prefix == "IBM"))
        return 0;
    // A non-digit after the number refuses the whole name, so "1252X" gives 0 rather than 1252.
    for (; i < upper.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(upper[i])))
            return 0;
        digits += upper[i];
    }
    // Five digits are enough for the highest code page number, 65535, and keep std::stoul within
    // range.
    if (digits.empty() || digits.size() > 5)
        return 0;
    const unsigned page = static_cast<unsigned>(std::stoul(digits));
    return text::CodePageToWide(page, "A").has_value() ? page : 0;
}

CDbfFile::CDbfFile(std::wstring path) : path_(std::move(path)) {}

CDbfFile::~CDbfFile() {
    // Unsaved changes are still written here, but the result is dropped; a caller that must know
    // whether they were saved calls Close itself.
    Close();
}

// Needs header_ filled beforehand, since the language byte comes from it. A ".cpg" that cannot be
// read or names no usable page is passed over, and the mode decides as if it were absent.
unsigned CDbfFile::FindCodePage() {
    fromCpg_ = false;
    const std::wstring cpg = CpgPathFor(path_);
    std::string content;
    if (!cpg.empty() && files::ReadBinaryFile(cpg, content)) {
        if (const unsigned page = CodePageFromCpg(content)) {
            fromCpg_ = true;
            return page;
        }
    }
    const uint8_t language = header_[29];
    // Mode 0 with language byte 0 gives OEM, mode 0 with 0x57 gives ANSI, and mode 2 gives ANSI
    // whatever the byte says.
    const bool oem = codePageMode_ == 1 || (codePageMode_ == 0 && language == 0);
    return oem ? text::OemCodePage() : text::AnsiCodePage();
}

void CDbfFile::ChooseCodePage() {
    codePage_ = FindCodePage();
    // A code page, once loaded, decodes the same for the whole process, so its table is taken
    // once here rather than looked up for every field read.
    byteToWide_.clear();
    // In UTF-8 a single byte need not be a character, so the table stays empty, which sends
    // GetTextView through Decode.
    if (codePage_ == text::kCodePageUtf8)
        return;
    std::string bytes(256, '\0');
    for (int b = 0; b < 256; ++b)
        bytes[static_cast<size_t>(b)] = static_cast<char>(b);
    // All 256 byte values are converted in one go. A code page in which bytes pair up yields a
    // different number of characters; position would then no longer match byte value, so no table
    // is kept.
    std::optional<std::wstring> wide = text::CodePageToWide(codePage_, bytes);
    if (wide && wide->size() == bytes.size())
        byteToWide_ = std::move(*wide);
}

// Falls back to the OEM code page when the table's own page cannot convert the bytes, so a reader
// still gets text.
std::wstring CDbfFile::Decode(std::string_view bytes) const {
    if (std::optional<std::wstring> wide = text::CodePageToWide(codePage_, bytes))
        return std::move(*wide);
    return text::OemToWide(bytes);
}

// The result never exceeds `limit` bytes, which callers rely on when they copy it into a
// descriptor or pad it to a field's width.
std::string CDbfFile::Encode(std::wstring_view wide, size_t limit, bool* cut) const {
    std::optional<std::string> bytes = text::WideToCodePage(codePage_, wide);
    std::string out = bytes ? *bytes : text::WideToOem(wide);
    if (cut != nullptr)
        *cut = out.size() > limit;
    if (out.size() <= limit)
        return out;
    size_t end = limit;
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to where that
    // character starts. With a limit of 10, nine ASCII letters and a two-byte letter take 11
    // bytes; byte 10 is a continuation, so the cut falls at 9 and the last letter goes whole.
    if (codePage_ == text::kCodePageUtf8)
        while (end > 0 && (static_cast<uint8_t>(out[end]) & 0xC0) == 0x80)
            --end;
    out.resize(end);
    return out;
}

// Judges a field descriptor. With `adding` it also overwrites width and decimals where the type
// fixes them, so the caller must store the values it gets back, not those it passed in.
bool CDbfFile::CheckField(char type, int& width, int& decimals, bool adding) {
    switch (type) {
    case 'C':
        if (adding)
            decimals = 0;
        // Tables are read with character fields up to 255 bytes, but new ones stop at 254;
        // AddField lowers 255 to fit.
        return width >= 1 && width <= (adding ? 254 : 255);
    case 'D':
        if (adding) {
            width = 8;
            decimals = 0;
        }
        return true;
    case 'L':
        if (adding) {
            width = 1;
            decimals = 0;
        }
        return true;
    case 'N':
    case 'F':
        // Other programs write wider numbers (GDAL's reals are N24.15): a table is read with any
        // width its bytes can hold; the narrower rule holds for the fields this program adds.
        if (!adding)
            return width >= 1 && decimals >= 0 && decimals < width;
        if (width < 1 || width > 19)
            return false;
        // Decimals need room for the point and one digit before it: width 5 allows at most 3
        // places, as in "9.999". A field of width 1 holds a single digit and no places.
        return width == 1 ? decimals == 0 : decimals >= 0 && decimals <= width - 2;
    default:
        return false;
    }
}

// Writes a table without fields or records: 32 header bytes, the terminator and the end mark. The
// table is not left open; AddFields gives it its columns while it is still empty.
int CDbfFile::Create(int codePageMode) {
    Close();
    uint8_t bytes[34] = {};
    bytes[0] = 3;
    PutDate(bytes);
    // The header length is 32 bytes plus the terminator. The record length of 1 is the deletion
    // flag that starts each row; AddFields raises both.
    PutLE16(bytes + 8, 33);
    PutLE16(bytes + 10, 1);
    bytes[29] = codePageMode == 2 ? kAnsiLanguage : 0;
    bytes[32] = kTerminator;
    bytes[33] = kEndOfFile;
    CMappedFile file(path_);
    if (!file.Create(true, false))
        return 0;
    // A new table names the code page its text is written in, so that other programs read it the
    // same way; a ".cpg" left by an older table is replaced.
    const std::wstring cpg = CpgPathFor(path_);
    const unsigned page = codePageMode == 2 ? text::AnsiCodePage() : text::OemCodePage();
    // Table and ".cpg" succeed together: if either write fails, the new table is closed and
    // deleted. For a path without ".dbf" there is no ".cpg" to write.
    if (file.Write(bytes, sizeof bytes) != sizeof bytes ||
        (!cpg.empty() && !files::WriteBinaryFile(cpg, std::to_string(page)))) {
        file.Close();
        file.DeleteFile();
        lastError_ = kWriteFailed;
        return 0;
    }
    return 1;
}

// Leaves the file position at byte 32, where Open goes on reading the descriptors.
bool CDbfFile::ReadHeader() {
    if (!file_->Seek(0, 32, CMappedFile::kBegin) || file_->Read(header_, 32) != 32)
        return false;
    headerLength_ = GetLE16(header_ + 8);
    recordLength_ = GetLE16(header_ + 10);
    // Read as signed, so a count with its top bit set comes out negative and is refused below.
    const int64_t count = static_cast<int32_t>(GetLE32(header_ + 4));
    if (headerLength_ < 33 || recordLength_ < 1 || count < 0)
        return false;
    // The count is lowered to the whole rows the file has room for. With a header of 65 bytes,
    // rows of 10 and a file of 98, (98 - 65) / 10 gives 3, so a stated count of 5 becomes 3. A
    // file shorter than its header holds none.
    const int64_t held = (file_->GetLength() - headerLength_) / recordLength_;
    recordCount_ = static_cast<int>(count > held ? (held < 0 ? 0 : held) : count);
    return true;
}

// Any table already open is committed and closed first. On failure file_ is reset and the field
// list emptied, so IsOpen tells the outcome as well as the result does.
int CDbfFile::Open(bool readOnly, bool shareWrite, int codePageMode) {
    Close();
    codePageMode_ = codePageMode;
    readOnly_ = readOnly;
    shareWrite_ = shareWrite;
    file_ = std::make_unique<CMappedFile>(path_);
    if (!file_->Open(readOnly, true, shareWrite, false, false) || !ReadHeader()) {
        file_.reset();
        return 0;
    }
    // Comes after the header, whose language byte it uses, and before the descriptors, whose names
    // are decoded with the page it picks.
    ChooseCodePage();
    // The division drops the terminator: a header of 97 bytes gives 65 / 32 = 2 descriptors.
    const int slots = (headerLength_ - 32) / 32;
    // Byte 0 of a row is its deletion flag, so the first field starts at 1; with a first width of
    // 10 the second starts at 11.
    int offset = 1;
    for (int k = 0; k < slots; ++k) {
        uint8_t descriptor[32];
        if (file_->Read(descriptor, 32) != 32) {
            fields_.clear();
            file_.reset();
            return 0;
        }
        if (descriptor[0] == kTerminator)
            break;
        Field field;
        field.type = static_cast<char>(descriptor[11]);
        field.width = descriptor[16];
        field.decimals = descriptor[17];
        if (!CheckField(field.type, field.width, field.decimals, false)) {
            fields_.clear();
            file_.reset();
            return 0;
        }
        // A name ends at its first NUL or after 10 bytes, whichever comes first.
        size_t nameLength = 0;
        while (nameLength < 10 && descriptor[nameLength] != 0)
            ++nameLength;
        field.name = Decode(std::string_view(reinterpret_cast<const char*>(descriptor), nameLength));
        field.offset = offset;
        offset += field.width;
        fields_.push_back(field);
    }
    // Fields must lie inside the row, because FieldBytes cuts them out of record_ by offset. A row
    // longer than its fields is accepted.
    if (offset > recordLength_) {
        fields_.clear();
        file_.reset();
        return 0;
    }
    record_.assign(static_cast<size_t>(recordLength_), ' ');
    marked_.assign(static_cast<size_t>(recordCount_), false);
    currentRecord_ = -1;
    loadedPosition_ = -1;
    headerDirty_ = recordDirty_ = appendPending_ = needsPack_ = false;
    settledCount_ = recordCount_;
    // Leftover bytes are cut off before write buffering and the write map are set up, while the
    // length is still the file's own.
    if (!readOnly && !CutToCount()) {
        fields_.clear();
        file_.reset();
        return 0;
    }
    if (!readOnly) {
        // Rows go through a write map where the medium allows it, through a buffer where not.
        file_->SetWriteBuffering(true);
        file_->MapForWriting();
    }
    // An empty table opens successfully with no current record; only the last error, kPastEnd,
    // tells of it.
    if (!SelectRecord(0))
        lastError_ = kPastEnd;
    else
        lastError_ = 0;
    return 1;
}

bool CDbfFile::CutToCount() {
    // A run of appends cut off by a kill leaves the table longer than its count says (a write
    // map's reserve, a row not yet counted): cut back behind the counted rows and the end mark.
    const int64_t end = headerLength_ + int64_t(recordLength_) * recordCount_;
    // One byte behind the rows is the end mark. With a header of 65 bytes and three rows of 10,
    // `end` is 95 and lengths up to 96 are left alone.
    if (file_->GetLength() <= end + 1)
        return true;
    const uint8_t eof = kEndOfFile;
    return file_->SetLength(end + 1) && file_->Seek(end, 0, CMappedFile::kBegin) && file_->Write(&eof, 1) == 1 &&
           file_->FlushBuffer();
}

// Returns 1 when nothing is open, so other methods can call it freely. The table is closed and its
// state cleared even when Commit fails; the result and lastError_, which is not cleared, carry the
// failure.
int CDbfFile::Close(ReplaceSet* packs) {
    if (file_ == nullptr)
        return 1;
    int ok = Commit(packs);
    file_.reset();
    fields_.clear();
    record_.clear();
    marked_.clear();
    currentRecord_ = -1;
    loadedPosition_ = -1;
    recordCount_ = 0;
    headerDirty_ = recordDirty_ = appendPending_ = needsPack_ = false;
    return ok;
}

// A step that fails does not stop the later ones; it only makes the result 0. Rows go before the
// header so that the count written covers rows already put out, and packing comes last because it
// reads the table through a second file object.
int CDbfFile::Commit(ReplaceSet* packs) {
    if (file_ == nullptr)
        return 0;
    int ok = 1;
    if (recordDirty_ && !WriteRecord()) {
        lastError_ = kWriteFailed;
        ok = 0;
    }
    if (!SettleAppends()) {
        lastError_ = kWriteFailed;
        ok = 0;
    }
    if (headerDirty_ && (!WriteHeader() || !file_->FlushBuffer())) {
        lastError_ = kWriteFailed;
        ok = 0;
    }
    if (needsPack_ && !Pack(packs)) {
        lastError_ = kWriteFailed;
        ok = 0;
    }
    return ok;
}

bool CDbfFile::ReadAt(int64_t position, char* buffer, int count) {
    if (!file_->Seek(position, count, CMappedFile::kBegin))
        return false;
    // A mapped table is read in place: Seek has put the whole range inside the view.
    if (const uint8_t* at = file_->GetCurrentAddress()) {
        std::memcpy(buffer, at, static_cast<size_t>(count));
        return true;
    }
    return file_->Read(buffer, count) == count;
}

// Brings the current record into record_ unless it is there already. On failure there may be no
// current record any more, because a failed write-out resets it.
bool CDbfFile::LoadRecord() {
    if (currentRecord_ < 0)
        return false;
    // Rows follow the header without gaps: with a header of 65 bytes and rows of 10, record 2
    // starts at byte 85.
    const int64_t position = headerLength_ + int64_t(recordLength_) * currentRecord_;
    // record_ may hold edits that are not in the file yet, so reading the same row again would
    // lose them.
    if (position == loadedPosition_)
        return true;
    // Rows still in the write buffer have to be in the file before anything is read from it.
    if (!SettleAppends())
        return false;
    record_.resize(static_cast<size_t>(recordLength_));
    if (!ReadAt(position, record_.data(), recordLength_)) {
        if (!appendPending_ && currentRecord_ < recordCount_) {
            loadedPosition_ = -1;
            return false;
        }
        record_.assign(static_cast<size_t>(recordLength_), ' ');
    }
    // An end mark where the deletion flag belongs is taken as a blank, that is, as a row not
    // deleted.
    if (static_cast<uint8_t>(record_[0]) == kEndOfFile)
        record_[0] = ' ';
    loadedPosition_ = position;
    return true;
}

// Rewrites the first 32 bytes only, with today's date and the present count; the field descriptors
// behind them stay as they are.
bool CDbfFile::WriteHeader() {
    PutDate(header_);
    PutLE32(header_ + 4, static_cast<uint32_t>(recordCount_));
    headerDirty_ = false;
    return file_->Seek(0, 0, CMappedFile::kBegin) && file_->Write(header_, 32) == 32;
}

bool CDbfFile::SettleAppends() {
    if (file_ == nullptr || readOnly_)
        return true;
    if (!file_->FlushBuffer()) {
        TakeBackAppends();
        return false;
    }
    // A row still being appended is counted in recordCount_ but exists only in record_. With 10
    // records of which the last is pending, 9 are settled.
    settledCount_ = recordCount_ - (appendPending_ ? 1 : 0);
    return true;
}

int CDbfFile::CutTo(int count) {
    if (file_ == nullptr || readOnly_ || count < 0 || count > recordCount_)
        return 0;
    if (count == recordCount_ && !recordDirty_ && !appendPending_)
        return 1;
    // A row being appended is dropped unwritten: the cut may follow a disk that refused it.
    recordDirty_ = false;
    // TakeBackAppends cuts to the settled count, so lowering it steers the cut: with 12 records
    // and a count of 10, records 10 and 11 go.
    settledCount_ = count;
    return TakeBackAppends() ? 1 : 0;
}

bool CDbfFile::TakeBackAppends() {
    // Records that never reached the file whole go, with any appended after the last write-out:
    // the table ends as it did then, with its end mark and its count.
    file_->DiscardBuffer();
    if (recordCount_ > settledCount_) {
        recordCount_ = settledCount_;
        marked_.resize(static_cast<size_t>(recordCount_));
    }
    const int64_t end = headerLength_ + int64_t(recordLength_) * recordCount_;
    const uint8_t eof = kEndOfFile;
    // The file is cut or extended to the end of the rows first, then the end mark is added as the
    // one byte behind them.
    bool ok = file_->SetLength(end) && file_->Seek(end, 0, CMappedFile::kBegin) && file_->Write(&eof, 1) == 1;
    // The header is written even if the step before failed, so the count has a chance to match;
    // `ok` comes last so that the earlier failure is still reported.
    ok = WriteHeader() && file_->FlushBuffer() && ok;
    // No record is current afterwards; callers must select one before reading or setting fields
    // again.
    currentRecord_ = -1;
    loadedPosition_ = -1;
    appendPending_ = recordDirty_ = false;
    return ok;
}

// Writes record_ to the current record's place, in the buffer or the map. Overwriting an existing
// row leaves the end mark alone; only a pending append writes a new one.
bool CDbfFile::WriteRecord() {
    recordDirty_ = false;
    if (readOnly_ || currentRecord_ < 0)
        return false;
    const int64_t position = headerLength_ + int64_t(recordLength_) * currentRecord_;
    // A full buffer is written out before the record joins it, so a failed write-out takes back
    // whole records.
    if (file_->GetBufferRoom() < recordLength_ + 1 && !SettleAppends())
        return false;
    const uint8_t eof = kEndOfFile;
    if (!file_->Seek(position, 0, CMappedFile::kBegin) ||
        file_->Write(record_.data(), recordLength_) != recordLength_ ||
        (appendPending_ && file_->Write(&eof, 1) != 1)) {
        TakeBackAppends();
        return false;
    }
    loadedPosition_ = position;
    appendPending_ = false;
    // Changing an existing row counts too: the header carries the date of the last change, not
    // just the count.
    headerDirty_ = true;
    // Written through a map, the row is in the file already: a later failure keeps it.
    if (!file_->HoldsWrites())
        settledCount_ = recordCount_;
    return true;
}

// Shortens the name to 10 characters and the width of a 255 byte text field to 254, both of which
// AddFields would otherwise refuse.
int CDbfFile::AddField(const std::wstring& name, char type, int width, int decimals) {
    if (type == 'C' && width == 255)
        width = 254;
    return AddFields({name.substr(0, 10)}, {type}, {width}, {decimals});
}

// Adds columns behind the existing ones by rebuilding the file in memory. It closes the table
// first and leaves it closed. All fields are checked before anything is written, so one bad field
// adds none.
int CDbfFile::AddFields(const std::vector<std::wstring>& names, const std::vector<char>& types,
                        const std::vector<int>& widths, const std::vector<int>& decimals) {
    Close();
    if (names.empty())
        return 1;
    if (types.size() != names.size() || widths.size() != names.size() || decimals.size() != names.size()) {
        lastError_ = kBadDescriptor;
        return 0;
    }
    // The header decides the code page new names are written in.
    {
        // Has a scope of its own so that the file is closed again before it is replaced below.
        CMappedFile probe(path_);
        if (!probe.Open(true, true, false, true, false) || probe.Read(header_, 32) != 32) {
            lastError_ = kCannotAddFields;
            return 0;
        }
    }
    ChooseCodePage();
    std::string descriptors;
    int added = 0;
    for (size_t k = 0; k < names.size(); ++k) {
        int width = widths[k];
        int places = decimals[k];
        if (names[k].size() > 10 || !CheckField(types[k], width, places, true)) {
            lastError_ = kBadDescriptor;
            return 0;
        }
        // The check above counts characters, this limit counts bytes: in UTF-8 a name of ten
        // two-byte letters keeps five of them.
        const std::string name = Encode(names[k], 10);
        uint8_t descriptor[32] = {};
        std::memcpy(descriptor, name.data(), name.size());
        descriptor[11] = static_cast<uint8_t>(types[k]);
        descriptor[16] = static_cast<uint8_t>(width);
        descriptor[17] = static_cast<uint8_t>(places);
        descriptors.append(reinterpret_cast<const char*>(descriptor), 32);
        added += width;
    }
    std::string bytes;
    if (!files::ReadBinaryFile(path_, bytes) || bytes.size() < 32) {
        lastError_ = kCannotAddFields;
        return 0;
    }
    uint8_t* header = reinterpret_cast<uint8_t*>(bytes.data());
    // Only a table without records can take fields, since stored rows would keep the old length.
    if (GetLE32(header + 4) != 0) {
        lastError_ = kBadDescriptor;
        return 0;
    }
    const int headerLength = GetLE16(header + 8);
    const int recordLength = GetLE16(header + 10);
    // Offset of the old terminator, rounded down to a whole descriptor: a header of 97 bytes gives
    // 32 * (1 + 2) = 96.
    const size_t terminator = 32 * (1 + static_cast<size_t>(headerLength - 32) / 32);
    // Header length and record length are 16-bit numbers in the file, so neither may pass 65535.
    if (headerLength < 33 || terminator > bytes.size() || recordLength + added > 65535 ||
        headerLength + descriptors.size() > 65535) {
        lastError_ = kBadDescriptor;
        return 0;
    }
    // Drops the old terminator and all behind it; the new descriptors take its place, followed by
    // a new terminator and end mark.
    bytes.resize(terminator);
    bytes += descriptors;
    bytes += static_cast<char>(kTerminator);
    bytes += static_cast<char>(kEndOfFile);
    // Appending may have moved the string's memory, so the pointer is taken again.
    header = reinterpret_cast<uint8_t*>(bytes.data());
    PutLE16(header + 8, static_cast<uint16_t>(headerLength + descriptors.size()));
    PutLE16(header + 10, static_cast<uint16_t>(recordLength + added));
    PutDate(header);
    // The new table replaces the old one whole, so a failed write leaves the old table.
    std::string host;
    if (!files::ToHostPath(path_, host) || !files::WriteFileAtomically(host, bytes)) {
        lastError_ = kWriteFailed;
        return 0;
    }
    lastError_ = 0;
    return 1;
}

// For an index outside the fields the getters return an empty name, type '\0' or 0, also when no
// table is open.
std::wstring CDbfFile::GetFieldName(int k) const {
    return k >= 0 && k < GetFieldCount() ? fields_[static_cast<size_t>(k)].name : std::wstring();
}
char CDbfFile::GetFieldType(int k) const {
    return k >= 0 && k < GetFieldCount() ? fields_[static_cast<size_t>(k)].type : '\0';
}
int CDbfFile::GetFieldWidth(int k) const {
    return k >= 0 && k < GetFieldCount() ? fields_[static_cast<size_t>(k)].width : 0;
}
int CDbfFile::GetFieldDecimals(int k) const {
    return k >= 0 && k < GetFieldCount() ? fields_[static_cast<size_t>(k)].decimals : 0;
}

// Only sets the index; LoadRecord fetches the bytes when a field is read or set. Selecting the
// current record again keeps its unsaved edits.
int CDbfFile::SelectRecord(int i) {
    if (file_ == nullptr || i < 0 || i >= recordCount_)
        return 0;
    // A changed record is written before another one is taken up.
    if (recordDirty_ && i != currentRecord_ && !WriteRecord()) {
        lastError_ = kWriteFailed;
        return 0;
    }
    currentRecord_ = i;
    return 1;
}

// Starts a blank row in memory and counts it at once. The file is not touched until the row is
// written, by the next change of record or by Commit.
int CDbfFile::AppendRecord() {
    if (file_ == nullptr || readOnly_)
        return 0;
    if (recordDirty_ && !WriteRecord()) {
        lastError_ = kWriteFailed;
        return 0;
    }
    record_.assign(static_cast<size_t>(recordLength_), ' ');
    currentRecord_ = recordCount_++;
    marked_.push_back(false);
    // Marks record_ as already holding this row, so that LoadRecord does not try to read it from
    // the file.
    loadedPosition_ = headerLength_ + int64_t(recordLength_) * currentRecord_;
    // Dirty from the start, so a row in which no field is ever set is still written, all blanks.
    recordDirty_ = appendPending_ = headerDirty_ = true;
    lastError_ = 0;
    return 1;
}

int CDbfFile::DeleteRecord(int i) {
    if (file_ == nullptr || readOnly_)
        return 0;
    if (recordDirty_ && i != currentRecord_ && !WriteRecord()) {
        lastError_ = kWriteFailed;
        return 0;
    }
    currentRecord_ = i;
    if (i < 0) {
        lastError_ = kNegativeRecord;
        return 0;
    }
    if (i >= recordCount_) {
        lastError_ = kPastEnd;
        return 0;
    }
    // Any pending row other than i was written above, so what is pending here is row i itself. It
    // never reached the file and is simply forgotten, without a mark or a pack.
    if (appendPending_) {
        --recordCount_;
        marked_.resize(static_cast<size_t>(recordCount_));
        recordDirty_ = appendPending_ = false;
        headerDirty_ = true;
        currentRecord_ = -1;
        loadedPosition_ = -1;
        return 1;
    }
    if (!LoadRecord())
        return 0;
    // A row that carries '*' in the file needs no mark and does not by itself cause a pack, though
    // Pack leaves it out when it runs.
    if (record_[0] != '*') {
        marked_[static_cast<size_t>(i)] = true;
        needsPack_ = true;
    }
    return 1;
}

// Asks the marks in memory first, then the loaded row, and only then reads a single byte from the
// file. A row whose flag cannot be read counts as deleted.
int CDbfFile::IsRecordDeleted(int i) {
    if (file_ == nullptr || i < 0 || i >= recordCount_)
        return 1;
    if (marked_[static_cast<size_t>(i)])
        return 1;
    // The loaded row answers only for itself: a row selected since is not loaded yet.
    const int64_t position = headerLength_ + int64_t(recordLength_) * i;
    if (position == loadedPosition_)
        return record_[0] == '*' ? 1 : 0;
    if (!SettleAppends() || i >= recordCount_)
        return 1;
    char flag = ' ';
    if (!ReadAt(position, &flag, 1))
        return 1;
    return flag == '*' ? 1 : 0;
}

// Copies the kept rows into a new file that then takes the table's place. When the caller passes a
// set, the replacement waits for that set's own commit, so several files can change together;
// otherwise it is committed here.
int CDbfFile::Pack(ReplaceSet* packs) {
    ReplaceSet own;
    ReplaceSet& set = packs != nullptr ? *packs : own;
    const std::wstring temporaryPath = ReplaceSet::TemporaryBeside(path_);
    CMappedFile packed(temporaryPath);
    if (!packed.Create(true, false))
        return 0;
    set.Add(temporaryPath, path_);
    std::string head(reinterpret_cast<const char*>(header_), 32);
    // The header is built anew from the field list and may be shorter than the old one: three
    // fields give 32 + 96 + 1 = 129 bytes. Rows are still read at offsets counted from the old
    // length.
    PutLE16(reinterpret_cast<uint8_t*>(head.data()) + 8, static_cast<uint16_t>(32 + 32 * fields_.size() + 1));
    for (const Field& field : fields_) {
        uint8_t descriptor[32] = {};
        const std::string name = Encode(field.name, 10);
        std::memcpy(descriptor, name.data(), name.size());
        descriptor[11] = static_cast<uint8_t>(field.type);
        descriptor[16] = static_cast<uint8_t>(field.width);
        descriptor[17] = static_cast<uint8_t>(field.decimals);
        head.append(reinterpret_cast<const char*>(descriptor), 32);
    }
    head += static_cast<char>(kTerminator);
    // Rows are read through a mapped view of the table and written in large blocks.
    CMappedFile source(path_);
    bool ok = source.Open(true, true, false, false, false) == 1;
    std::string out = head;
    int kept = 0;
    std::string row(static_cast<size_t>(recordLength_), ' ');
    for (int i = 0; ok && i < recordCount_; ++i) {
        if (marked_[static_cast<size_t>(i)])
            continue;
        if (!source.Seek(headerLength_ + int64_t(recordLength_) * i, recordLength_, CMappedFile::kBegin) ||
            source.Read(row.data(), recordLength_) != recordLength_) {
            ok = false;
            break;
        }
        if (row[0] == '*')
            continue;
        out += row;
        ++kept;
        // Rows are gathered to about 1 MiB before each write. The first block also carries the
        // header.
        if (out.size() >= (1 << 20)) {
            ok = packed.Write(out.data(), static_cast<int64_t>(out.size())) == static_cast<int64_t>(out.size());
            out.clear();
        }
    }
    ok = ok && packed.Write(out.data(), static_cast<int64_t>(out.size())) == static_cast<int64_t>(out.size());
    const uint8_t eof = kEndOfFile;
    uint8_t newHeader[32];
    // The number of kept rows is known only after the loop, so the header is written a second time
    // over the first, with the new count and date.
    std::memcpy(newHeader, head.data(), 32);
    PutDate(newHeader);
    PutLE32(newHeader + 4, static_cast<uint32_t>(kept));
    ok = ok && packed.Write(&eof, 1) == 1 && packed.Seek(0, 0, CMappedFile::kBegin) &&
         packed.Write(newHeader, 32) == 32 && packed.Flush();
    // The new file is closed before the set abandons it or puts it in place.
    packed.Close();
    if (!ok) {
        set.Abandon();
        return 0;
    }
    needsPack_ = false;
    return packs != nullptr ? 1 : own.Commit();
}

// Gives an empty view for an unknown field or a row that cannot be loaded, so the getters built on
// it need no checks of their own.
std::string_view CDbfFile::FieldBytes(int k) {
    if (k < 0 || k >= GetFieldCount() || !LoadRecord())
        return {};
    const Field& field = fields_[static_cast<size_t>(k)];
    return std::string_view(record_).substr(static_cast<size_t>(field.offset), static_cast<size_t>(field.width));
}

// Fields lie side by side without separators: "12" followed by a field "34" would be parsed as
// 1234 if the copy did not end the text.
const char* CDbfFile::FieldCString(int k) {
    scratch_.assign(FieldBytes(k));
    return scratch_.c_str();
}

// Decodes into wide_ or wideBytes_, depending on whether the code page has a byte table. Both are
// reused by the next call, which is why GetText and GetTrimmedText return copies.
std::wstring_view CDbfFile::GetTextView(int k, bool trimmed) {
    const std::string_view bytes = FieldBytes(k);
    // Trailing blanks go, but the first character stays even when it is one.
    if (byteToWide_.empty()) {
        wide_ = Decode(bytes);
        size_t end = wide_.size();
        while (trimmed && end > 1 && wide_[end - 1] == L' ')
            --end;
        wide_.resize(end);
        return wide_;
    }
    const wchar_t* table = byteToWide_.data();
    const auto* in = reinterpret_cast<const uint8_t*>(bytes.data());
    // One byte is one character here, so trailing blanks are dropped on the raw bytes and never
    // decoded.
    size_t end = bytes.size();
    while (trimmed && end > 1 && table[in[end - 1]] == L' ')
        --end;
    // The buffer only grows, so rows of one table decode without touching the allocator.
    if (wideBytes_.size() < end)
        wideBytes_.resize(end);
    wchar_t* out = wideBytes_.data();
    for (size_t i = 0; i < end; ++i)
        out[i] = table[in[i]];
    return std::wstring_view(out, end);
}

std::wstring CDbfFile::GetText(int k) {
    return std::wstring(GetTextView(k, false));
}

std::wstring CDbfFile::GetTrimmedText(int k) {
    return std::wstring(GetTextView(k, true));
}

double CDbfFile::GetDouble(int k) {
    return text::StrToD(FieldCString(k));
}

int CDbfFile::GetInt(int k) {
    return text::Atoi(FieldCString(k));
}

// Looks at the first byte only; a blank, '?' or any other character gives 0, the same as false.
int CDbfFile::GetLogical(int k) {
    const std::string_view bytes = FieldBytes(k);
    if (bytes.empty())
        return 0;
    const char c = bytes[0];
    return c == 'T' || c == 't' || c == 'Y' || c == 'y' || c == '1' ? 1 : 0;
}

// Returns the digits as stored, such as "20240315", the form SetDate takes.
std::wstring CDbfFile::GetDateText(int k) {
    return std::wstring(GetTextView(k, false).substr(0, 8));
}

// Writes a decimal text right-aligned into the field. SetText has already checked the index and
// loaded the record; everything is tested before the first byte changes, so a refused number
// leaves the row as it was.
int CDbfFile::SetNumber(int k, std::wstring_view text) {
    const Field& field = fields_[static_cast<size_t>(k)];
    const bool negative = !text.empty() && text[0] == L'-';
    const std::wstring_view number = text.substr(negative ? 1 : 0);
    // The whole digits, then the fraction's cut or padded to the field's places; written in place,
    // as every logged feature sets its numbers.
    const size_t point = number.find(L'.');
    const std::wstring_view whole = number.substr(0, point);
    const std::wstring_view fraction =
        point == std::wstring_view::npos ? std::wstring_view() : number.substr(point + 1);
    // Just a leading '-', digits and one point pass. A plus sign, a blank or an exponent is
    // refused, and so is a second point, which lands in the fraction.
    if (!std::all_of(whole.begin(), whole.end(), IsDigit) || !std::all_of(fraction.begin(), fraction.end(), IsDigit))
        return lastError_ = kBadValue, 0;
    const size_t places = static_cast<size_t>(field.decimals);
    // For "-3.14159" in a field of width 8 with 2 places this is 1 + 1 + 1 + 2 = 5, so three
    // blanks and then "-3.14" are written. Extra places are cut, not rounded.
    const size_t length = (negative ? 1 : 0) + whole.size() + (places > 0 ? 1 + places : 0);
    // A number wider than its field is refused: cutting leading digits would store another value.
    if (length > static_cast<size_t>(field.width))
        return lastError_ = kBadValue, 0;
    char* out = record_.data() + field.offset;
    out = std::fill_n(out, static_cast<size_t>(field.width) - length, ' ');
    if (negative)
        *out++ = '-';
    out = std::transform(whole.begin(), whole.end(), out, [](wchar_t c) { return static_cast<char>(c); });
    if (places > 0) {
        *out++ = '.';
        const std::wstring_view kept = fraction.substr(0, places);
        out = std::transform(kept.begin(), kept.end(), out, [](wchar_t c) { return static_cast<char>(c); });
        // Fills up missing places: "2.5" in a field with 3 places is stored as "2.500".
        std::fill_n(out, places - kept.size(), '0');
    }
    return 1;
}

// Changes the record buffer only; the file follows when the record is written. The text must suit
// the field's type, and deleted rows take no values.
int CDbfFile::SetText(int k, std::wstring_view text) {
    if (k < 0 || k >= GetFieldCount())
        return lastError_ = kBadField, 0;
    // LoadRecord must succeed before the flag in record_ and the mark of the current record are
    // looked at, as it refuses a negative index.
    if (file_ == nullptr || readOnly_ || !LoadRecord() || record_[0] == '*' ||
        marked_[static_cast<size_t>(currentRecord_)])
        return lastError_ = kNoRecord, 0;
    // A cut text is still stored and returns 1 with kTextCut as last error, so callers who care
    // about lost characters have to ask for it.
    lastError_ = 0;
    const Field& field = fields_[static_cast<size_t>(k)];
    const size_t offset = static_cast<size_t>(field.offset);
    const size_t width = static_cast<size_t>(field.width);
    switch (field.type) {
    case 'C': {
        bool cut = false;
        std::string bytes = Encode(text, width, &cut);
        // Encode returned at most `width` bytes, so the padding count cannot go below zero and the
        // row keeps its length.
        bytes.append(width - bytes.size(), ' ');
        record_.replace(offset, width, bytes);
        if (cut)
            lastError_ = kTextCut;
        break;
    }
    case 'D': {
        const auto separator = [](wchar_t c) { return c == L'-' || c == L'\\' || c == L'/'; };
        // Takes ten characters such as "2024-03-15", with '-', '\' or '/' between the parts.
        if (text.size() != 10 || !IsDigit(text[0]) || !IsDigit(text[1]) || !IsDigit(text[2]) || !IsDigit(text[3]) ||
            !separator(text[4]) || (text[5] != L'0' && text[5] != L'1') || !IsDigit(text[6]) || !separator(text[7]) ||
            !IsDigit(text[8]) || !IsDigit(text[9]) || (text[8] == L'3' && text[9] != L'0' && text[9] != L'1'))
            return lastError_ = kBadValue, 0;
        std::string bytes;
        // Skips the separators at 4 and 7: "2024-03-15" becomes "20240315".
        for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
            bytes += static_cast<char>(text[i]);
        // A table may be read with a date field that is not 8 wide; the digits are then padded or
        // cut so the fields behind it do not shift.
        bytes.resize(width, ' ');
        record_.replace(offset, width, bytes.substr(0, width));
        break;
    }
    case 'L': {
        // An empty text becomes NUL, which matches none of the letters and is refused; a single
        // blank stores '?', meaning not set.
        const wchar_t c = text.empty() ? L'\0' : text[0];
        char value;
        if (c == L'T' || c == L't' || c == L'Y' || c == L'y' || c == L'1')
            value = 'Y';
        else if (c == L'F' || c == L'f' || c == L'N' || c == L'n' || c == L'0')
            value = 'N';
        else if (c == L' ' || c == L'?')
            value = '?';
        else
            return lastError_ = kBadValue, 0;
        record_[offset] = value;
        break;
    }
    case 'N':
    case 'F':
        if (!SetNumber(k, text))
            return 0;
        break;
    default:
        return 1;
    }
    // Reached only when a value was stored, so a refused one does not make the record dirty.
    recordDirty_ = true;
    return 1;
}

// Formatting rounds to the field's places before SetNumber sees the text: 1.239 with 2 places is
// stored as 1.24, while the text "1.239" given to SetText is cut to 1.23.
int CDbfFile::SetDouble(int k, double value) {
    if (k < 0 || k >= GetFieldCount())
        return lastError_ = kBadField, 0;
    return SetText(k, text::Format(L"%1.*lf", fields_[static_cast<size_t>(k)].decimals, value));
}

// In a number field with 2 places, 5 is stored as "5.00", because SetNumber adds the point and
// zeros.
int CDbfFile::SetInt(int k, int value) {
    return SetText(k, text::Format(L"%d", value));
}

int CDbfFile::SetLogical(int k, int flag) {
    return SetText(k, flag ? L"Y" : L"N");
}

// Puts in the separators SetText expects of a date: "20240315" becomes "2024-03-15". Characters
// after the eighth are ignored; a shorter text is passed on as it is, and a date field refuses it.
int CDbfFile::SetDate(int k, const std::wstring& digits) {
    if (digits.size() < 8)
        return SetText(k, digits);
    return SetText(k, digits.substr(0, 4) + L"-" + digits.substr(4, 2) + L"-" + digits.substr(6, 2));
}
