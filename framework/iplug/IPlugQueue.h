#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

namespace iplug
{
// Fixed-size lock-free queue for one producer thread and one consumer thread. The storage is allocated at
// construction; Push drops the item and answers false when the queue is full. Neither side allocates, locks
// or waits.
template <typename T> class IPlugQueue
{
public:
  explicit IPlugQueue(int capacity) : mSlots(static_cast<size_t>(capacity > 0 ? capacity : 1) + 1) {}

  IPlugQueue(const IPlugQueue&) = delete;
  IPlugQueue& operator=(const IPlugQueue&) = delete;

  // Producer side.
  bool Push(const T& item)
  {
    const size_t write = mWrite.load(std::memory_order_relaxed);
    const size_t next = Next(write);
    if (next == mRead.load(std::memory_order_acquire)) return false;
    mSlots[write] = item;
    mWrite.store(next, std::memory_order_release);
    return true;
  }

  // Consumer side.
  bool Pop(T& item)
  {
    const size_t read = mRead.load(std::memory_order_relaxed);
    if (read == mWrite.load(std::memory_order_acquire)) return false;
    item = mSlots[read];
    mRead.store(Next(read), std::memory_order_release);
    return true;
  }

  // Consumer side: discards everything waiting.
  void Clear() { mRead.store(mWrite.load(std::memory_order_acquire), std::memory_order_release); }

  int ElementsAvailable() const
  {
    const size_t write = mWrite.load(std::memory_order_acquire);
    const size_t read = mRead.load(std::memory_order_acquire);
    return static_cast<int>(write >= read ? write - read : write + mSlots.size() - read);
  }

  int Capacity() const { return static_cast<int>(mSlots.size() - 1); }

private:
  size_t Next(size_t idx) const { return idx + 1 == mSlots.size() ? 0 : idx + 1; }

  std::vector<T> mSlots;
  alignas(64) std::atomic<size_t> mWrite{0};
  alignas(64) std::atomic<size_t> mRead{0};
};
} // namespace iplug
