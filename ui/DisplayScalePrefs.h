// The editor's display scale, kept per product in a one-line text file under the user's home folder:
//   <home>/Library/Application Support/Kestwinde Audio/Preferences/<product>-display-scale.txt
// Plain C library and POSIX only. Every failure answers false (or an empty string) and nothing else; out-
// parameters are left untouched. Meant for the main thread: there is no lock.
#pragma once

#include <string>

namespace kestwinde
{
namespace prefs
{

// The preferences folder, ending in a slash: $HOME when set and not empty, else the home folder of the
// current user's password-database entry. Empty when there is no home folder.
std::string GetPreferencesDirectory();

// Reads the first line of the product's file: one number as strtof takes it, white space around it allowed.
// True with a finite value above 0 in `scale` (not limited to any range: the caller clamps); false with
// `scale` untouched otherwise. Only a regular file counts, and a first line of more than 255 bytes or one
// holding a NUL byte is refused, so a stray device, pipe or huge file never blocks or floods the caller.
bool LoadDisplayScale(const char* name, float& scale);

// Creates the folders as needed (mode 0755) and replaces the file's contents with the scale as "%.4f\n".
// False for a scale that is not finite or not above 0 (nothing is touched), a missing name or home folder, a
// folder that cannot be made, or a path that is not a regular file once opened. True when the stream
// reported no error right after the write.
bool SaveDisplayScale(const char* name, float scale);

} // namespace prefs
} // namespace kestwinde
