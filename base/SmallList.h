// A list of plain values that keeps its first N in itself and only a longer
// list on the heap. Paragraph layouts are copied into every paragraph of a
// document and with every group of formatting; their few tab stops then
// cost no allocation.
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <type_traits>

namespace wp1 {

// Elements stay in inline_ until a push or an assignment needs more than N, then move to heap_.
// data() returns whichever is in use, and a non-null heap_ is the only sign of which one holds the
// values.
template <class T, std::size_t N>
class SmallList {
    // Elements move between inline and heap storage by plain std::copy, so only trivially copyable
    // types are accepted.
    static_assert(std::is_trivially_copyable_v<T>, "SmallList holds plain values");

public:
    using value_type = T;

    SmallList() = default;
    SmallList(std::initializer_list<T> values) { Assign(values.begin(), values.size()); }
    SmallList(const SmallList& other) { Assign(other.data(), other.size_); }
    SmallList(SmallList&& other) noexcept { Take(other); }
    SmallList& operator=(const SmallList& other) {
        if (this != &other) {
            // The size is cleared first so a Grow inside Assign copies no old elements. An
            // existing heap buffer is kept and reused when it is large enough.
            size_ = 0;
            Assign(other.data(), other.size_);
        }
        return *this;
    }
    SmallList& operator=(SmallList&& other) noexcept {
        if (this != &other) {
            // This list's own buffer is dropped first, so Take either adopts other's heap or falls
            // back to inline storage with capacity N.
            heap_.reset();
            capacity_ = N;
            Take(other);
        }
        return *this;
    }
    SmallList& operator=(std::initializer_list<T> values) {
        size_ = 0;
        Assign(values.begin(), values.size());
        return *this;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const T* data() const { return heap_ ? heap_.get() : inline_; }
    T* data() { return heap_ ? heap_.get() : inline_; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size_; }
    const T& operator[](std::size_t i) const { return data()[i]; }
    T& operator[](std::size_t i) { return data()[i]; }
    const T& back() const { return data()[size_ - 1]; }

    void push_back(T value) {
        // Capacity doubles. With N = 4, the fifth push moves the values to a heap of 8 and the
        // ninth to one of 16.
        if (size_ == capacity_) Grow(capacity_ * 2);
        data()[size_++] = value;
    }
    void clear() { size_ = 0; }

    // The four-iterator std::equal also compares lengths, so a prefix is unequal. Capacity and
    // where the values are stored do not matter.
    friend bool operator==(const SmallList& a, const SmallList& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    void Assign(const T* values, std::size_t count) {
        // Grows to exactly count, not to a doubled size.
        if (count > capacity_) Grow(count);
        std::copy(values, values + count, data());
        size_ = count;
    }

    void Grow(std::size_t capacity) {
        std::unique_ptr<T[]> heap(new T[capacity]);
        std::copy(begin(), end(), heap.get());
        heap_ = std::move(heap);
        capacity_ = capacity;
    }

    // A heap buffer changes owner without copying, but inline values live inside the object and
    // must be copied. other is left empty with inline capacity and can be used again.
    void Take(SmallList& other) {
        if (other.heap_) {
            heap_ = std::move(other.heap_);
            capacity_ = other.capacity_;
        } else {
            std::copy(other.inline_, other.inline_ + other.size_, inline_);
        }
        size_ = other.size_;
        other.size_ = 0;
        other.capacity_ = N;
    }

    // Only the first size_ entries are meaningful while heap_ is null.
    T inline_[N];
    std::unique_ptr<T[]> heap_;
    std::size_t size_ = 0;
    std::size_t capacity_ = N;
};

}  // namespace wp1
