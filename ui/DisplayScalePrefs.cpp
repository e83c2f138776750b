#include "ui/DisplayScalePrefs.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestwinde
{
namespace prefs
{

namespace
{

constexpr const char* kApplicationSupport = "/Library/Application Support";
constexpr const char* kMakerPreferences = "/Kestwinde Audio/Preferences/";
constexpr const char* kFileSuffix = "-display-scale.txt";
// Characters that some file systems or shells do not take in a file name.
constexpr const char* kReservedChars = "\"*/:<>?\\|";
constexpr mode_t kFolderMode = 0755;
// The writer's line is at most 31 bytes; anything much longer is not ours, and reading stops here.
constexpr size_t kMaxLineBytes = 255;

std::string GetDisplayScalePath(const char* name)
{
  if (name == nullptr || name[0] == '\0') return {};
  std::string fileName(name);
  for (char& c : fileName)
  {
    if (std::strchr(kReservedChars, c) != nullptr) c = '_';
  }
  const std::string dir = GetPreferencesDirectory();
  if (dir.empty()) return {};
  return dir + fileName + kFileSuffix;
}

// Opens an existing regular file, or creates one for writing, as a stream. O_NONBLOCK keeps a FIFO at the
// path from blocking the open; anything but a regular file (a folder, a FIFO, a device) is refused before a
// byte moves.
FILE* OpenRegularFile(const std::string& path, bool forWriting)
{
  const int flags =
      O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (forWriting ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY);
  const int fd = open(path.c_str(), flags, 0666);
  if (fd < 0) return nullptr;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
  {
    close(fd);
    return nullptr;
  }
  FILE* file = fdopen(fd, forWriting ? "w" : "r");
  if (file == nullptr) close(fd);
  return file;
}

// Makes every folder of dir that ends in a slash, from the outside in. An existing one is fine.
bool CreateFolders(const std::string& dir)
{
  for (size_t i = 1; i < dir.size(); ++i)
  {
    if (dir[i] != '/') continue;
    const std::string prefix = dir.substr(0, i + 1);
    if (mkdir(prefix.c_str(), kFolderMode) != 0 && errno != EEXIST) return false;
  }
  return mkdir(dir.c_str(), kFolderMode) == 0 || errno == EEXIST;
}

} // namespace

std::string GetPreferencesDirectory()
{
  std::string home;
  const char* env = std::getenv("HOME");
  if (env != nullptr && env[0] != '\0')
  {
    home = env;
  }
  else
  {
    const passwd* entry = getpwuid(getuid());
    if (entry != nullptr && entry->pw_dir != nullptr) home = entry->pw_dir;
  }
  if (home.empty()) return {};
  return home + kApplicationSupport + kMakerPreferences;
}

bool LoadDisplayScale(const char* name, float& scale)
{
  const std::string path = GetDisplayScalePath(name);
  if (path.empty()) return false;
  FILE* file = OpenRegularFile(path, false);
  if (file == nullptr) return false;

  // One byte more than the longest line taken, so that a line that long without its line feed shows.
  char text[kMaxLineBytes + 2] = {};
  const size_t got = std::fread(text, 1, kMaxLineBytes + 1, file);
  std::fclose(file);
  const char* lineFeed = static_cast<const char*>(std::memchr(text, '\n', got));
  const size_t length = lineFeed != nullptr ? static_cast<size_t>(lineFeed - text) : got;
  if (length == 0 || length > kMaxLineBytes) return false;
  // strtof would stop at a NUL byte and hide whatever follows it.
  if (std::memchr(text, '\0', length) != nullptr) return false;
  text[length] = '\0';

  errno = 0;
  char* end = nullptr;
  const float value = std::strtof(text, &end);
  if (errno != 0 || end == text) return false;
  for (const char* c = end; *c != '\0'; ++c)
  {
    if (!std::isspace(static_cast<unsigned char>(*c))) return false;
  }
  if (!std::isfinite(value) || !(value > 0.0f)) return false;
  scale = value;
  return true;
}

bool SaveDisplayScale(const char* name, float scale)
{
  if (!std::isfinite(scale) || !(scale > 0.0f)) return false;
  const std::string dir = GetPreferencesDirectory();
  const std::string path = GetDisplayScalePath(name);
  if (dir.empty() || path.empty()) return false;
  if (!CreateFolders(dir)) return false;

  FILE* file = OpenRegularFile(path, true);
  if (file == nullptr) return false;
  // A scale of 1e25 or more does not fit and is cut short: the reader then takes what was written.
  char text[32] = {};
  std::snprintf(text, sizeof text, "%.4f\n", static_cast<double>(scale));
  std::fwrite(text, 1, std::strlen(text), file);
  const bool written = std::ferror(file) == 0;
  std::fflush(file);
  std::fclose(file);
  return written;
}

} // namespace prefs
} // namespace kestwinde
