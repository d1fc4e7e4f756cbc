// TVec: the growable array of the sensor numerics. One layout serves ints, doubles and whole records
// (fit parameters, data points): the store grows by whole growth steps of bytes, elements are copied
// with their own assignment, and a step that cannot allocate returns 0 (or null) with the vector
// unchanged. Sizes are ints, so a store never exceeds INT_MAX bytes; a request beyond that fails like
// an allocation that fails.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <new>

template <class T> class TVec {
public:
    // growthStep: bytes added per growth step (256 unless a caller wants larger blocks).
    explicit TVec(int growthStep = 256) : growthStep_(growthStep > 0 ? growthStep : 256) {}
    TVec(const TVec& other) : growthStep_(other.growthStep_) { Assign(other); }
    TVec& operator=(const TVec& other) {
        Assign(other);
        return *this;
    }
    ~TVec() { Release(); }

    // Sets the count to n, appending n - count default elements when n exceeds it; current index 0.
    int Resize(int n) { return ResizeImpl(n, nullptr); }
    // As Resize(n), then every element (old and new) takes the fill value.
    int Resize(int n, const T& fill) { return ResizeImpl(n, &fill); }

    // Appends k elements (filled when a fill is given); a pointer to the element at the current index
    // (max(old count, count - 1)), or null when the store cannot grow (the vector is then unchanged).
    T* Append(int k) { return AppendImpl(k, nullptr); }
    T* Append(int k, const T& fill) { return AppendImpl(k, &fill); }
    // Appends one element copied from `value`.
    T* Push(const T& value) {
        T* slot = AppendImpl(1, nullptr);
        if (slot != nullptr)
            *slot = value;
        return slot;
    }

    // Copies another vector's elements and changed flag; a no-op on the same store. 0 when the store
    // cannot grow (the vector then keeps its contents).
    int Assign(const TVec& other) {
        if (&other == this || (data_ != nullptr && data_ == other.data_))
            return 1;
        if (!Resize(other.count_))
            return 0;
        for (int i = 0; i < other.count_; ++i)
            data_[i] = other.data_[i];
        changed_ = other.changed_;
        return 1;
    }

    // Frees the store and empties the vector.
    void Release() {
        if (capacity_ != 0)
            delete[] data_;
        data_ = nullptr;
        count_ = 0;
        capacity_ = 0;
        capacityBytes_ = 0;
        changed_ = 0;
    }

    T& operator[](int i) { return data_[i]; }
    const T& operator[](int i) const { return data_[i]; }
    T* Data() { return data_; }
    const T* Data() const { return data_; }
    int Count() const { return count_; }
    int Capacity() const { return capacity_; }
    int CapacityBytes() const { return capacityBytes_; }
    int CurrentIndex() const { return current_; }
    int ElementSize() const { return static_cast<int>(sizeof(T)); }
    int GrowthStep() const { return growthStep_; }
    int Changed() const { return changed_; }
    void SetChanged(int changed) { changed_ = changed; }

private:
    int ResizeImpl(int n, const T* fill) {
        if (n < 0)
            return 0;
        if (n > count_ && AppendImpl(n - count_, nullptr) == nullptr)
            return 0;
        count_ = n;
        if (fill != nullptr)
            for (int i = 0; i < count_; ++i)
                data_[i] = *fill;
        current_ = 0;
        return 1;
    }

    T* AppendImpl(int k, const T* fill) {
        if (k < 0)
            return nullptr;
        const int64_t esize = static_cast<int64_t>(sizeof(T));
        const int64_t needBytes = (static_cast<int64_t>(count_) + k) * esize;
        if (needBytes > capacityBytes_) {
            const int64_t missing = needBytes - capacityBytes_;
            const int64_t steps = (missing + growthStep_ - 1) / growthStep_;
            const int64_t newBytes = capacityBytes_ + steps * growthStep_;
            if (newBytes > INT_MAX)
                return nullptr;
            const int newCapacity = static_cast<int>(newBytes / esize);
            T* store = new (std::nothrow) T[newCapacity];
            if (store == nullptr)
                return nullptr;
            for (int i = 0; i < count_; ++i)
                store[i] = data_[i];
            if (capacity_ != 0)
                delete[] data_;
            data_ = store;
            capacity_ = newCapacity;
            capacityBytes_ = static_cast<int>(newBytes);
        }
        const int oldCount = count_;
        count_ += k;
        if (fill != nullptr)
            for (int i = oldCount; i < count_; ++i)
                data_[i] = *fill;
        changed_ = 0;
        current_ = std::max(oldCount, count_ - 1);
        return data_ + current_;
    }

    T* data_ = nullptr;
    int count_ = 0;
    int capacity_ = 0;
    int current_ = 0;
    int capacityBytes_ = 0;
    int growthStep_ = 256;
    int changed_ = 0;
};

// Functions on plain double arrays.
inline double VecNorm(const double* x, int n) {
    double s = 0.0;
    for (int i = 0; i < n; ++i)
        s += x[i] * x[i];
    return std::sqrt(s);
}
inline double VecDot(const double* x, const double* y, int n) {
    double s = 0.0;
    for (int i = 0; i < n; ++i)
        s += x[i] * y[i];
    return s;
}
// The largest absolute value; 0 for an empty array.
inline double VecMaxAbs(const double* x, int n) {
    double m = 0.0;
    for (int i = 0; i < n; ++i)
        m = std::max(m, std::fabs(x[i]));
    return m;
}
inline double MaxOf(double a, double b) {
    return a > b ? a : b;
}
inline double MinOf(double a, double b) {
    return a < b ? a : b;
}
