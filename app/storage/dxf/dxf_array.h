// The growable array of the DXF library: {data, count, capacity} for pointers, bytes, points and indices.
#pragma once

#include <algorithm>
#include <cstring>
#include <type_traits>

template <typename T> class DxfArray {
    static_assert(std::is_trivially_copyable_v<T>, "DxfArray copies its elements as bytes");

public:
    explicit DxfArray(int capacity = 4) { Allocate(capacity); }
    ~DxfArray() { delete[] data_; }
    DxfArray(const DxfArray&) = delete;
    DxfArray& operator=(const DxfArray&) = delete;

    int Count() const { return count_; }
    int Capacity() const { return capacity_; }
    T* Data() { return data_; }
    const T* Data() const { return data_; }
    // Unchecked read access below the count.
    const T& Get(int index) const { return data_[index]; }

    // The element is copied first: it may live in this array, whose storage growing frees.
    void Append(const T& element) {
        T copy = element;
        if (count_ == capacity_)
            Grow(capacity_ * 2);
        else if (data_ == nullptr)
            Grow(capacity_);
        data_[count_++] = copy;
    }
    void InsertAt(int index, const T& element) {
        T copy = element;
        Append(copy);
        if (index < 0 || index >= count_ - 1)
            return;
        std::memmove(static_cast<void*>(data_ + index + 1), data_ + index, sizeof(T) * (count_ - 1 - index));
        data_[index] = copy;
    }
    void RemoveAt(int index) {
        if (index < 0 || index >= count_)
            return;
        std::memmove(static_cast<void*>(data_ + index), data_ + index + 1, sizeof(T) * (count_ - 1 - index));
        --count_;
    }
    // Access beyond the capacity grows the array; beyond the count raises the count to index + 1.
    T& operator[](int index) {
        if (index >= capacity_) {
            int capacity = std::max(capacity_, 1);
            while (capacity <= index)
                capacity *= 2;
            Grow(capacity);
        } else if (data_ == nullptr) {
            Grow(capacity_);
        }
        if (index >= count_)
            count_ = index + 1;
        return data_[index];
    }
    void Clear() { count_ = 0; }
    void Reset(int capacity) {
        delete[] data_;
        data_ = nullptr;
        Allocate(capacity);
    }
    void ShrinkToFit() {
        if (count_ != capacity_ && data_ != nullptr)
            Grow(count_);
        else if (data_ == nullptr)
            capacity_ = std::max(count_, 1);
    }
    T* begin() { return data_; }
    T* end() { return data_ + count_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + count_; }

private:
    // Storage is taken at the first element: most arrays of a drawing's objects stay empty or tiny.
    void Allocate(int capacity) {
        capacity_ = std::max(capacity, 1);
        data_ = nullptr;
        count_ = 0;
    }
    void Grow(int capacity) {
        capacity = std::max(capacity, 1);
        T* data = new T[capacity];
        std::memset(static_cast<void*>(data + count_), 0, sizeof(T) * (capacity - count_));
        if (count_ > 0)
            std::memcpy(static_cast<void*>(data), data_, sizeof(T) * count_);
        delete[] data_;
        data_ = data;
        capacity_ = capacity;
    }

    T* data_ = nullptr;
    int count_ = 0;
    int capacity_ = 0;
};

struct DxfVector3 {
    double x = 0;
    double y = 0;
    double z = 0;
    bool operator==(const DxfVector3&) const = default;
};
