// Services of the editor that reach outside the process: the plug-in's folder, resources found by name
// (embedded, or a development file beside the plug-in), and the desktop's opener for web addresses and files.
#include "EditorTestSupport.h"

#include "igraphics/IGraphicsOpenURL.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace editor_test
{
namespace
{
namespace fs = std::filesystem;

// With a non-empty bundle ID the expected path is the folder of the running test binary plus a
// trailing slash; an empty or null ID must give an empty string.
TEST(PluginPath, IsTheFolderOfTheLoadedFileWithASlashAndEmptyWithoutABundleID)
{
  WDL_String path;
  PluginPath(path, "com.example.test");
  // canonical follows the /proc/self/exe link to the real file, so the comparison is against the
  // resolved folder.
  const fs::path self = fs::canonical("/proc/self/exe");
  EXPECT_EQ(std::string(path.Get()), self.parent_path().string() + "/");
  // The same string is reused, so the empty result shows it is overwritten and not left holding
  // the earlier path.
  PluginPath(path, "");
  EXPECT_STREQ(path.Get(), "");
  PluginPath(path, nullptr);
  EXPECT_STREQ(path.Get(), "");
}

TEST(Resources, EmbeddedOnesAreFoundByPlainNameAndAFileBesideThePlugInOverridesThem)
{
  // With no file on disk yet, the registered PNG is found as embedded and the location is just its
  // plain name.
  RegisterPNG("override-me.png", MakeFramesPNG(2, 2, {0xFFFF0000}));
  WDL_String where;
  EXPECT_EQ(LocateResource("override-me.png", where, "com.example.test", "test_resources"), kEmbedded);
  EXPECT_STREQ(where.Get(), "override-me.png");

  WDL_String folder;
  PluginPath(folder, "com.example.test");
  // The development folder is the plug-in folder joined with the fourth argument of
  // LocateResource.
  const fs::path dir = fs::path(folder.Get()) / "test_resources";
  fs::create_directories(dir);
  const std::vector<uint8_t> png = MakeFramesPNG(3, 3, {0xFF00FF00});
  // The file is 3×3 where the embedded one is 2×2, so the byte count matching this PNG shows the
  // file was loaded and not the embedded image.
  std::ofstream(dir / "override-me.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), png.size());

  EXPECT_EQ(LocateResource("override-me.png", where, "com.example.test", "test_resources"), kAbsolutePath);
  EXPECT_EQ(fs::path(where.Get()), dir / "override-me.png");
  ResourceBytes bytes;
  ASSERT_TRUE(LoadResource("override-me.png", "com.example.test", "test_resources", bytes));
  EXPECT_EQ(bytes.size, png.size());
  // Removing the folder lets later lookups of this name find the embedded resource again.
  fs::remove_all(dir);
}

TEST(Resources, NamesWithFoldersOrDotsAreRefused)
{
  WDL_String where;
  // Parent steps, separators, bare dots, an empty name and an absolute path are all refused, even
  // though "override-me.png" itself is registered.
  for (const char* name : {"../override-me.png", "a/b.png", "..", ".", "", "/etc/passwd"})
    EXPECT_EQ(LocateResource(name, where, "com.example.test", "test_resources"), kNotFound) << name;
  EXPECT_EQ(LocateResource(nullptr, where, "com.example.test", "test_resources"), kNotFound);
}

// A folder on PATH with a fake "xdg-open" that writes its arguments, one per line, to a file.
class DesktopOpener : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The process ID in the folder name keeps concurrent test processes from sharing one record
    // file.
    mDir = fs::path(::testing::TempDir()) / ("fake-opener-" + std::to_string(::getpid()));
    fs::create_directories(mDir);
    mRecord = mDir / "argv.txt";
    std::ofstream script(mDir / "xdg-open");
    // The script writes to a .tmp file and renames it, so the record appears only once it is
    // complete and WaitForRecord never reads half of it.
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << mRecord.string()
           << ".tmp'\nmv '" << mRecord.string() << ".tmp' '" << mRecord.string() << "'\n";
    script.close();
    fs::permissions(mDir / "xdg-open", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    // The old PATH is kept for TearDown; an unset PATH is restored as an empty one.
    mOldPath = path ? path : "";
    ::setenv("PATH", (mDir.string() + ":" + mOldPath).c_str(), 1);
  }
  void TearDown() override
  {
    ::setenv("PATH", mOldPath.c_str(), 1);
    fs::remove_all(mDir);
  }
  // Polls up to 200 times at 10 ms, about 2 s, and returns an empty string if the record never
  // appears.
  std::string WaitForRecord()
  {
    for (int i = 0; i < 200 && !fs::exists(mRecord); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(mRecord);
    std::stringstream s;
    s << in.rdbuf();
    ReapDesktopOpeners();
    return s.str();
  }

  fs::path mDir;
  fs::path mRecord;
  std::string mOldPath;
};

TEST_F(DesktopOpener, TheTargetIsOneArgumentWhateverItHolds)
{
  // The targets hold shell syntax, spaces, quotes and pipes; a record equal to the target plus one
  // newline shows exactly one argument reached the opener, unsplit and unexpanded.
  const char* targets[] = {"https://www.example.com/a?b=1&c=$(id)", "/tmp/a folder/with spaces/manual.pdf",
                           "/tmp/x;rm -rf y|z`w`"};
  for (const char* target : targets)
  {
    // Removing the old record makes WaitForRecord wait for this launch's output.
    fs::remove(mRecord);
    TestDelegate dlg;
    IGraphics g(dlg, 10, 10);
    ASSERT_TRUE(g.OpenURL(target));
    EXPECT_EQ(WaitForRecord(), std::string(target) + "\n");
  }
}

TEST_F(DesktopOpener, ATargetThatWouldReadAsAnOptionOrIsEmptyIsRefused)
{
  // A leading dash would be read by the opener as an option, so such targets, like empty or null
  // ones, give false.
  for (const char* target : {"--help", "-x", ""})
    EXPECT_FALSE(LaunchDesktopOpener(target)) << target;
  EXPECT_FALSE(LaunchDesktopOpener(nullptr));
}

TEST_F(DesktopOpener, WithoutAnOpenerTheAnswerIsFalseAtOnce)
{
  ::setenv("PATH", mDir.string().c_str(), 1);
  fs::remove(mDir / "xdg-open");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(LaunchDesktopOpener("https://www.example.com"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}
} // namespace
} // namespace editor_test
