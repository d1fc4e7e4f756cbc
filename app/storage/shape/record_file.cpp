/*
 * Keeps numbered, variable-length records in a main file, with an index file of 8-byte entries
 * giving each record's place and length. Appends go to both files and are settled together:
 * settled_ remembers the last count and lengths known to be written out, and a failed write
 * returns both files to it. Deletions are only marks in memory until Close, which first flushes
 * the headers and then has Pack copy the remaining records into new files. Lookups go through
 * ReadEntry, which settles waiting appends before it reads the index. Offsets and lengths are
 * stored in 16-bit words, so byte values are halved on writing and doubled on reading.
 */
#include "app/storage/shape/record_file.h"

#include <algorithm>
#include <cfloat>
#include <cwctype>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/storage/shape/replace_set.h"
#include "app/storage/shape/shape_bytes.h"
#include "platform/files/storage_cards.h"

using namespace shape_bytes;

namespace {

constexpr uint32_t kFirstCode = 9991;
constexpr uint32_t kLastCode = 9994;

bool IsFileCode(uint32_t code) {
    return code >= kFirstCode && code <= kLastCode;
}

} // namespace

CRecordFile::CRecordFile(std::wstring path) : path_(std::move(path)), indexPath_(IndexPathFor(path_)) {}

CRecordFile::~CRecordFile() {
    Close();
}

// The last letter becomes x, so roads.shp gives roads.shx. For a name ending in .adf, in any case,
// the letter before the dot changes instead: w001001.adf gives w00100x.adf.
std::wstring CRecordFile::IndexPathFor(const std::wstring& path) {
    std::wstring index = path;
    if (index.empty())
        return index;
    const size_t n = index.size();
    bool adf = n >= 7;
    if (adf) {
        const wchar_t* tail = L".adf";
        for (size_t i = 0; i < 4; ++i)
            if (std::towlower(static_cast<wint_t>(index[n - 4 + i])) != static_cast<wint_t>(tail[i]))
                adf = false;
    }
    index[adf ? n - 5 : n - 1] = L'x';
    return index;
}

// Reads a stored word in the byte order Open found. Writers use big-endian directly, because a
// little-endian file is never opened for writing.
uint32_t CRecordFile::Word(const uint8_t* p) const {
    return byteOrder_ == 1 ? GetLE32(p) : GetBE32(p);
}

void CRecordFile::Reset() {
    // An empty indexCopy_ tells that memoryIndex_ is a mapping rather than a pointer into the
    // copy, so this test must run before the copy is cleared.
    if (memoryIndex_ != nullptr && indexCopy_.empty())
        munmap(const_cast<uint8_t*>(memoryIndex_), memoryIndexLength_);
    indexCopy_.clear();
    memoryIndex_ = nullptr;
    memoryIndexLength_ = 0;
    main_.reset();
    index_.reset();
    recordCount_ = 0;
    currentRecord_ = -1;
    currentEmpty_ = false;
    needsPack_ = false;
    writable_ = false;
    marked_.clear();
}

// The seventh entry of words is not used: the length comes from lengthBytes and is stored halved,
// so a bare header of 100 bytes gives 50. Bytes from 28 on come from header_, which both files
// share.
bool CRecordFile::WriteHeader(CMappedFile& file, const uint32_t words[7], int64_t lengthBytes) {
    uint8_t bytes[kHeaderSize];
    std::memcpy(bytes, header_, kHeaderSize);
    for (int k = 0; k < 6; ++k)
        PutBE32(bytes + 4 * k, words[k]);
    PutBE32(bytes + 24, static_cast<uint32_t>(lengthBytes / 2));
    return file.Seek(0, 0, CMappedFile::kBegin) && file.Write(bytes, kHeaderSize) == kHeaderSize;
}

