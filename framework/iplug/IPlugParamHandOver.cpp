#include "iplug/IPlugParamHandOver.h"

namespace iplug
{
static_assert(std::atomic<double>::is_always_lock_free, "parameter values must cross threads without a lock");
static_assert(std::atomic<void*>::is_always_lock_free, "batches must cross threads without a lock");

ParamNotificationQueue::ParamNotificationQueue(size_t reserve)
{
  for (int i = 0; i < kBatches; ++i)
  {
    mBatches[i] = std::make_unique<Batch>();
    mBatches[i]->reserve(reserve);
    mEmpty[i].store(mBatches[i].get(), std::memory_order_relaxed);
  }
}

ParamNotificationQueue::~ParamNotificationQueue() = default;

// Two batches in all: whenever nothing is published, at most one is with the consumer, so the other waits
// empty; and the consumer always finds a free slot to hand its batch back to.
ParamNotificationQueue::Batch* ParamNotificationQueue::TakeEmpty()
{
  for (auto& slot : mEmpty)
  {
    if (Batch* batch = slot.exchange(nullptr, std::memory_order_acquire)) return batch;
  }
  return nullptr;
}

void ParamNotificationQueue::GiveBack(Batch* batch)
{
  for (auto& slot : mEmpty)
  {
    Batch* expected = nullptr;
    if (slot.compare_exchange_strong(expected, batch, std::memory_order_release, std::memory_order_relaxed))
      return;
  }
}

void ParamNotificationQueue::Push(const ParamNotification& notification)
{
  Batch* batch = mPublished.exchange(nullptr, std::memory_order_acquire);
  if (!batch) batch = TakeEmpty();
  if (!batch) return; // cannot happen with two batches

  bool merged = false;
  if (notification.kind == ParamNotification::kValue)
  {
    // The newest waiting entry of this parameter: a value takes the new one, a gesture mark keeps it apart.
    for (auto it = batch->rbegin(); it != batch->rend(); ++it)
    {
      if (it->idx != notification.idx) continue;
      if (it->kind == ParamNotification::kValue)
      {
        it->value = notification.value;
        it->flags = notification.flags;
        merged = true;
      }
      break;
    }
  }
  if (!merged) batch->push_back(notification);
  mPublished.store(batch, std::memory_order_release);
}

LatestParamValues::LatestParamValues(int nParams)
    : mSize(nParams > 0 ? nParams : 0), mSlots(std::make_unique<Slot[]>(static_cast<size_t>(mSize)))
{
}

void LatestParamValues::Store(int idx, double value, uint32_t flags)
{
  if (idx < 0 || idx >= mSize) return;
  Slot& slot = mSlots[static_cast<size_t>(idx)];
  slot.value.store(value, std::memory_order_relaxed);
  slot.flags.store(flags, std::memory_order_relaxed);
  slot.pending.store(true, std::memory_order_release);
}

void LatestParamValues::Forget(int idx)
{
  if (idx < 0 || idx >= mSize) return;
  mSlots[static_cast<size_t>(idx)].pending.store(false, std::memory_order_relaxed);
}
} // namespace iplug
