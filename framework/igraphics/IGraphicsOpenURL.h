#pragma once

// Opening a web address or a file with the desktop's opener ("xdg-open"), found on PATH and started with
// an argument vector (never through a shell), in a session of its own and without the plug-in's open
// files. The caller does not wait: the opener's end is collected later (ReapDesktopOpeners).

namespace iplug
{
namespace igraphics
{
// False when target is empty, starts with '-' (it would read as an option) or no opener could be started.
bool LaunchDesktopOpener(const char* target);
// Collects the openers that have ended, without waiting.
void ReapDesktopOpeners();
} // namespace igraphics
} // namespace iplug
