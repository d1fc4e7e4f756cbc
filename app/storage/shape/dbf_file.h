// One dBASE III table: the attribute table of a shapefile layer and the survey table beside a
// survey shapefile. Fields are read and written one at a time in the current record, as text,
// numbers, integers, logical values and dates.
//
// Text is converted with the table's code page: a ".cpg" file beside a ".dbf" that names UTF-8 or
// a Windows or OEM code page decides it (as other GIS write it); without one the code-page mode
// does: 1 the OEM code page, 2 the ANSI code page, 0 by the language byte (0 OEM, else ANSI). A
// table is written back in the code page it is read with, so one file never mixes two.
//
// Deleting marks a record in memory; the table is packed into a temporary file beside it that
// replaces it only when complete (see ReplaceSet). Rows another program marked '*' read as
// deleted.
//
// Records of a writable table are written through a write map (see CMappedFile), or on a
// removable medium through a buffer, written out when full, before a read and at Commit. When a write-out fails, every
// record appended since the last one that succeeded is taken back: count, end mark and header.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/storage/shape/mapped_file.h"

class ReplaceSet;

class CDbfFile {
public:
    enum Error {
        kCannotAddFields = 5,
        kBadField = 7,
        kPastEnd = 11,
        kNegativeRecord = 12,
        kNoRecord = 14,
        kWriteFailed = 15,
        kBadDescriptor = 16,
        kBadValue = 17,
        kTextCut = 18
    };

    explicit CDbfFile(std::wstring path);
    ~CDbfFile();
    CDbfFile(const CDbfFile&) = delete;
    CDbfFile& operator=(const CDbfFile&) = delete;

    int Create(int codePageMode);
    int Open(bool readOnly, bool shareWrite, int codePageMode);
    // Writes a changed record and header and packs; packs join `packs` when given.
    int Close(ReplaceSet* packs = nullptr);
    int Commit(ReplaceSet* packs = nullptr);
    // Cuts a writable table back to its first `count` records: the rows of an append cut off
    // before the shapefile took its record.
    int CutTo(int count);
    int AddField(const std::wstring& name, char type, int width, int decimals);
    int AddFields(const std::vector<std::wstring>& names, const std::vector<char>& types,
                  const std::vector<int>& widths, const std::vector<int>& decimals);

    int GetFieldCount() const { return static_cast<int>(fields_.size()); }
    std::wstring GetFieldName(int k) const;
    char GetFieldType(int k) const;
    int GetFieldWidth(int k) const;
    int GetFieldDecimals(int k) const;
    int GetRecordCount() const { return recordCount_; }
    int GetCurrentRecord() const { return currentRecord_; }
    int GetLastError() const { return lastError_; }
    bool IsOpen() const { return file_ != nullptr; }
    bool IsReadOnly() const { return readOnly_; }
    const std::wstring& GetPath() const { return path_; }
    // The code page text is read and written with (437, 1252, 65001...).
    unsigned GetCodePage() const { return codePage_; }

    int SelectRecord(int i);
    int AppendRecord();
    int DeleteRecord(int i);
    // 1 when row i is marked deleted, in the file or in memory, or does not exist.
    int IsRecordDeleted(int i);

    std::wstring GetText(int k);
    std::wstring GetTrimmedText(int k);
    // GetText, or with `trimmed` GetTrimmedText, in a buffer of the table: valid until the next
    // call, so a reader of many rows decodes without allocating.
    std::wstring_view GetTextView(int k, bool trimmed);
    double GetDouble(int k);
    int GetInt(int k);
    int GetLogical(int k);
    std::wstring GetDateText(int k);

    int SetText(int k, std::wstring_view text);
    int SetDouble(int k, double value);
    int SetInt(int k, int value);
    int SetLogical(int k, int flag);
    // Eight characters: the digits of year, month and day as a D field stores them.
    int SetDate(int k, const std::wstring& digits);

private:
    struct Field {
        std::wstring name;
        char type;
        int width;
        int decimals;
        int offset;
    };
    bool ReadHeader();
    bool CutToCount();
    bool LoadRecord();
    // `count` bytes at `position`; false when they are not all there.
    bool ReadAt(int64_t position, char* buffer, int count);
    bool WriteRecord();
    bool WriteHeader();
    // Writes the buffered records out; when that fails, TakeBackAppends. True when written.
    bool SettleAppends();
    // The table goes back to the records it held after the last write-out.
    bool TakeBackAppends();
    int Pack(ReplaceSet* packs);
    // Field k of the current record: a view into the record buffer, valid until the next load.
    std::string_view FieldBytes(int k);
    // The same bytes ended by a NUL, in a scratch buffer of the table.
    const char* FieldCString(int k);
    std::wstring Decode(std::string_view bytes) const;
    // The code page a ".cpg" beside the table or the code-page mode and language byte give.
    unsigned FindCodePage();
    // Encodes into at most `limit` bytes without splitting a character; `cut` when it did not fit.
    std::string Encode(std::wstring_view text, size_t limit, bool* cut = nullptr) const;
    void ChooseCodePage();
    static bool CheckField(char type, int& width, int& decimals, bool adding);
    int SetNumber(int k, std::wstring_view text);

    std::wstring path_;
    std::unique_ptr<CMappedFile> file_;
    bool readOnly_ = true;
    bool shareWrite_ = false;
    std::vector<Field> fields_;
    uint8_t header_[32] = {};
    int headerLength_ = 33;
    int recordLength_ = 1;
    int recordCount_ = 0;
    int settledCount_ = 0; // records in the file after the last write-out
    bool headerDirty_ = false;
    bool recordDirty_ = false;
    bool appendPending_ = false;
    bool needsPack_ = false;
    std::vector<bool> marked_;
    int currentRecord_ = -1;
    int64_t loadedPosition_ = -1;
    int lastError_ = 0;
    int codePageMode_ = 0;
    unsigned codePage_ = 437;
    bool fromCpg_ = false;
    std::string record_;
    std::string scratch_;
    // The wide character of each byte in a single-byte code page (every byte is one character);
    // empty for UTF-8, which decodes through the text module.
    std::wstring byteToWide_;
    std::wstring wide_;              // text decoded through the text module
    std::vector<wchar_t> wideBytes_; // text decoded through byteToWide_
};

// The code page a ".cpg" text names ("UTF-8", "1252", "ANSI 1252", "CP437", "OEM 850"...), or 0.
unsigned CodePageFromCpg(const std::string& text);
