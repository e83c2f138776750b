#pragma once

// Small utility classes of the framework: a growable byte buffer, a recursive mutex with a scoped lock,
// and a string. None of them is meant for the audio thread except WDL_HeapBuf::Get/GetSize and a Resize
// that keeps the current size.

#include <cstdarg>
#include <cstddef>
#include <mutex>
#include <string>

// Growable byte buffer. Storage grows in multiples of the granularity; a resize to the current size, or to a
// smaller size without resizeDown, keeps the storage.
class WDL_HeapBuf
{
public:
  explicit WDL_HeapBuf(int granularity = 4096);
  ~WDL_HeapBuf();

  WDL_HeapBuf(const WDL_HeapBuf&) = delete;
  WDL_HeapBuf& operator=(const WDL_HeapBuf&) = delete;

  // Sets the size in bytes, keeping the contents up to the smaller of the two sizes. Answers the storage, or
  // null when newSize is 0 or the storage could not be obtained (then the buffer stays as it was).
  void* Resize(int newSize, bool resizeDown = true);

  void* Get() const { return mSize > 0 ? mBuf : nullptr; }
  int GetSize() const { return mSize; }
  int GetGranularity() const { return mGranularity; }
  int GetCapacity() const { return mCapacity; }

private:
  void* mBuf = nullptr;
  int mSize = 0;
  int mCapacity = 0;
  int mGranularity;
};

// Recursive mutex.
class WDL_Mutex
{
public:
  void Enter() { mMutex.lock(); }
  void Leave() { mMutex.unlock(); }

private:
  std::recursive_mutex mMutex;
};

// Holds a WDL_Mutex for the lifetime of the object; a null mutex is allowed and does nothing.
class WDL_MutexLock
{
public:
  explicit WDL_MutexLock(WDL_Mutex* mutex) : mMutex(mutex)
  {
    if (mMutex) mMutex->Enter();
  }
  ~WDL_MutexLock()
  {
    if (mMutex) mMutex->Leave();
  }

  WDL_MutexLock(const WDL_MutexLock&) = delete;
  WDL_MutexLock& operator=(const WDL_MutexLock&) = delete;

private:
  WDL_Mutex* mMutex;
};

// String; Get() never answers null.
class WDL_String
{
public:
  WDL_String() = default;
  explicit WDL_String(const char* str) { Set(str); }

  // maxLen > 0 limits how many characters of str are taken.
  void Set(const char* str, int maxLen = 0);
  void Append(const char* str, int maxLen = 0);
  // Formats as printf does; maxLen > 0 limits the result's length.
  void SetFormatted(int maxLen, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
  void AppendFormatted(int maxLen, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

  const char* Get() const { return mStr.c_str(); }
  int GetLength() const { return static_cast<int>(mStr.size()); }
  void Clear() { mStr.clear(); }

private:
  static std::string Format(int maxLen, const char* fmt, va_list args);
  std::string mStr;
};