int CRecordFile::Create(int creatorWord, bool writable, bool temporary, bool indexed, int fixedLengthWords) {
    (void)writable; // a created file is always open for writing
    Close();
    main_ = std::make_unique<CMappedFile>(path_);
    if (!main_->Create(true, false)) {
        Reset();
        return 0;
    }
    // Only code 9994, indexed with variable lengths, gets an index file. The other three codes
    // leave indexed_ false, and WriteRecord then refuses every record.
    const uint32_t code = indexed ? (fixedLengthWords == 0 ? 9994 : 9993) : (fixedLengthWords == 0 ? 9992 : 9991);
    const uint32_t words[7] = {
        code, static_cast<uint32_t>(creatorWord), static_cast<uint32_t>(fixedLengthWords), 0, 0, 0, 50};
    std::memcpy(words_, words, sizeof words_);
    std::memset(header_, 0, sizeof header_);
    PutLE32(header_ + 28, 1000);
    PutLE32(header_ + 32, 1);
    PutLEDouble(header_ + 36, -DBL_MAX);
    PutLEDouble(header_ + 44, -DBL_MAX);
    PutLEDouble(header_ + 52, DBL_MAX);
    PutLEDouble(header_ + 60, DBL_MAX);
    byteOrder_ = 0;
    headerPos_ = 0;
    recordCount_ = 0;
    writable_ = true;
    temporary_ = temporary;
    indexed_ = code == 9994;
    // A header that cannot be written removes the new file again, so a failed Create leaves no
    // stub behind. The same holds below for the pair of files.
    if (!WriteHeader(*main_, words_, kHeaderSize)) {
        main_->Close();
        main_->DeleteFile();
        Reset();
        return 0;
    }
    if (indexed_) {
        index_ = std::make_unique<CMappedFile>(indexPath_);
        std::memcpy(indexWords_, words_, sizeof indexWords_);
        if (!index_->Create(true, false) || !WriteHeader(*index_, indexWords_, kHeaderSize)) {
            main_->Close();
            main_->DeleteFile();
            index_->Close();
            index_->DeleteFile();
            Reset();
            return 0;
        }
    }
    StartBuffering();
    return 1;
}

void CRecordFile::StartBuffering() {
    // Appends go through write maps where the medium allows it, through buffers where not.
    main_->SetWriteBuffering(true);
    main_->MapForWriting();
    if (index_ != nullptr) {
        index_->SetWriteBuffering(true);
        index_->MapForWriting();
    }
    // The starting point for taking appends back. It has to be set after any cutting of leftovers,
    // or a failed append would restore the wrong lengths.
    settled_ = {recordCount_, main_->GetLength(), index_ != nullptr ? index_->GetLength() : 0};
}

// Writes out the waiting appends of both files and moves settled_ forward. When either file fails,
// both go back to the last settled state, so an index entry never outlives its record.
bool CRecordFile::SettleAppends() {
    if (!writable_ || main_ == nullptr)
        return true;
    if (!main_->FlushBuffer() || (index_ != nullptr && !index_->FlushBuffer())) {
        TakeBackAppends();
        return false;
    }
    settled_ = {recordCount_, main_->GetLength(), index_ != nullptr ? index_->GetLength() : 0};
    return true;
}

// The buffers are dropped before the files are cut, since SetLength writes a waiting buffer out
// first. The current record is forgotten because it may be among those taken back.
void CRecordFile::TakeBackAppends() {
    main_->DiscardBuffer();
    main_->SetLength(settled_.main);
    if (index_ != nullptr) {
        index_->DiscardBuffer();
        index_->SetLength(settled_.index);
    }
    recordCount_ = settled_.count;
    marked_.resize(static_cast<size_t>(recordCount_));
    currentRecord_ = -1;
}

