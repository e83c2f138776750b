// Display-scale file reader: kept apart from the plug-in's targets because it needs none of the plug-in.
#include "FuzzCheck.h"
#include "FuzzTargets.h"

#include "ui/DisplayScalePrefs.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace qffuzz
{

namespace
{

constexpr const char* kProduct = "QuorvexFilter";
constexpr size_t kLongestLine = 255;

// A fresh home folder for one input; the previous HOME comes back afterwards.
class TemporaryHome
{
public:
  TemporaryHome()
  {
    const char* previous = std::getenv("HOME");
    mHadHome = previous != nullptr;
    if (mHadHome) mPreviousHome = previous;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/qf-fuzz-home-XXXXXX";
    FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
    mPath = pattern;
    setenv("HOME", mPath.c_str(), 1);
  }
  ~TemporaryHome()
  {
    if (mHadHome)
      setenv("HOME", mPreviousHome.c_str(), 1);
    else
      unsetenv("HOME");
    std::error_code ignored;
    std::filesystem::remove_all(mPath, ignored);
  }
  TemporaryHome(const TemporaryHome&) = delete;
  TemporaryHome& operator=(const TemporaryHome&) = delete;

private:
  std::string mPath;
  std::string mPreviousHome;
  bool mHadHome = false;
};

void WriteFile(const std::string& path, const void* data, size_t size)
{
  FILE* file = std::fopen(path.c_str(), "wb");
  FUZZ_CHECK(file != nullptr);
  FUZZ_CHECK(size == 0 || std::fwrite(data, 1, size, file) == size);
  FUZZ_CHECK(std::fclose(file) == 0);
}

std::string ReadFile(const std::string& path)
{
  FILE* file = std::fopen(path.c_str(), "rb");
  FUZZ_CHECK(file != nullptr);
  std::string text;
  char chunk[64];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
    text.append(chunk, got);
  std::fclose(file);
  return text;
}

// What the reader must make of a file: the first line, white space trimmed from both ends, must be one whole
// number as strtof reads it, finite and above 0. Lines longer than the reader's bound and lines holding a NUL
// byte are refused.
bool ExpectedScale(const std::string& content, float& scale)
{
  const std::string line = content.substr(0, content.find('\n'));
  if (line.size() > kLongestLine || line.find('\0') != std::string::npos) return false;
  size_t first = 0;
  size_t last = line.size();
  while (first < last && std::isspace(static_cast<unsigned char>(line[first])))
    ++first;
  while (last > first && std::isspace(static_cast<unsigned char>(line[last - 1])))
    --last;
  const std::string number = line.substr(first, last - first);
  if (number.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const float value = std::strtof(number.c_str(), &end);
  if (errno != 0 || end != number.c_str() + number.size()) return false;
  if (!std::isfinite(value) || !(value > 0.0f)) return false;
  scale = value;
  return true;
}

bool SameFloat(float a, float b)
{
  return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

void FuzzDisplayScale(const uint8_t* data, size_t size)
{
  TemporaryHome home;
  // A save makes the folders; the fuzz bytes then replace what it wrote.
  FUZZ_CHECK(kestwinde::prefs::SaveDisplayScale(kProduct, 1.0f));
  const std::string path = kestwinde::prefs::GetPreferencesDirectory() + kProduct + "-display-scale.txt";
  WriteFile(path, data, size);

  // Never a value a load can give, so that any write to it shows.
  constexpr float kUntouched = -7.0f;
  float loaded = kUntouched;
  const bool ok = kestwinde::prefs::LoadDisplayScale(kProduct, loaded);
  float expected = kUntouched;
  FUZZ_CHECK(ok == ExpectedScale(std::string(reinterpret_cast<const char*>(data), size), expected));
  FUZZ_CHECK(SameFloat(loaded, expected));
  if (!ok) return;

  // Saved again, the value comes back rounded to four decimals, or cut to 31 characters when it is that long.
  FUZZ_CHECK(kestwinde::prefs::SaveDisplayScale(kProduct, loaded));
  char text[32] = {};
  std::snprintf(text, sizeof text, "%.4f\n", static_cast<double>(loaded));
  const std::string written = ReadFile(path);
  FUZZ_CHECK(written == text);
  float reloaded = kUntouched;
  float reexpected = kUntouched;
  const bool reloadedOk = kestwinde::prefs::LoadDisplayScale(kProduct, reloaded);
  FUZZ_CHECK(reloadedOk == ExpectedScale(written, reexpected));
  FUZZ_CHECK(SameFloat(reloaded, reexpected));
  if (written.back() == '\n')
  {
    // Only a value that rounds to 0.0000 is lost.
    FUZZ_CHECK(reloadedOk || loaded < 0.0001f);
    FUZZ_CHECK(!reloadedOk || std::fabs(reloaded - loaded) <= 0.0000501f + loaded * 1.2e-7f);
  }
}

} // namespace qffuzz
