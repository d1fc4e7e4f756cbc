/*
 * Keeps a copy of header bytes 28 to 99 in headerTail_ and leaves the records themselves to the
 * container. Create and Open fill the copy, the getters decode it without touching the file, and
 * SetBoundingBox changes it. A change not written at once sets headerDirty_, and the next Flush or
 * Close passes the tail on. Reads return either a pointer into the container's mapping or a copy
 * in recordBuffer_.
 */
#include "app/storage/shape/shape_file.h"

#include "app/storage/shape/shape_bytes.h"

using namespace shape_bytes;

// path_ is declared before records_, so it is copied before the argument is moved from.
CShapeFile::CShapeFile(std::wstring path) : path_(path), records_(std::move(path)) {}

CShapeFile::~CShapeFile() {
    Close();
}

int CShapeFile::Create(int shapeType, const double box[6]) {
    Close();
    if (!records_.Create(0, true, false, true, 0))
        return 0;
    // Offsets count from header byte 28, so the shape type at 4 is header byte 32. The file groups
    // the box by corner: {0, 10, 20, 30} for Xmin, Xmax, Ymin, Ymax is stored as 0, 20, 10, 30.
    // The last two doubles are written as 0.
    PutLE32(headerTail_, 1000);
    PutLE32(headerTail_ + 4, static_cast<uint32_t>(shapeType));
    PutLEDouble(headerTail_ + 8, box[0]);
    PutLEDouble(headerTail_ + 16, box[2]);
    PutLEDouble(headerTail_ + 24, box[1]);
    PutLEDouble(headerTail_ + 32, box[3]);
    PutLEDouble(headerTail_ + 40, box[4]);
    PutLEDouble(headerTail_ + 48, box[5]);
    PutLEDouble(headerTail_ + 56, 0);
    PutLEDouble(headerTail_ + 64, 0);
    readOnly_ = false;
    shareWrite_ = false;
    headerDirty_ = false;
    if (!records_.WriteHeaderTail(headerTail_)) {
        records_.RemoveFiles();
        return 0;
    }
    return 1;
}

int CShapeFile::Open(bool readOnly, bool shareWrite) {
    // Already open in the same mode: nothing is read again, and a box change not yet written stays
    // pending.
    if (records_.IsOpen() && readOnly == readOnly_ && shareWrite == shareWrite_)
        return 1;
    // Must come before the mode fields change, because Close looks at the old readOnly_ to decide
    // whether a pending tail is written.
    Close();
    readOnly_ = readOnly;
    shareWrite_ = shareWrite;
    if (!records_.Open(!readOnly, true, shareWrite))
        return 0;
    std::memcpy(headerTail_, records_.HeaderTail(), sizeof headerTail_);
    headerDirty_ = false;
    return 1;
}

int CShapeFile::Close(ReplaceSet* packs) {
    if (!records_.IsOpen())
        return 1;
    int ok = 1;
    // The tail needs the container still open, so it goes first. If it fails, the container is
    // closed all the same and the result is 0.
    if (headerDirty_ && !readOnly_ && !records_.WriteHeaderTail(headerTail_))
        ok = 0;
    headerDirty_ = false;
    if (!records_.Close(packs))
        ok = 0;
    return ok;
}

int CShapeFile::CutBack(const CRecordFile::Mark& mark) {
    if (readOnly_)
        return 0;
    // The copy goes back along with the file, and the pending flag is dropped; otherwise the next
    // Flush or Close would write a box set after the mark.
    std::memcpy(headerTail_, mark.tail, sizeof headerTail_);
    headerDirty_ = false;
    return records_.CutBack(mark);
}

int CShapeFile::Flush() {
    // Nothing to write is a success for an open read-only file, but a closed file gives 0.
    if (!records_.IsOpen() || readOnly_)
        return records_.IsOpen() ? 1 : 0;
    // The tail goes out with the headers Flush writes for the new lengths: a header written
    // before them would carry the old ones.
    if (headerDirty_)
        records_.SetHeaderTail(headerTail_);
    headerDirty_ = false;
    return records_.Flush();
}