int CRecordFile::Open(bool writable, bool useIndex, bool shareWrite) {
    Close();
    main_ = std::make_unique<CMappedFile>(path_);
    if (!main_->Open(!writable, true, shareWrite, false, false)) {
        Reset();
        return 0;
    }
    writable_ = writable;
    temporary_ = false;
    const int64_t size = main_->GetLength();
    uint8_t start[260] = {};
    // 260 bytes reach just past the code word at 256, the place it has in the little-endian
    // variant. A shorter file can still match the big-endian form.
    const int64_t got = main_->Read(start, size < 260 ? size : 260);
    byteOrder_ = 0;
    if (got >= 260 && GetLE32(start) == 1024 && IsFileCode(GetLE32(start + 256))) {
        byteOrder_ = 1;
        headerPos_ = 256;
    } else if (got >= kHeaderSize && IsFileCode(GetBE32(start))) {
        headerPos_ = 0;
    } else {
        Reset();
        return 0;
    }
    // The little-endian variant is read only: the format writes headers big-endian at 0.
    if (byteOrder_ == 1 && writable) {
        Reset();
        return 0;
    }
    if (size < headerPos_ + kHeaderSize || !main_->Seek(headerPos_, kHeaderSize, CMappedFile::kBegin) ||
        main_->Read(header_, kHeaderSize) != kHeaderSize) {
        Reset();
        return 0;
    }
    for (int k = 0; k < 7; ++k)
        words_[k] = Word(header_ + 4 * k);
    const uint32_t fixed = words_[2];
    // Fixed-length records have no index to take entries: such files are read, never written.
    if (fixed > 0 && writable) {
        Reset();
        return 0;
    }
    indexed_ = useIndex && fixed == 0;
    if (indexed_) {
        index_ = std::make_unique<CMappedFile>(indexPath_);
        uint8_t indexHeader[kHeaderSize];
        if (!index_->Open(!writable, true, shareWrite, true, false) ||
            !index_->Seek(headerPos_, kHeaderSize, CMappedFile::kBegin) ||
            index_->Read(indexHeader, kHeaderSize) != kHeaderSize) {
            Reset();
            return 0;
        }
        for (int k = 0; k < 7; ++k)
            indexWords_[k] = Word(indexHeader + 4 * k);
        // The header's length may disagree with the file, so the smaller count wins. A header
        // length of 62 words is 124 bytes and gives (124 - 100) / 8 = 3 entries, but a file of 116
        // bytes holds 2.
        int64_t count = (int64_t(indexWords_[6]) * 2 - kHeaderSize) / 8;
        const int64_t held = (index_->GetLength() - headerPos_ - kHeaderSize) / 8;
        if (count > held)
            count = held;
        recordCount_ = static_cast<int>(count < 0 ? 0 : count);
        if (!writable && files::IsOnRemovableMedium(index_->GetHostPath())) {
            // A card may be pulled: the index is read into memory, not mapped.
            indexCopy_.resize(static_cast<size_t>(headerPos_ + kHeaderSize + int64_t(recordCount_) * 8));
            if (!index_->Seek(0, 0, CMappedFile::kBegin) ||
                index_->Read(indexCopy_.data(), static_cast<int64_t>(indexCopy_.size())) !=
                    static_cast<int64_t>(indexCopy_.size())) {
                Reset();
                return 0;
            }
            memoryIndex_ = indexCopy_.data();
            memoryIndexLength_ = indexCopy_.size();
            index_.reset();
        } else if (!writable) {
            const size_t length = static_cast<size_t>(headerPos_ + kHeaderSize + int64_t(recordCount_) * 8);
            // The mapping outlives its descriptor, so the descriptor is closed at once and index_
            // is released as well. From here on, entries come from memory.
            const int fd = ::open(index_->GetHostPath().c_str(), O_RDONLY | O_CLOEXEC);
            void* map = fd >= 0 ? mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0) : MAP_FAILED;
            if (fd >= 0)
                ::close(fd);
            if (map == MAP_FAILED) {
                Reset();
                return 0;
            }
            memoryIndex_ = static_cast<const uint8_t*>(map);
            memoryIndexLength_ = length;
            index_.reset();
        }
    } else if (fixed > 0) {
        // Fixed-length records are counted from the main file alone, again limited to what the
        // file really holds.
        int64_t count = (int64_t(words_[6]) * 2 - kHeaderSize) / (2 * int64_t(fixed));
        const int64_t held = (size - headerPos_ - kHeaderSize) / (2 * int64_t(fixed));
        if (count > held)
            count = held;
        recordCount_ = static_cast<int>(count < 0 ? 0 : count);
    } else {
        // Without an index the count is unknown. At -1, every lookup by number is refused.
        recordCount_ = -1;
    }
    marked_.assign(recordCount_ > 0 ? static_cast<size_t>(recordCount_) : 0, false);
    currentRecord_ = -1;
    currentEmpty_ = false;
    needsPack_ = false;
    if (writable && indexed_ && !CutToIndex()) {
        Reset();
        return 0;
    }
    if (writable)
        StartBuffering();
    return 1;
}

// Removes bytes beyond the last known record, such as zeros left from map growth when a process
// ended without Close. New records are placed at the file's length, so a leftover tail would push
// them away from the records before.
bool CRecordFile::CutToIndex() {
    const int64_t indexEnd = headerPos_ + kHeaderSize + int64_t(recordCount_) * 8;
    // The longer of the header's length and the last record's end is kept, so an outdated header
    // does not cut off a record the index lists. If the last entry is unreadable or marked
    // deleted, the header's length alone decides.
    int64_t mainEnd = std::max<int64_t>(int64_t(words_[6]) * 2, headerPos_ + kHeaderSize);
    Entry last;
    if (recordCount_ > 0 && ReadEntry(recordCount_ - 1, last) && last.length != kDeletedMarker)
        mainEnd = std::max<int64_t>(mainEnd, last.offset + 8 + last.length);
    bool ok = true;
    if (main_->GetLength() > mainEnd)
        ok = main_->SetLength(mainEnd);
    if (index_->GetLength() > indexEnd)
        ok = index_->SetLength(indexEnd) && ok;
    return ok;
}

