/*
 * Implements the heap buffer, which grows its storage in steps rounded up to its granularity
 * through realloc. Also implements the string's set, append and printf-style formatting. Format
 * measures the output first, then writes it into a string of exactly that length.
 */
#include "iplug/wdl.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

WDL_HeapBuf::WDL_HeapBuf(int granularity) : mGranularity(granularity > 0 ? granularity : 1) {}

WDL_HeapBuf::~WDL_HeapBuf()
{
  std::free(mBuf);
}

void* WDL_HeapBuf::Resize(int newSize, bool resizeDown)
{
  if (newSize < 0) return nullptr;

  // Size 0 frees the storage only with resizeDown; otherwise the storage is kept for reuse.
  if (newSize == 0)
  {
    if (resizeDown)
    {
      std::free(mBuf);
      mBuf = nullptr;
      mCapacity = 0;
    }
    mSize = 0;
    return nullptr;
  }

  // Rounds up to the granularity, e.g. 5000 with granularity 4096 gives 8192.
  const long long rounded = (static_cast<long long>(newSize) + mGranularity - 1) / mGranularity *
                            static_cast<long long>(mGranularity);
  // If rounding would pass INT_MAX, the exact size is asked for instead.
  const int wanted = rounded > INT_MAX ? newSize : static_cast<int>(rounded);

  // Reallocates only when growing past capacity, or when shrinking with resizeDown to a smaller
  // rounded size, e.g. capacity 8192 down to 3000 gives 4096. A failed realloc leaves the old
  // buffer untouched.
  if (newSize > mCapacity || (resizeDown && wanted < mCapacity))
  {
    void* buf = std::realloc(mBuf, static_cast<size_t>(wanted));
    if (!buf) return nullptr;
    mBuf = buf;
    mCapacity = wanted;
  }
  mSize = newSize;
  return mBuf;
}

void WDL_String::Set(const char* str, int maxLen)
{
  mStr.clear();
  Append(str, maxLen);
}

void WDL_String::Append(const char* str, int maxLen)
{
  if (!str) return;
  const size_t len = std::strlen(str);
  // maxLen of 0 or less takes the whole string.
  mStr.append(str, maxLen > 0 && static_cast<size_t>(maxLen) < len ? static_cast<size_t>(maxLen) : len);
}

std::string WDL_String::Format(int maxLen, const char* fmt, va_list args)
{
  if (!fmt) return std::string();
  va_list copy;
  // The first vsnprintf uses up its va_list, so it measures with a copy.
  va_copy(copy, args);
  const int needed = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  // An empty result or a formatting error gives an empty string.
  if (needed <= 0) return std::string();
  // One extra byte leaves room for the terminator vsnprintf writes, which is then trimmed off.
  std::string out(static_cast<size_t>(needed) + 1, '\0');
  std::vsnprintf(&out[0], out.size(), fmt, args);
  out.resize(static_cast<size_t>(needed));
  if (maxLen > 0 && out.size() > static_cast<size_t>(maxLen)) out.resize(static_cast<size_t>(maxLen));
  return out;
}

void WDL_String::SetFormatted(int maxLen, const char* fmt, ...)
{
  va_list args;
  va_start(args, fmt);
  mStr = Format(maxLen, fmt, args);
  va_end(args);
}

void WDL_String::AppendFormatted(int maxLen, const char* fmt, ...)
{
  va_list args;
  va_start(args, fmt);
  mStr += Format(maxLen, fmt, args);
  va_end(args);
}
