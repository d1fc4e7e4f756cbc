// TMtx: a dense matrix with five storage kinds (n = cols, m = rows, b = half bandwidth):
//   0 diagonal (n doubles), 1 lower triangle packed by rows, 2 upper triangle packed by rows
//   (n(n+1)/2 each), 3 full row-major (m*n), 4 band of half width b ((2b+1)*m).
// GetRow(i)[j] is element (i, j) for every kind; only the stored elements of a row may be addressed.
// The element store grows in 256-byte blocks and is reused while it is large enough; a resize that
// cannot allocate returns 0 and keeps the previous contents.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

template <class T> class TMtx {
public:
    enum Kind { Diagonal = 0, Lower = 1, Upper = 2, Full = 3, Band = 4 };

    TMtx() = default;
    TMtx(int rows, int cols, int bandwidth = 0, int kind = Full) { Resize(rows, cols, kind, bandwidth); }
    TMtx(const TMtx&) = delete;
    TMtx& operator=(const TMtx&) = delete;
    virtual ~TMtx() {
        delete[] rowTable_;
        delete[] store_;
    }

    // Sizes the matrix for `kind` (a kind outside 0..4 keeps the store and fails in the layout).
    int Resize(int rows, int cols, int kind = Full, int bandwidth = 0) {
        if (rows < 0 || cols < 0 || bandwidth < 0)
            return 0;
        const int64_t need = StorageBytes(rows, cols, kind, bandwidth);
        if (need < 0)
            return 0;
        // Both tables are allocated before anything changes, so a failure leaves the matrix as it was.
        T* store = nullptr;
        int bytes = storeBytes_;
        if (need > storeBytes_) {
            const int64_t blocks = (need / kBlock + 1) * kBlock;
            if (blocks > INT_MAX)
                return 0;
            bytes = static_cast<int>(blocks);
            store = new (std::nothrow) T[blocks / static_cast<int64_t>(sizeof(T))]();
            if (store == nullptr)
                return 0;
        }
        if (rows > rowCapacity_) {
            T** table = new (std::nothrow) T*[rows]();
            if (table == nullptr) {
                delete[] store;
                return 0;
            }
            delete[] rowTable_;
            rowTable_ = table;
            rowCapacity_ = rows;
        }
        if (store != nullptr) {
            delete[] store_;
            store_ = store;
            storeBytes_ = bytes;
        }
        rows_ = rows;
        cols_ = cols;
        kind_ = kind;
        bandwidth_ = bandwidth;
        stored_ = static_cast<int>(need / static_cast<int64_t>(sizeof(T)));
        return LayoutRows();
    }

    // Lays the row table out for the current kind and size.
    int LayoutRows() {
        if (kind_ < 0 || kind_ > 4)
            return 0;
        if (rows_ == 0 || cols_ == 0)
            return 1;
        if (rows_ > rowCapacity_) {
            T** table = new (std::nothrow) T*[rows_]();
            if (table == nullptr)
                return 0;
            delete[] rowTable_;
            rowTable_ = table;
            rowCapacity_ = rows_;
        }
        const int64_t n = cols_, b = bandwidth_;
        for (int64_t i = 0; i < rows_; ++i) {
            int64_t start = 0;
            switch (kind_) {
            case Diagonal:
                start = i;
                break;
            case Lower:
                start = i * (i + 1) / 2;
                break;
            case Upper:
                start = (2 * n - i + 1) * i / 2;
                break;
            case Full:
                start = n * i;
                break;
            case Band:
                start = (2 * b + 1) * i + std::max<int64_t>(0, b - i);
                break;
            }
            rowTable_[i] = store_ + start;
        }
        return 1;
    }

    // p with p[j] = element (i, j).
    T* GetRow(int i) { return rowTable_[i] - RowShift(i); }
    const T* GetRow(int i) const { return rowTable_[i] - RowShift(i); }
    T& operator()(int i, int j) { return GetRow(i)[j]; }
    const T& operator()(int i, int j) const { return GetRow(i)[j]; }

    // Bytes the current kind needs for rows x cols (a negative argument means the current value).
    int StorageSize(int rows, int cols) const {
        const int64_t bytes = StorageBytes(rows < 0 ? rows_ : rows, cols < 0 ? cols_ : cols, kind_, bandwidth_);
        return bytes > INT_MAX ? -1 : static_cast<int>(bytes);
    }

    // Whether (i, j) is one of the stored elements.
    bool IsStored(int i, int j) const {
        if (i < 0 || i >= rows_ || j < 0 || j >= cols_)
            return false;
        switch (kind_) {
        case Diagonal:
            return i == j;
        case Lower:
            return j <= i;
        case Upper:
            return j >= i;
        case Full:
            return true;
        case Band:
            return j >= i - bandwidth_ && j <= i + bandwidth_;
        }
        return false;
    }

    void Fill(T value) { std::fill(store_, store_ + stored_, value); }

    int Rows() const { return rows_; }
    int Cols() const { return cols_; }
    int Kind() const { return kind_; }
    int Bandwidth() const { return bandwidth_; }
    int StoredElements() const { return stored_; }
    int StoreBytes() const { return storeBytes_; }
    T* Store() { return store_; }
    const T* Store() const { return store_; }
    // Offset of element (i, j) in the store, for checks of the layout.
    int64_t OffsetOf(int i, int j) const { return GetRow(i) + j - store_; }

private:
    static constexpr int kBlock = 256;

    int64_t RowShift(int i) const {
        switch (kind_) {
        case Diagonal:
        case Upper:
            return i;
        case Band:
            return std::max(0, i - bandwidth_);
        default:
            return 0;
        }
    }
    int64_t StorageBytes(int64_t rows, int64_t cols, int kind, int64_t b) const {
        const int64_t e = sizeof(T);
        switch (kind) {
        case Diagonal:
            return cols * e;
        case Lower:
        case Upper:
            return cols * (cols + 1) / 2 * e;
        case Full:
            return rows * cols * e;
        case Band:
            return (2 * b + 1) * rows * e;
        default:
            return storeBytes_;
        }
    }

    int bandwidth_ = 0;
    int cols_ = 0;
    int rows_ = 0;
    int stored_ = 0;
    T** rowTable_ = nullptr;
    int storeBytes_ = 0;
    int kind_ = Full;
    int rowCapacity_ = 0;
    T* store_ = nullptr;
};