// A read-only or temporary file has nothing to save and reports success; a closed one reports 0.
int CRecordFile::Flush() {
    if (main_ == nullptr || !writable_ || temporary_)
        return main_ != nullptr ? 1 : 0;
    // Appends that cannot be written out are taken back; the headers then tell what is left.
    int ok = SettleAppends() ? 1 : 0;
    // The header write may itself wait in the buffer, so each file's buffer is written out once
    // more. The lengths are taken after settling and therefore match the records that remain.
    if (!WriteHeader(*main_, words_, main_->GetLength()) || !main_->FlushBuffer())
        ok = 0;
    if (index_ != nullptr && (!WriteHeader(*index_, indexWords_, index_->GetLength()) || !index_->FlushBuffer()))
        ok = 0;
    return ok;
}

// Appends are settled first, so the mark names lengths that are really in the files. Deletion
// marks are not part of it.
bool CRecordFile::GetMark(Mark& mark) {
    if (main_ == nullptr || !writable_ || !SettleAppends())
        return false;
    mark.count = recordCount_;
    mark.main = main_->GetLength();
    mark.index = index_ != nullptr ? index_->GetLength() : 0;
    std::memcpy(mark.tail, header_ + 28, sizeof mark.tail);
    return true;
}

// Returns to an earlier GetMark: the count, both lengths and the header tail, with the headers
// rewritten to match. The mark must come from this same open file and not lie beyond its present
// end.
int CRecordFile::CutBack(const Mark& mark) {
    if (main_ == nullptr || !writable_)
        return 0;
    // TakeBackAppends always goes back to settled_, so the mark is put there first.
    settled_ = {mark.count, mark.main, mark.index};
    TakeBackAppends();
    std::memcpy(header_ + 28, mark.tail, sizeof mark.tail);
    int ok = WriteHeader(*main_, words_, mark.main) && main_->FlushBuffer() ? 1 : 0;
    if (index_ != nullptr && (!WriteHeader(*index_, indexWords_, mark.index) || !index_->FlushBuffer()))
        ok = 0;
    return ok;
}

int CRecordFile::Close(ReplaceSet* packs) {
    if (main_ == nullptr) {
        Reset();
        return 1;
    }
    int ok = 1;
    // Flush must come before Pack, which opens the files anew by path and learns the record count
    // from the index header on disk.
    if (writable_ && !temporary_) {
        ok = Flush();
        if (needsPack_ && !Pack(packs))
            ok = 0;
    }
    // Temporary files skip both Flush and Pack, as they are deleted here anyway.
    if (temporary_) {
        main_->Close();
        main_->DeleteFile();
        if (index_ != nullptr) {
            index_->Close();
            index_->DeleteFile();
        }
    }
    Reset();
    return ok;
}

// Changes only the copy in memory; the bytes reach both files with the next header write.
void CRecordFile::SetHeaderTail(const uint8_t tail[72]) {
    std::memcpy(header_ + 28, tail, 72);
}

// The tail is stored even when the file is closed or read-only, although the result is then 0.
int CRecordFile::WriteHeaderTail(const uint8_t tail[72]) {
    std::memcpy(header_ + 28, tail, 72);
    currentRecord_ = -1;
    if (main_ == nullptr || !writable_)
        return 0;
    if (!SettleAppends())
        return 0;
    int ok = WriteHeader(*main_, words_, int64_t(words_[6]) * 2) && main_->FlushBuffer() ? 1 : 0;
    if (index_ != nullptr &&
        (!WriteHeader(*index_, indexWords_, int64_t(indexWords_[6]) * 2) || !index_->FlushBuffer()))
        ok = 0;
    return ok;
}

