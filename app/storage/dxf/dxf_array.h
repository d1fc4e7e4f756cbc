// The growable array of the DXF library: {data, count, capacity} for pointers, bytes, points and indices.
#pragma once

#include "app/storage/dxf/dxf_small_heap.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

template <typename T> class DxfArray {
    static_assert(std::is_trivially_copyable_v<T>, "DxfArray copies its elements as bytes");

public:
    explicit DxfArray(int capacity = 4) { Allocate(capacity); }
    ~DxfArray() { Release(); }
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
        Release();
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
    // Most arrays of a drawing are small and many: their room comes from the library's small-object heap.
    // Elements are trivially copyable, so raw room serves.
    void Grow(int capacity) {
        capacity = std::max(capacity, 1);
        T* data = static_cast<T*>(dxfheap::Allocate(sizeof(T) * static_cast<std::size_t>(capacity)));
        if (data == nullptr)
            throw std::bad_alloc();
        // Entries beyond the count read as zero (operator[] hands them out); a loop, as most arrays are tiny.
        for (int i = count_; i < capacity; ++i)
            data[i] = T{};
        if (count_ > 0)
            std::memcpy(static_cast<void*>(data), data_, sizeof(T) * count_);
        Release();
        data_ = data;
        capacity_ = capacity;
    }
    void Release() {
        if (data_ != nullptr)
            dxfheap::Free(data_, sizeof(T) * static_cast<std::size_t>(capacity_));
        data_ = nullptr;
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
