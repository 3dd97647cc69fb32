// A FIFO of bytes in a fixed ring that never allocates: the UART moves every
// byte through one at every step (ByteFifo, the chip's 16 bytes), the INT 14h
// drivers keep a port's input and output in larger ones. The capacity is
// part of the type, so the index wraps by a constant.
#ifndef TOLVARIN_PC_HW_BYTE_FIFO_H
#define TOLVARIN_PC_HW_BYTE_FIFO_H

#include <cstddef>
#include <cstdint>

namespace pc {

template <size_t Capacity>
class FixedByteFifo {
public:
    static constexpr size_t capacity = Capacity;

    bool empty() const { return count_ == 0; }
    bool full() const { return count_ == capacity; }
    size_t size() const { return count_; }
    uint8_t front() const { return bytes_[first_]; }
    uint8_t& back() { return bytes_[(first_ + count_ - 1) % capacity]; }
    // Callers check the room first: the owner decides what a full FIFO means.
    void push_back(uint8_t byte) { bytes_[(first_ + count_++) % capacity] = byte; }
    void pop_front()
    {
        first_ = (first_ + 1) % capacity;
        --count_;
    }
    uint8_t take_front()
    {
        uint8_t byte = front();
        pop_front();
        return byte;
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

// The UART's receive and transmit FIFOs, 16 bytes as on the 16550A.
using ByteFifo = FixedByteFifo<16>;

}  // namespace pc

#endif