// Gives a record's byte offset and content length, or false when there is no such record or its
// entry points outside the main file. The offset is that of the 8-byte record header, which
// fixed-length records do not have.
bool CRecordFile::ReadEntry(int i, Entry& entry) {
    // Settling precedes the range test because a failed write-out lowers recordCount_, and i may
    // then name a record that was taken back.
    if (main_ == nullptr || !SettleAppends() || i < 0 || i >= recordCount_)
        return false;
    if (words_[2] > 0) {
        // Fixed-length places are computed. With 10 words a record, record 3 starts at 100 + 20 *
        // 3 = 160 in a big-endian file.
        entry.length = 2 * words_[2];
        entry.offset = headerPos_ + kHeaderSize + int64_t(entry.length) * i;
        return true;
    }
    uint8_t bytes[8];
    const int64_t at = headerPos_ + kHeaderSize + int64_t(i) * 8;
    if (memoryIndex_ != nullptr) {
        std::memcpy(bytes, memoryIndex_ + at, 8);
    } else if (index_ == nullptr || !index_->Seek(at, 8, CMappedFile::kBegin) || index_->Read(bytes, 8) != 8) {
        return false;
    }
    // An entry of 50 and 24 means offset 100 and 48 bytes of content when the header is at 0.
    const uint32_t position = Word(bytes);
    const uint32_t length = Word(bytes + 4);
    entry.offset = headerPos_ + int64_t(position) * 2;
    // The marker is compared before doubling, and its entry returns true, so callers have to test
    // the length for it themselves.
    if (length == kDeletedMarker) {
        entry.length = kDeletedMarker;
        return true;
    }
    // A length that would pass 32 bits is held at the largest value, which then fails the file
    // bound below instead of wrapping to a small number.
    entry.length = length * 2ull > 0xFFFFFFFFull ? 0xFFFFFFFFu : length * 2;
    // The record and its header must lie behind the file header and inside the main file.
    return entry.offset >= headerPos_ + kHeaderSize && entry.offset + 8 + int64_t(entry.length) <= main_->GetLength();
}

// Marks set by DeleteRecord are not consulted here or in GetRecordOffset; IsDeleted does that.
int CRecordFile::GetRecordLength(int i) {
    Entry entry;
    if (!ReadEntry(i, entry) || entry.length == kDeletedMarker)
        return 0;
    return static_cast<int>(entry.length);
}

int64_t CRecordFile::GetRecordOffset(int i) {
    Entry entry;
    return ReadEntry(i, entry) ? entry.offset : -1;
}

// The part of the deletion test that needs no index access. The current record also counts as gone
// while its content is empty.
bool CRecordFile::IsGone(int i) const {
    return i < 0 || i >= recordCount_ || (i == currentRecord_ && currentEmpty_) ||
           (static_cast<size_t>(i) < marked_.size() && marked_[static_cast<size_t>(i)]);
}

int CRecordFile::IsDeleted(int i) {
    Entry entry;
    return IsGone(i) || !ReadEntry(i, entry) || entry.length == kDeletedMarker ? 1 : 0;
}

// Reads the first byteCount bytes, which may be fewer than the record has but not more. An empty
// record becomes the current one and still returns 0.
int CRecordFile::ReadRecord(int i, uint8_t* buffer, int byteCount) {
    Entry entry;
    if (IsDeleted(i) || !ReadEntry(i, entry) || byteCount < 0 || uint32_t(byteCount) > entry.length)
        return 0;
    int64_t content = entry.offset;
    if (words_[2] == 0) {
        uint8_t head[8];
        if (!main_->Seek(entry.offset, 8, CMappedFile::kBegin) || main_->Read(head, 8) != 8)
            return 0;
        // The record's own header must agree with the index: number i + 1, since stored numbers
        // start at 1, and the same length. A mismatch means the entry does not point at this
        // record.
        if (Word(head) != uint32_t(i) + 1 || Word(head + 4) * 2ull != entry.length)
            return 0;
        content += 8;
    }
    // ReadEntry returns fixed-length records before its own bound test, so a record cut short by
    // the file's end is caught here.
    if (content + entry.length > main_->GetLength())
        return 0;
    if (byteCount > 0 &&
        (!main_->Seek(content, byteCount, CMappedFile::kBegin) || main_->Read(buffer, byteCount) != byteCount))
        return 0;
    currentRecord_ = i;
    currentEmpty_ = entry.length == 0;
    return entry.length > 0 ? 1 : 0;
}

