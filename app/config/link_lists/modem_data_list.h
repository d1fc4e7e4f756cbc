// The modem link lists, "gprs_data.txt" (GPRS accesses, keyed by access point) and "gsm_data.txt"
// (GSM numbers, keyed by phone number), in the device's root folder: the list column by column,
// one line per field. The owning page holds the file open under an exclusive lock from its
// construction to its destruction, which writes the list back, through a temporary file so that a
// failed write leaves the old list whole. PINs and passwords are kept protected in the file.
#pragma once

#include "app/config/link_lists/link_records.h"
#include "platform/files/file_lock.h"

#include <memory>
#include <string>
#include <string_view>

template <class Format> class ModemDataList {
public:
    using Record = typename Format::Record;
    static constexpr int kBlock = 100;      // records held
    static constexpr int kMaxAdded = 99;    // entries AddOrUpdate adds up to
    static constexpr size_t kLineLimit = 32768;

    // Opens and reads the file (creating it empty when missing).
    ModemDataList();
    ModemDataList(const ModemDataList&) = delete;
    ModemDataList& operator=(const ModemDataList&) = delete;
    // Writes the list back when this list holds the file, then releases it.
    ~ModemDataList();

    // Opens the file and reads it; false when already open, when it cannot be opened or while
    // another holder has it.
    bool Open();
    // The reader of Open on the file's bytes.
    void Read(std::string_view bytes);

    // Overwrites the entry with the record's key (compared exactly), else appends while fewer than
    // 99 are held; a record with an empty key is not stored.
    void AddOrUpdate(const Record& record);
    // Copies the 100 records and the count.
    void CopyAll(Record* buffer, int& count) const;

    int GetCount() const { return m_count; }
    const Record& GetAt(int index) const { return m_records[static_cast<size_t>(index)]; }

private:
    bool WriteBack();

    files::LockedFile m_file;
    int m_count = 0;
    std::unique_ptr<Record[]> m_records;
};

// One column of a modem list file: its field, width and whether it is a secret.
struct ModemColumn {
    const wchar_t* context; // names the file and the column for the data protection
    bool secret;
};

struct GprsFormat {
    using Record = GprsData;
    static const wchar_t* const kFileName;
    static constexpr int kLines = 4;
    static constexpr int kKeyLine = 1;
    static const ModemColumn kColumns[kLines];
    static char* Field(Record& r, int line, size_t& width);
    static const char* Field(const Record& r, int line);
};

struct GsmFormat {
    using Record = GsmData;
    static const wchar_t* const kFileName;
    static constexpr int kLines = 2;
    static constexpr int kKeyLine = 1;
    static const ModemColumn kColumns[kLines];
    static char* Field(Record& r, int line, size_t& width);
    static const char* Field(const Record& r, int line);
};

using GprsDataList = ModemDataList<GprsFormat>;
using GsmDataList = ModemDataList<GsmFormat>;

extern template class ModemDataList<GprsFormat>;
extern template class ModemDataList<GsmFormat>;
