// A UART FIFO: at most 16 bytes in a fixed ring. The chip moves every byte
// through one of these at every step, so it must never allocate.
#ifndef TOLVARIN_PC_HW_BYTE_FIFO_H
#define TOLVARIN_PC_HW_BYTE_FIFO_H

#include <cstddef>
#include <cstdint>

namespace pc {

class ByteFifo {
public:
    static constexpr size_t capacity = 16;

    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }
    uint8_t front() const { return bytes_[first_]; }
    uint8_t& back() { return bytes_[(first_ + count_ - 1) % capacity]; }
    // Callers check the room first: the chip decides what a full FIFO means.
    void push_back(uint8_t byte) { bytes_[(first_ + count_++) % capacity] = byte; }
    void pop_front()
    {
        first_ = (first_ + 1) % capacity;
        --count_;
    }
    // The first `n` bytes (n <= size()), oldest first.
    void copy_front(uint8_t* out, size_t n) const
    {
        for (size_t i = 0; i < n; ++i) out[i] = bytes_[(first_ + i) % capacity];
    }
    void drop_front(size_t n)
    {
        first_ = (first_ + n) % capacity;
        count_ -= n;
    }
    void clear() { first_ = count_ = 0; }

private:
    uint8_t bytes_[capacity] = {};
    size_t first_ = 0;
    size_t count_ = 0;
};

}  // namespace pc

#endif