// Returns the content in place, without a copy, and only for a mapped file. The pointer lasts
// until the next seek or read of the main file, which may move the view.
const uint8_t* CRecordFile::GetRecordPointer(int i, int& length) {
    length = 0;
    Entry entry;
    // IsDeleted's test with its index lookup kept for the read: one lookup a record.
    if (main_ == nullptr || !main_->IsMapped() || IsGone(i) || !ReadEntry(i, entry) || entry.length == kDeletedMarker)
        return nullptr;
    const int64_t head = words_[2] == 0 ? 8 : 0;
    // Header and content are requested as one range, so both lie in the same view and p + head can
    // be read through to its end.
    if (!main_->Seek(entry.offset, head + entry.length, CMappedFile::kBegin))
        return nullptr;
    const uint8_t* p = main_->GetCurrentAddress();
    if (head != 0 && (Word(p) != uint32_t(i) + 1 || Word(p + 4) * 2ull != entry.length))
        return nullptr;
    length = static_cast<int>(entry.length);
    return p + head;
}

// Writes record i, where i equal to the count appends. Lengths must be even because both files
// store them in 16-bit words.
int CRecordFile::WriteRecord(int i, const uint8_t* content, int byteCount) {
    if (main_ == nullptr || !writable_ || !indexed_ || index_ == nullptr || byteCount < 0 || byteCount % 2 != 0 ||
        i < 0 || i > recordCount_)
        return 0;
    int64_t position;
    if (i < recordCount_) {
        // An overwrite goes to the record's own place and must keep its length.
        Entry entry;
        // ReadEntry has settled all appends by this point, so if the overwrite fails,
        // TakeBackAppends removes no earlier record.
        if (IsDeleted(i) || !ReadEntry(i, entry) || entry.length != uint32_t(byteCount))
            return 0;
        uint8_t head[8];
        if (!main_->Seek(entry.offset, 8, CMappedFile::kBegin) || main_->Read(head, 8) != 8 ||
            Word(head) != uint32_t(i) + 1 || Word(head + 4) * 2ull != entry.length)
            return 0;
        position = entry.offset;
        currentRecord_ = -1;
    } else {
        // Appends of both files are written out together, so a failed write-out takes back whole
        // records from both.
        if ((main_->GetBufferRoom() < 8 + byteCount || index_->GetBufferRoom() < 8) && !SettleAppends())
            return 0;
        // Taken after the settling above, and including bytes still in the buffer. The first
        // record of 48 bytes goes to 100 and is stored as 50 and 24; the next starts at 100 + 8 +
        // 48 = 156.
        position = main_->GetLength();
        if (position % 2 != 0 || position + 8 + byteCount > CMappedFile::kMaxFileSize)
            return 0;
    }
    uint8_t head[8];
    PutBE32(head, uint32_t(i) + 1);
    PutBE32(head + 4, uint32_t(byteCount / 2));
    uint8_t entry[8];
    PutBE32(entry, uint32_t(position / 2));
    PutBE32(entry + 4, uint32_t(byteCount / 2));
    // The record goes first and its index entry last; a failure at any step takes back the appends
    // since the last settling in both files.
    if (!main_->Seek(position, 0, CMappedFile::kBegin) || main_->Write(head, 8) != 8 ||
        (byteCount > 0 && main_->Write(content, byteCount) != byteCount) ||
        !index_->Seek(kHeaderSize + int64_t(i) * 8, 0, CMappedFile::kBegin) || index_->Write(entry, 8) != 8) {
        TakeBackAppends();
        return 0;
    }
    // The count and the marks grow together, only after both files took the record, so marked_ has
    // a place for each record.
    if (i == recordCount_) {
        ++recordCount_;
        marked_.push_back(false);
    }
    // Written through maps, the append is in both files already: a later failure keeps it.
    if (!main_->HoldsWrites() && !index_->HoldsWrites())
        settled_ = {recordCount_, main_->GetLength(), index_->GetLength()};
    currentRecord_ = i;
    currentEmpty_ = byteCount == 0;
    return 1;
}

int CRecordFile::AppendRecord(const uint8_t* content, int byteCount) {
    // The number is kept beforehand, as a successful WriteRecord raises the count.
    const int i = recordCount_;
    return WriteRecord(i, content, byteCount) ? i : -1;
}

// Only sets a mark: the files stay as they are and numbers do not shift until Close packs.
// Deleting a record twice does no harm.
int CRecordFile::DeleteRecord(int i) {
    if (main_ == nullptr || !writable_ || i < 0 || i >= recordCount_)
        return 0;
    if (i == currentRecord_ && currentEmpty_)
        return 1;
    marked_[static_cast<size_t>(i)] = true;
    currentRecord_ = -1;
    needsPack_ = true;
    return 1;
}

