/*
 * Replaces the C allocation functions, every operator new and delete, and four pthread lock and
 * wait functions with versions that bump a per-function counter and then forward to the real
 * implementation. Allocation calls forward straight to glibc's internal __libc_ entry points. The
 * pthread functions forward to the next definition, found through dlsym or dlvsym and cached in an
 * atomic slot. Counting is gated by a thread-local flag, so only threads that called Arm
 * contribute, but all threads share the counters. Callers reset, arm, run the code under test,
 * disarm, then read Counts, Total or Report.
 */
#include "RealtimeProbe.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

// glibc's own allocator under its internal names, so the replacements below need no lookup.
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* p, size_t size);
extern "C" void __libc_free(void* p);
extern "C" void* __libc_memalign(size_t alignment, size_t size);

namespace rtprobe
{

namespace
{

// Per thread, so arming the audio thread leaves calls made on every other thread uncounted.
thread_local bool tArmed = false;
// Static storage starts every counter at zero; the index is the Function value.
std::atomic<long> gCounts[kNumFunctions];

// The order must match the Function enum, since Name and Report index this array by enum value.
const char* const kNames[kNumFunctions] = {"malloc",
                                           "calloc",
                                           "realloc",
                                           "free",
                                           "aligned_alloc",
                                           "posix_memalign",
                                           "memalign",
                                           "operator new",
                                           "operator delete",
                                           "pthread_mutex_lock",
                                           "pthread_mutex_trylock",
                                           "pthread_cond_wait",
                                           "pthread_cond_timedwait"};

inline void Note(Function f)
{
  // Relaxed order is enough because each counter is only read for its value, never used to order
  // other memory.
  if (tArmed) gCounts[f].fetch_add(1, std::memory_order_relaxed);
}

bool ValidAlignment(size_t alignment)
{
  // A power of two no smaller than a pointer: on a 64-bit build 32 passes, 24 fails because 24 &
  // 23 is 16, and 4 fails as smaller than 8.
  return alignment >= sizeof(void*) && (alignment & (alignment - 1)) == 0;
}

void* NewOrThrow(size_t size)
{
  // A zero-byte request asks for one byte, so the result is still a distinct non-null pointer; a
  // null result becomes std::bad_alloc instead of being returned.
  if (void* p = __libc_malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void* AlignedNewOrThrow(size_t size, std::align_val_t alignment)
{
  // Same as NewOrThrow, with the alignment passed to memalign unchecked.
  if (void* p = __libc_memalign(static_cast<size_t>(alignment), size ? size : 1)) return p;
  throw std::bad_alloc();
}

// The next definition of a pthread function, found once; the lookup itself may allocate, never lock here.
template <class F> F Next(std::atomic<F>& slot, const char* name, const char* version)
{
  // The acquire load pairs with the release store below; threads racing on the first call may each
  // resolve the symbol and store the same pointer.
  F f = slot.load(std::memory_order_acquire);
  if (!f)
  {
    // RTLD_NEXT skips the replacements in this program and finds the later definition, so
    // forwarding cannot recurse into them; the condition functions name an explicit symbol version
    // through dlvsym.
    void* sym = version ? dlvsym(RTLD_NEXT, name, version) : dlsym(RTLD_NEXT, name);
    // Without a definition to forward to, the call cannot proceed, so the process stops.
    if (!sym) std::abort();
    f = reinterpret_cast<F>(sym);
    slot.store(f, std::memory_order_release);
  }
  return f;
}

using LockFn = int (*)(pthread_mutex_t*);
using WaitFn = int (*)(pthread_cond_t*, pthread_mutex_t*);
using TimedWaitFn = int (*)(pthread_cond_t*, pthread_mutex_t*, const struct timespec*);
std::atomic<LockFn> gLock{nullptr};
std::atomic<LockFn> gTrylock{nullptr};
std::atomic<WaitFn> gWait{nullptr};
std::atomic<TimedWaitFn> gTimedWait{nullptr};

} // namespace

const char* Name(Function f)
{
  // Out-of-range values, kNumFunctions included, give "?".
  return f >= 0 && f < kNumFunctions ? kNames[f] : "?";
}

void Arm()
{
  tArmed = true;
}

void Disarm()
{
  tArmed = false;
}

void ResetCounts()
{
  // Plain stores; counts from armed threads running at the same time may land on either side of
  // the reset.
  for (auto& c : gCounts)
    c.store(0);
}

std::array<long, kNumFunctions> Counts()
{
  // Each counter is read separately, so while armed threads still run, the snapshot is not one
  // atomic picture.
  std::array<long, kNumFunctions> counts{};
  for (int f = 0; f < kNumFunctions; ++f)
    counts[f] = gCounts[f].load();
  return counts;
}

long Total()
{
  long total = 0;
  for (long c : Counts())
    total += c;
  return total;
}

std::string Report()
{
  // Building the string goes through operator new, so calling Report on an armed thread counts its
  // own allocations.
  std::string text;
  const auto counts = Counts();
  for (int f = 0; f < kNumFunctions; ++f)
  {
    if (counts[f] == 0) continue;
    if (!text.empty()) text += ", ";
    text += std::string(kNames[f]) + " " + std::to_string(counts[f]);
  }
  return text.empty() ? "none" : text;
}

} // namespace rtprobe

using rtprobe::Note;

// Each replacement notes the call before forwarding, so even a failing or null-argument call, such
// as free(nullptr), counts.
extern "C"
{

  void* malloc(size_t size) noexcept
  {
    Note(rtprobe::kMalloc);
    // The __libc_ name reaches glibc's allocator directly; calling malloc here would reenter this
    // replacement.
    return __libc_malloc(size);
  }

  void* calloc(size_t count, size_t size) noexcept
  {
    Note(rtprobe::kCalloc);
    return __libc_calloc(count, size);
  }

  void* realloc(void* p, size_t size) noexcept
  {
    Note(rtprobe::kRealloc);
    return __libc_realloc(p, size);
  }

  void free(void* p) noexcept
  {
    Note(rtprobe::kFree);
    __libc_free(p);
  }

  void* aligned_alloc(size_t alignment, size_t size) noexcept
  {
    Note(rtprobe::kAlignedAlloc);
    // Forwarded unchecked; only posix_memalign validates its alignment.
    return __libc_memalign(alignment, size);
  }

  int posix_memalign(void** out, size_t alignment, size_t size) noexcept
  {
    Note(rtprobe::kPosixMemalign);
    // Errors come back as return codes, not through errno, and *out is written only on success:
    // alignment 32 with size 100 succeeds, alignment 24 gives EINVAL.
    if (!rtprobe::ValidAlignment(alignment)) return EINVAL;
    void* p = __libc_memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
  }

  void* memalign(size_t alignment, size_t size) noexcept
  {
    Note(rtprobe::kMemalign);
    return __libc_memalign(alignment, size);
  }

  int pthread_mutex_lock(pthread_mutex_t* mutex) noexcept
  {
    Note(rtprobe::kMutexLock);
    // The first call resolves and caches the real function; any allocation that lookup makes on an
    // armed thread is counted as well.
    return rtprobe::Next(rtprobe::gLock, "pthread_mutex_lock", nullptr)(mutex);
  }

  int pthread_mutex_trylock(pthread_mutex_t* mutex) noexcept
  {
    Note(rtprobe::kMutexTrylock);
    return rtprobe::Next(rtprobe::gTrylock, "pthread_mutex_trylock", nullptr)(mutex);
  }

  int pthread_cond_wait(pthread_cond_t* cond, pthread_mutex_t* mutex)
  {
    Note(rtprobe::kCondWait);
    // The condition functions are resolved by symbol version rather than by plain name.
    return rtprobe::Next(rtprobe::gWait, "pthread_cond_wait", "GLIBC_2.3.2")(cond, mutex);
  }

  int pthread_cond_timedwait(pthread_cond_t* cond, pthread_mutex_t* mutex, const struct timespec* abstime)
  {
    Note(rtprobe::kCondTimedwait);
    return rtprobe::Next(rtprobe::gTimedWait, "pthread_cond_timedwait", "GLIBC_2.3.2")(cond, mutex, abstime);
  }

} // extern "C"

// Every replaceable form of operator new and delete.
void* operator new(size_t size)
{
  // Plain and array forms share the kOperatorNew counter, so the count does not tell them apart.
  Note(rtprobe::kOperatorNew);
  return rtprobe::NewOrThrow(size);
}
void* operator new[](size_t size)
{
  Note(rtprobe::kOperatorNew);
  return rtprobe::NewOrThrow(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
  Note(rtprobe::kOperatorNew);
  // The nothrow forms return null on failure instead of throwing.
  return __libc_malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
  Note(rtprobe::kOperatorNew);
  return __libc_malloc(size ? size : 1);
}
void* operator new(size_t size, std::align_val_t alignment)
{
  Note(rtprobe::kOperatorNew);
  // The aligned forms take their memory from __libc_memalign, which the delete forms release
  // through __libc_free like any other block.
  return rtprobe::AlignedNewOrThrow(size, alignment);
}
void* operator new[](size_t size, std::align_val_t alignment)
{
  Note(rtprobe::kOperatorNew);
  return rtprobe::AlignedNewOrThrow(size, alignment);
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
  Note(rtprobe::kOperatorNew);
  return __libc_memalign(static_cast<size_t>(alignment), size ? size : 1);
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
  Note(rtprobe::kOperatorNew);
  return __libc_memalign(static_cast<size_t>(alignment), size ? size : 1);
}

void operator delete(void* p) noexcept
{
  // Every delete form ignores its size and alignment arguments and releases through __libc_free,
  // because every new form took its memory from glibc's allocator; all of them share the
  // kOperatorDelete counter.
  Note(rtprobe::kOperatorDelete);
  __libc_free(p);
}
void operator delete[](void* p) noexcept
{
  Note(rtprobe::kOperatorDelete);
  __libc_free(p);
}
void operator delete(void* p, size_t) noexcept
{
  Note(rtprobe::kOperatorDelete);
  __libc_free(p);
}
void operator delete[](void* p, size_t) noexcept
{
  Note(rtprobe::kOperatorDelete);
  __libc_free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
  Note(rtprobe::kOperatorDelete);
  __libc_free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
  Note(rtprobe::kOperatorDelete);
  __libc_free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
  Note(rtprobe::kOperatorDelete);
  __libc_free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
  Note(rtprobe::kOperatorDelete);
  __libc_free(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept
{
  Note(rtprobe::kOperatorDelete);
  __libc_free(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept
{
  Note(rtprobe::kOperatorDelete);
  __libc_free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
  Note(rtprobe::kOperatorDelete);
  __libc_free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
  Note(rtprobe::kOperatorDelete);
  __libc_free(p);
}