int CShapeFile::GetShapeType() const {
    return static_cast<int>(GetLE32(headerTail_ + 4));
}

void CShapeFile::GetBoundingBox(double box[6]) const {
    // Undoes the corner order of the file, so the middle two offsets are swapped here as well.
    box[0] = GetLEDouble(headerTail_ + 8);
    box[1] = GetLEDouble(headerTail_ + 24);
    box[2] = GetLEDouble(headerTail_ + 16);
    box[3] = GetLEDouble(headerTail_ + 32);
    box[4] = box[5] = 0;
    const int type = GetShapeType();
    // Other types get 0 for both Z bounds whatever the header holds; type 23 is one of them. For
    // the listed types a bound below -1e39, such as -1e40, also becomes 0.
    if (type == 11 || type == 13 || type == 15 || type == 18 || type == 31) {
        box[4] = GetLEDouble(headerTail_ + 40);
        box[5] = GetLEDouble(headerTail_ + 48);
        if (box[4] < -1e39)
            box[4] = 0;
        if (box[5] < -1e39)
            box[5] = 0;
    }
}

int CShapeFile::SetBoundingBox(const double box[6], bool writeNow) {
    if (readOnly_ || !records_.IsOpen())
        return 0;
    PutLEDouble(headerTail_ + 8, box[0]);
    PutLEDouble(headerTail_ + 16, box[2]);
    PutLEDouble(headerTail_ + 24, box[1]);
    PutLEDouble(headerTail_ + 32, box[3]);
    PutLEDouble(headerTail_ + 40, box[4]);
    PutLEDouble(headerTail_ + 48, box[5]);
    // Only the copy has changed so far; until Flush or Close the file keeps the old box, though
    // GetBoundingBox already returns the new one.
    if (!writeNow) {
        headerDirty_ = true;
        return 1;
    }
    headerDirty_ = false;
    return records_.WriteHeaderTail(headerTail_);
}

const uint8_t* CShapeFile::ReadRecord(int i, int& byteCount) {
    // Set first, so that every null return below leaves a count of 0.
    byteCount = 0;
    if (!records_.IsOpen())
        return nullptr;
    if (readOnly_ && !shareWrite_) {
        // The pointer is only given for a record that is not deleted.
        int length = 0;
        const uint8_t* content = records_.GetRecordPointer(i, length);
        if (content != nullptr) {
            byteCount = length;
            return content;
        }
    }
    // A deleted record is nothing; an empty or unmapped file falls through to a plain read.
    if (records_.IsDeleted(i))
        return nullptr;
    const int length = records_.GetRecordLength(i);
    if (length <= 0)
        return nullptr;
    // The 10240 spare bytes let somewhat longer records reuse the buffer: a first record of 1000
    // bytes makes it 11240. Growing may move the buffer and each read overwrites it, which ends
    // the life of a pointer returned earlier.
    if (recordBuffer_.size() < static_cast<size_t>(length))
        recordBuffer_.resize(static_cast<size_t>(length) + 10240);
    if (!records_.ReadRecord(i, recordBuffer_.data(), length))
        return nullptr;
    byteCount = length;
    return recordBuffer_.data();
}

int CShapeFile::WriteRecord(int i, const uint8_t* content, int byteCount) {
    if (readOnly_)
        return 0;
    return records_.WriteRecord(i, content, byteCount);
}

int CShapeFile::AppendRecord(const uint8_t* content, int byteCount) {
    if (readOnly_)
        return 0;
    // The container reports success as 0 or more, while 0 means failure to callers of this class,
    // hence the conversion.
    return records_.AppendRecord(content, byteCount) >= 0 ? 1 : 0;
}

int CShapeFile::DeleteRecord(int i) {
    if (readOnly_)
        return 0;
    return records_.DeleteRecord(i);
}