// Copies the unmarked records into new files beside the old ones. With packs given, replacing the
// originals is left to the caller, so several files can change over together; otherwise it is
// committed here.
int CRecordFile::Pack(ReplaceSet* packs) {
    if (main_ == nullptr || !indexed_)
        return 0;
    ReplaceSet own;
    ReplaceSet& set = packs != nullptr ? *packs : own;
    // The records are read from a read-only, mapped view of the same files: no copy, no call per
    // record. The packed files are written in large blocks.
    CRecordFile source(path_);
    if (!source.Open(false, true, false))
        return 0;
    const std::wstring mainPath = ReplaceSet::TemporaryBeside(path_);
    const std::wstring indexPath = IndexPathFor(mainPath);
    CMappedFile packedMain(mainPath);
    CMappedFile packedIndex(indexPath);
    if (!packedMain.Create(true, false))
        return 0;
    set.Add(mainPath, path_);
    if (!packedIndex.Create(true, false)) {
        set.Abandon();
        return 0;
    }
    set.Add(indexPath, indexPath_);
    // Both texts start with an empty header's worth of bytes, which holds the place until the
    // final lengths are known. Main data leaves in blocks of about 1 MiB, while the index stays in
    // memory until the end.
    std::string main(kHeaderSize, '\0');
    std::string index(kHeaderSize, '\0');
    int64_t position = kHeaderSize;
    uint32_t kept = 0;
    bool ok = true;
    const auto flush = [&packedMain, &main]() {
        const bool written =
            packedMain.Write(main.data(), static_cast<int64_t>(main.size())) == static_cast<int64_t>(main.size());
        main.clear();
        return written;
    };
    for (int i = 0; ok && i < recordCount_ && i < source.GetRecordCount(); ++i) {
        // Entries already marked deleted in the index are dropped along with those deleted in this
        // session.
        if (marked_[static_cast<size_t>(i)] || source.IsDeleted(i))
            continue;
        int length = 0;
        const uint8_t* content = source.GetRecordPointer(i, length);
        // An unreadable record stops the whole pack rather than being left out, so the originals
        // stay in use and no record is lost silently.
        if (content == nullptr) {
            ok = false;
            break;
        }
        uint8_t head[8];
        // Records are renumbered without gaps: of 0, 1 and 2 with 1 deleted, the last is stored as
        // number 2 and becomes index 1. Record numbers held from before a pack are therefore no
        // longer valid.
        PutBE32(head, kept + 1);
        PutBE32(head + 4, static_cast<uint32_t>(length / 2));
        main.append(reinterpret_cast<const char*>(head), 8);
        main.append(reinterpret_cast<const char*>(content), static_cast<size_t>(length));
        PutBE32(head, static_cast<uint32_t>(position / 2));
        index.append(reinterpret_cast<const char*>(head), 8);
        position += 8 + length;
        ++kept;
        if (main.size() >= (1 << 20))
            ok = flush();
    }
    ok = ok && flush();
    // Both headers: the container's words and shape part, each with its own file length.
    uint32_t words[7];
    std::memcpy(words, words_, sizeof words);
    words[2] = 0;
    ok =
        ok && packedIndex.Write(index.data(), static_cast<int64_t>(index.size())) == static_cast<int64_t>(index.size());
    // Both files are synced to the disk before they can replace the originals, so the exchange
    // never puts forward files whose content is still only in memory.
    ok = ok && WriteHeader(packedMain, words, position) &&
         WriteHeader(packedIndex, words, static_cast<int64_t>(index.size())) && packedMain.Flush() &&
         packedIndex.Flush();
    packedMain.Close();
    packedIndex.Close();
    if (!ok) {
        set.Abandon();
        return 0;
    }
    needsPack_ = false;
    currentRecord_ = -1;
    return packs != nullptr ? 1 : own.Commit();
}

int CRecordFile::RemoveFiles() {
    // Cleared first so that Close does not pack files about to be deleted.
    needsPack_ = false;
    Close();
    CMappedFile main(path_);
    CMappedFile index(indexPath_);
    main.DeleteFile();
    index.DeleteFile();
    // Only the main file decides the result; an index that was never there is no failure.
    return main.Exists() ? 0 : 1;
}
