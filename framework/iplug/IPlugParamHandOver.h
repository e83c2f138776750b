#pragma once

// The two roads on which parameter news cross between the main thread and the audio context without losing
// what matters: gesture begins and ends, and the newest value of every parameter.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace iplug
{
// A notification for the host about one parameter: a value (in the units the host sees) or a gesture mark.
struct ParamNotification
{
  enum EKind : uint8_t
  {
    kValue,
    kGestureBegin,
    kGestureEnd
  };
  EKind kind = kValue;
  int idx = -1;
  double value = 0.0;
  // Event flags for the host (CLAP_EVENT_DONT_RECORD and the like).
  uint32_t flags = 0;
};

// Notifications from the main thread (user edits) to the audio context, which sends them to the host. The
// producer adds to a batch that the consumer takes whole: a waiting value of a parameter is replaced by a
// newer one unless a gesture mark of that parameter came between, so a long drag waits as begin, newest
// value, end. Nothing is ever dropped.
//
// Two batches move between the two sides through atomic slots: the consumer takes the published batch,
// delivers it and hands it back empty; the producer takes the published batch back to add to it while the
// consumer has not taken it yet. Only the producer (main thread) may grow a batch; the consumer never
// allocates, locks or waits, and when the producer holds the batch at that moment it takes nothing this time.
class ParamNotificationQueue
{
public:
  explicit ParamNotificationQueue(size_t reserve = 256);
  ~ParamNotificationQueue();
  ParamNotificationQueue(const ParamNotificationQueue&) = delete;
  ParamNotificationQueue& operator=(const ParamNotificationQueue&) = delete;

  // Producer side (main thread); may allocate.
  void Push(const ParamNotification& notification);

  // Consumer side: hands every waiting notification, in order, to func, then forgets them.
  template <class F> void Drain(F&& func)
  {
    Batch* batch = mPublished.exchange(nullptr, std::memory_order_acquire);
    if (!batch) return;
    for (const ParamNotification& n : *batch)
      func(n);
    batch->clear();
    GiveBack(batch);
  }

private:
  using Batch = std::vector<ParamNotification>;
  static constexpr int kBatches = 2;

  Batch* TakeEmpty();
  void GiveBack(Batch* batch);

  std::unique_ptr<Batch> mBatches[kBatches];
  std::atomic<Batch*> mPublished{nullptr};
  std::atomic<Batch*> mEmpty[kBatches];
};

// The newest value of each parameter waiting for one reader: a writer stores values (newer ones replace
// waiting ones), a reader takes every parameter that changed since its last visit, in index order. Sized
// once at construction; neither side allocates, locks or waits.
class LatestParamValues
{
public:
  explicit LatestParamValues(int nParams);

  void Store(int idx, double value, uint32_t flags = 0);
  // The waiting value of this parameter, if any, is no longer to be read.
  void Forget(int idx);

  // Hands each parameter that changed (idx, value, flags) to func, lowest index first.
  template <class F> void Drain(F&& func)
  {
    for (int i = 0; i < mSize; ++i)
    {
      Slot& slot = mSlots[static_cast<size_t>(i)];
      if (!slot.pending.exchange(false, std::memory_order_acquire)) continue;
      func(i, slot.value.load(std::memory_order_relaxed), slot.flags.load(std::memory_order_relaxed));
    }
  }

private:
  struct Slot
  {
    std::atomic<double> value{0.0};
    std::atomic<uint32_t> flags{0};
    std::atomic<bool> pending{false};
  };

  int mSize;
  std::unique_ptr<Slot[]> mSlots;
};
} // namespace iplug
