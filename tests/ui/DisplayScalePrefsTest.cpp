/*
 * Tests how the display-scale preference is stored in a per-product text file below the user's
 * home, through GetPreferencesDirectory, SaveDisplayScale and LoadDisplayScale. The Prefs fixture
 * points HOME at a fresh temporary folder for each test and puts HOME and the file-creation mask
 * back afterwards, so no test sees another's files. Parameterised tables cover how product names
 * become file names, how scales are written, which saves are refused and which first lines load.
 * Other tests cover folder creation and modes, files or non-regular objects in the way, symbolic
 * links, very large files, and the fallback to the password database when HOME is unset or empty;
 * some of these run as root and switch user in a child process.
 */
#include "ui/DisplayScalePrefs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <ostream>
#include <random>
#include <set>
#include <string>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;
using kestwinde::prefs::GetPreferencesDirectory;
using kestwinde::prefs::LoadDisplayScale;
using kestwinde::prefs::SaveDisplayScale;

// Product name used by most tests; it contains none of the replaced characters, so its file name
// keeps it unchanged.
constexpr const char* kProduct = "QuorvexFilter";
// Starts and ends with a slash, so HOME followed by this string is the preferences folder with a
// trailing slash.
constexpr const char* kUnderHome = "/Library/Application Support/Kestwinde Audio/Preferences/";
// No load ever yields a value at or below 0, so any write to the out-parameter shows.
constexpr float kUntouched = -7.0f;
// Non-finite scales, used only as values every save must refuse.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Bytes of a literal, NUL bytes inside included.
template <size_t N> std::string Bytes(const char (&text)[N])
{
  // N counts the literal's terminating NUL, so N - 1 keeps every byte written in the literal:
  // Bytes("1.5\0\n") is 5 bytes, where std::string("1.5\0\n") would stop at 3.
  return std::string(text, N - 1);
}

std::string ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file as raw bytes; a file that cannot be opened gives an empty string rather
  // than an error.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& bytes)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // An ASSERT in a void helper returns only from the helper, so the calling test carries on after
  // a failed write.
  ASSERT_TRUE(out.good()) << path;
}

mode_t PermissionsOf(const std::string& path)
{
  struct stat info;
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  // Masking with 07777 drops the file-type bits and keeps permission, setuid, setgid and sticky
  // bits, so the result compares directly with 0755 or 0644.
  return info.st_mode & 07777;
}

// Keeps the process's HOME and puts it back afterwards.
class HomeVariable
{
public:
  // Records whether HOME was set at all, so the destructor can unset it instead of leaving it set
  // to an empty string.
  HomeVariable()
  {
    const char* home = std::getenv("HOME");
    mWasSet = home != nullptr;
    if (mWasSet) mValue = home;
  }
  ~HomeVariable()
  {
    if (mWasSet)
      setenv("HOME", mValue.c_str(), 1);
    else
      unsetenv("HOME");
  }

private:
  std::string mValue;
  bool mWasSet = false;
};

// Every test runs in a fresh, empty home folder with the usual file-creation mask.
class Prefs : public testing::Test
{
protected:
  void SetUp() override
  {
    // A fixed mask of 022 makes the 0755 and 0644 modes that MissingFoldersAreCreatedWithMode0755
    // expects independent of the mask the test run started with; the old mask is put back in
    // TearDown.
    mPreviousMask = umask(022);
    // The pattern is appended straight to TempDir(); mkdtemp replaces the XXXXXX in the string's
    // own buffer with the unique name.
    std::string pattern = testing::TempDir() + "qf-prefs-home-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    mHome = pattern;
    // From here on GetPreferencesDirectory resolves below the temporary home.
    setenv("HOME", mHome.c_str(), 1);
  }

  void TearDown() override
  {
    umask(mPreviousMask);
    // Give back the write permission that a test took away, so that everything can be removed.
    std::error_code ignored;
    // The home itself comes first, so the iterator below can enter it after
    // UnwritableFolderRefusesTheSave left it at 0500.
    fs::permissions(mHome, fs::perms::owner_all, fs::perm_options::add, ignored);
    // Errors go into `ignored` instead of being thrown, so cleanup carries on past anything it
    // cannot reach.
    for (fs::recursive_directory_iterator it(mHome, fs::directory_options::skip_permission_denied, ignored),
         end;
         it != end; it.increment(ignored))
    {
      // Symbolic links are skipped so their targets never have their permissions changed; each
      // folder gets owner read, write and execute before the iterator descends into it.
      if (it->is_directory(ignored) && !it->is_symlink(ignored))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(mHome, ignored);
  }

  // Ends in a slash, so file names are appended without a separator.
  std::string Dir() const { return mHome + kUnderHome; }
  // The default is the name SaveDisplayScale gives kProduct, as the first row of the file-name
  // table shows.
  std::string FilePath(const std::string& fileName = "QuorvexFilter-display-scale.txt") const
  {
    return Dir() + fileName;
  }
  void WriteScaleFile(const std::string& bytes)
  {
    fs::create_directories(Dir());
    WriteFile(FilePath(), bytes);
  }
  // True only when nothing at all was made below the temporary home, not even an empty folder.
  bool HomeIsEmpty() const { return fs::is_empty(mHome); }

  // Constructed with the fixture, before SetUp changes HOME, and destroyed after TearDown, which
  // restores HOME for the next test.
  HomeVariable mSavedHome;
  std::string mHome;
  mode_t mPreviousMask = 0;
};

TEST_F(Prefs, DirectoryIsUnderHomeAndEndsInASlash)
{
  EXPECT_EQ(GetPreferencesDirectory(), mHome + kUnderHome);
}

TEST_F(Prefs, HomeEndingInASlashGivesADoubleSlashThatWorks)
{
  // A HOME with a trailing slash is joined as it is, giving two slashes in a row; the file system
  // reads them as one, so the save still lands at FilePath().
  setenv("HOME", (mHome + "/").c_str(), 1);
  EXPECT_EQ(GetPreferencesDirectory(), mHome + "/" + kUnderHome);
  ASSERT_TRUE(SaveDisplayScale(kProduct, 1.5f));
  EXPECT_EQ(ReadFile(FilePath()), "1.5000\n");
}

// --- File names ----------------------------------------------------------------------------------------

struct NameCase
{
  const char* label;
  // Product name passed to save and load; may be any bytes.
  const char* name;
  // The one file the preferences folder must hold after the save.
  const char* fileName;
};

// GoogleTest calls this overload to print a parameter, so failure messages show the label instead
// of raw name bytes; the other PrintTo overloads below do the same.
void PrintTo(const NameCase& c, std::ostream* os)
{
  *os << c.label;
}

class PrefsFileName : public Prefs, public testing::WithParamInterface<NameCase>
{
};

TEST_P(PrefsFileName, SavesUnderTheSanitisedNameAndLoadsBack)
{
  const NameCase& c = GetParam();
  ASSERT_TRUE(SaveDisplayScale(c.name, 1.25f));
  std::set<std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(Dir()))
    files.insert(entry.path().filename().string());
  // Comparing the set of all entries also shows the save wrote no second file into the folder.
  EXPECT_EQ(files, std::set<std::string>{c.fileName});
  float scale = kUntouched;
  EXPECT_TRUE(LoadDisplayScale(c.name, scale));
  EXPECT_EQ(scale, 1.25f);
}

// Each of the nine characters in the all_nine row becomes one underscore, one for one; every other
// byte, including spaces, dots, "..", control bytes and bytes above 0x7f, is kept. The last
// argument turns each row's label into its test-name suffix.
INSTANTIATE_TEST_SUITE_P(
    Table, PrefsFileName,
    testing::Values(NameCase{"product", "QuorvexFilter", "QuorvexFilter-display-scale.txt"},
                    NameCase{"slash_and_colon", "a/b:c", "a_b_c-display-scale.txt"},
                    NameCase{"one_slash", "/", "_-display-scale.txt"},
                    NameCase{"all_nine", "\"*/:<>?\\|", "_________-display-scale.txt"},
                    NameCase{"nine_among_others", "x<y>z", "x_y_z-display-scale.txt"},
                    NameCase{"spaces_and_dots_kept", "My Plug 2.0", "My Plug 2.0-display-scale.txt"},
                    NameCase{"dot_dot_kept", "..", "..-display-scale.txt"},
                    NameCase{"control_bytes_kept", "a\tb\x01", "a\tb\x01-display-scale.txt"},
                    NameCase{"high_bytes_kept", "K\xc3\xa4s\xff", "K\xc3\xa4s\xff-display-scale.txt"}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.label); });

// --- Saving ---------------------------------------------------------------------------------------------

struct SaveCase
{
  const char* label;
  // Scale handed to SaveDisplayScale.
  float scale;
  // Exact bytes the file must hold after the save.
  const char* text;
  // Whether LoadDisplayScale accepts what was written.
  bool loads;
  // Value a successful load must give; ignored when loads is false.
  float loaded;
};

void PrintTo(const SaveCase& c, std::ostream* os)
{
  *os << c.label;
}

class PrefsSave : public Prefs, public testing::WithParamInterface<SaveCase>
{
};

TEST_P(PrefsSave, WritesOneFormattedLineThatLoadsBack)
{
  const SaveCase& c = GetParam();
  ASSERT_TRUE(SaveDisplayScale(kProduct, c.scale));
  EXPECT_EQ(ReadFile(FilePath()), c.text);
  float scale = kUntouched;
  EXPECT_EQ(LoadDisplayScale(kProduct, scale), c.loads);
  // A refused load must leave the out-parameter at kUntouched.
  EXPECT_EQ(scale, c.loads ? c.loaded : kUntouched);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PrefsSave,
    testing::Values(SaveCase{"seven_bytes", 1.25f, "1.2500\n", true, 1.25f},
                    SaveCase{"four_decimals", 1.23456f, "1.2346\n", true, 1.2346f},
                    SaveCase{"no_range_limit", 100.0f, "100.0000\n", true, 100.0f},
                    // Saved, but it rounds to a zero that the reader refuses.
                    SaveCase{"rounds_to_zero", 0.00001f, "0.0000\n", false, 0.0f},
                    // 31 characters fit: the line feed and the digits past them are cut.
                    SaveCase{"largest_float_cut_short", std::numeric_limits<float>::max(),
                             "3402823466385288598117041834845", true, 3402823466385288598117041834845.0f}),
    [](const testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.label); });

TEST_F(Prefs, SaveReplacesTheWholeFile)
{
  // The old first line is longer than the new one and a second line follows; matching the exact
  // new content shows the file is truncated, not overwritten in place.
  WriteScaleFile("123456789.5\nsecond line\n");
  ASSERT_TRUE(SaveDisplayScale(kProduct, 2.5f));
  EXPECT_EQ(ReadFile(FilePath()), "2.5000\n");
}

struct RefusedSave
{
  const char* label;
  const char* name;
  float scale;
};

void PrintTo(const RefusedSave& c, std::ostream* os)
{
  *os << c.label;
}

class PrefsRefusedSave : public Prefs, public testing::WithParamInterface<RefusedSave>
{
};

TEST_P(PrefsRefusedSave, TouchesNothing)
{
  const RefusedSave& c = GetParam();
  // With no folders yet, HomeIsEmpty shows the refusal came before any folder was made.
  EXPECT_FALSE(SaveDisplayScale(c.name, c.scale));
  EXPECT_TRUE(HomeIsEmpty()) << "a refused save created something";

  // With an existing file, a refused save must leave its content unchanged.
  WriteScaleFile("2.0000\n");
  EXPECT_FALSE(SaveDisplayScale(c.name, c.scale));
  EXPECT_EQ(ReadFile(FilePath()), "2.0000\n");
}

INSTANTIATE_TEST_SUITE_P(
    Table, PrefsRefusedSave,
    testing::Values(RefusedSave{"null_name", nullptr, 1.5f}, RefusedSave{"empty_name", "", 1.5f},
                    RefusedSave{"zero", kProduct, 0.0f}, RefusedSave{"negative_zero", kProduct, -0.0f},
                    RefusedSave{"negative", kProduct, -1.5f}, RefusedSave{"infinity", kProduct, kInf},
                    RefusedSave{"negative_infinity", kProduct, -kInf}, RefusedSave{"nan", kProduct, kNaN}),
    [](const testing::TestParamInfo<RefusedSave>& info) { return std::string(info.param.label); });

TEST_F(Prefs, RefusedLoadsTouchNothing)
{
  float scale = kUntouched;
  // The three refusals share one out-parameter, which must still hold kUntouched after the last.
  EXPECT_FALSE(LoadDisplayScale(nullptr, scale));
  EXPECT_FALSE(LoadDisplayScale("", scale));
  EXPECT_FALSE(LoadDisplayScale(kProduct, scale)) << "no file yet";
  EXPECT_EQ(scale, kUntouched);
  // A refused load must not create the folder either.
  EXPECT_TRUE(HomeIsEmpty()) << "a load created something";
}

// --- Folders --------------------------------------------------------------------------------------------

TEST_F(Prefs, MissingFoldersAreCreatedWithMode0755)
{
  // One save into an empty home must make all four folder levels and the file.
  ASSERT_TRUE(SaveDisplayScale(kProduct, 1.5f));
  for (const char* folder :
       {"/Library", "/Library/Application Support", "/Library/Application Support/Kestwinde Audio",
        "/Library/Application Support/Kestwinde Audio/Preferences"})
  {
    SCOPED_TRACE(folder);
    EXPECT_TRUE(fs::is_directory(mHome + folder));
    // 0755 follows from the 022 mask set in SetUp.
    EXPECT_EQ(PermissionsOf(mHome + folder), 0755u);
  }
  EXPECT_EQ(PermissionsOf(FilePath()), 0644u) << "a new file is made as an ordinary stream makes it";
}

TEST_F(Prefs, ExistingFoldersAreUsedAsTheyAre)
{
  fs::create_directories(Dir());
  // 0700 is narrower than a new folder's mode, so the later check shows the saves did not reset
  // it.
  ASSERT_EQ(chmod(Dir().c_str(), 0700), 0);
  ASSERT_TRUE(SaveDisplayScale(kProduct, 1.5f));
  ASSERT_TRUE(SaveDisplayScale(kProduct, 1.75f));
  EXPECT_EQ(ReadFile(FilePath()), "1.7500\n");
  EXPECT_EQ(PermissionsOf(Dir()), 0700u);
}

// A regular file where a folder belongs: every step of the path in turn.
class PrefsFileInThePath : public Prefs, public testing::WithParamInterface<const char*>
{
};

TEST_P(PrefsFileInThePath, RefusesAndLeavesTheFile)
{
  // The parameter is the path below home that becomes a regular file; the folders above it are
  // created first.
  const std::string blocker = mHome + GetParam();
  fs::create_directories(fs::path(blocker).parent_path());
  WriteFile(blocker, "1.5\n");
  EXPECT_FALSE(SaveDisplayScale(kProduct, 1.25f));
  float scale = kUntouched;
  EXPECT_FALSE(LoadDisplayScale(kProduct, scale));
  EXPECT_EQ(scale, kUntouched);
  // The blocking file must survive both calls as a regular file with its content.
  EXPECT_TRUE(fs::is_regular_file(blocker));
  EXPECT_EQ(ReadFile(blocker), "1.5\n");
}

// Suffixes run depth_1 to depth_4, from the topmost folder down to the preferences folder.
INSTANTIATE_TEST_SUITE_P(Table, PrefsFileInThePath,
                         testing::Values("/Library", "/Library/Application Support",
                                         "/Library/Application Support/Kestwinde Audio",
                                         "/Library/Application Support/Kestwinde Audio/Preferences"),
                         [](const testing::TestParamInfo<const char*>& info)
                         { return "depth_" + std::to_string(info.index + 1); });

// Folder permissions do not bind root: as root the checks run in a child process as the unprivileged
// user "nobody", in a home that user owns.
TEST_F(Prefs, UnwritableFolderRefusesTheSave)
{
  // The first check that failed, or "".
  const auto check = [this]() -> std::string
  {
    // 0500 leaves the home readable but not writable, so making the first folder must fail.
    if (chmod(mHome.c_str(), 0500) != 0) return "chmod of the home failed";
    if (SaveDisplayScale(kProduct, 1.5f)) return "a read-only home took the save";
    if (!HomeIsEmpty()) return "a refused save in a read-only home created something";
    if (chmod(mHome.c_str(), 0700) != 0) return "chmod of the home failed";
    // The home is writable again so the folders can be made; then only the preferences folder is
    // made read-only.
    fs::create_directories(Dir());
    if (chmod(Dir().c_str(), 0500) != 0) return "chmod of the preferences folder failed";
    if (SaveDisplayScale(kProduct, 1.5f)) return "a read-only preferences folder took the save";
    if (fs::exists(FilePath())) return "a refused save left a file";
    float scale = kUntouched;
    // A refused load must also leave scale unchanged.
    if (LoadDisplayScale(kProduct, scale) || scale != kUntouched) return "a load found a scale";
    return "";
  };
  // Not running as root, folder permissions already apply, so the checks run in this process.
  if (geteuid() != 0)
  {
    EXPECT_EQ(check(), "");
    return;
  }
  const passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  // The child, once it runs as that user, must own the home to chmod it inside check.
  ASSERT_EQ(chown(mHome.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  // The group is changed before the user, because after the user id is dropped the process may no
  // longer change its group. Exit code 2 marks a failed switch, 1 a failed check whose message
  // goes to stderr; the empty pattern accepts any stderr, so the exit code alone decides. _Exit
  // ends the child without running exit handlers.
  EXPECT_EXIT(
      {
        if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) std::_Exit(2);
        const std::string failed = check();
        std::fprintf(stderr, "%s", failed.c_str());
        std::_Exit(failed.empty() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// --- Reading the first line -----------------------------------------------------------------------------

struct LineCase
{
  const char* label;
  // Written to the file byte for byte, NUL bytes included.
  std::string content;
  // Whether LoadDisplayScale must accept the content.
  bool loads;
  // Value a successful load must give; ignored when loads is false.
  float value;
};

void PrintTo(const LineCase& c, std::ostream* os)
{
  *os << c.label;
}

class PrefsLoad : public Prefs, public testing::WithParamInterface<LineCase>
{
};

TEST_P(PrefsLoad, TakesOneWholeNumberOnTheFirstLine)
{
  const LineCase& c = GetParam();
  WriteScaleFile(c.content);
  float scale = kUntouched;
  EXPECT_EQ(LoadDisplayScale(kProduct, scale), c.loads);
  EXPECT_EQ(scale, c.loads ? c.value : kUntouched);
}

// A first line loads when it holds exactly one positive finite float with only white space around
// it; signs, exponents and hexadecimal floats are read, while inf, nan, zero, negatives and values
// that overflow or underflow float are refused. A first line of 255 characters (252 spaces plus
// "1.5") is taken and one of 256 is refused, even when a valid second line follows. A NUL byte
// before the end of the line refuses it.
INSTANTIATE_TEST_SUITE_P(
    Table, PrefsLoad,
    testing::Values(
        LineCase{"plain", "1.5", true, 1.5f}, LineCase{"line_feed", "1.5\n", true, 1.5f},
        LineCase{"spaces_around", "  1.5  \n", true, 1.5f}, LineCase{"tabs_around", "\t1.5\t\n", true, 1.5f},
        LineCase{"carriage_return", "1.5\r\n", true, 1.5f},
        LineCase{"every_white_space", " \t\v\f\r1.5 \t\v\f\r\n", true, 1.5f},
        LineCase{"plus_sign", "+1.5\n", true, 1.5f}, LineCase{"exponent", "1.5e0\n", true, 1.5f},
        LineCase{"hexadecimal", "0x1.8p0\n", true, 1.5f},
        LineCase{"second_line_ignored", "1.5\nwhatever 2.5 \x01\n", true, 1.5f},
        LineCase{"no_range_limit", "100\n", true, 100.0f}, LineCase{"tiny", "1e-30\n", true, 1e-30f},
        LineCase{"largest_float", "3.4028234e38\n", true, std::numeric_limits<float>::max()},
        LineCase{"longest_line_taken", std::string(252, ' ') + "1.5", true, 1.5f},
        LineCase{"empty_file", "", false, 0}, LineCase{"empty_first_line", "\n1.5\n", false, 0},
        LineCase{"only_white_space", " \t\r\n", false, 0}, LineCase{"letter_after", "1.5x\n", false, 0},
        LineCase{"comma", "1,5\n", false, 0}, LineCase{"letters", "abc\n", false, 0},
        LineCase{"two_numbers", "1.5 2.5\n", false, 0}, LineCase{"zero", "0\n", false, 0},
        LineCase{"negative_zero", "-0.0\n", false, 0}, LineCase{"negative", "-2\n", false, 0},
        LineCase{"inf", "inf\n", false, 0}, LineCase{"infinity", "INFINITY\n", false, 0},
        LineCase{"nan", "nan\n", false, 0}, LineCase{"out_of_range", "1e39\n", false, 0},
        LineCase{"underflow", "1e-50\n", false, 0}, LineCase{"sign_only", "+\n", false, 0},
        LineCase{"point_only", ".\n", false, 0}, LineCase{"hex_prefix_only", "0x\n", false, 0},
        LineCase{"nul_after", Bytes("1.5\0\n"), false, 0},
        LineCase{"nul_then_junk", Bytes("1.5\0junk"), false, 0},
        LineCase{"nul_before", Bytes("\0001.5\n"), false, 0},
        LineCase{"binary", Bytes("\xff\xfe\x00\x01\x80"), false, 0},
        LineCase{"line_too_long", std::string(253, ' ') + "1.5", false, 0},
        LineCase{"long_line_then_number", std::string(300, ' ') + "\n1.5\n", false, 0}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.label); });

TEST_F(Prefs, HugeFileIsReadOnlyAsFarAsItsFirstLine)
{
  // 10u << 20 is 10,485,760 bytes.
  constexpr size_t kTenMegabytes = 10u << 20;
  float scale = kUntouched;
  WriteScaleFile(std::string(kTenMegabytes, ' ') + "1.5\n");
  // A first line of more than ten million characters is refused like any line past the length
  // limit.
  EXPECT_FALSE(LoadDisplayScale(kProduct, scale)) << "a number behind 10 MB of white space";
  EXPECT_EQ(scale, kUntouched);

  std::string junk(kTenMegabytes, '\0');
  // A fixed seed makes the junk bytes the same on every run.
  std::mt19937 random(7);
  for (char& c : junk)
    c = static_cast<char>(random());
  // The junk follows the line feed, so it lies entirely after the first line.
  WriteScaleFile("1.5\n" + junk);
  EXPECT_TRUE(LoadDisplayScale(kProduct, scale)) << "a good first line before binary junk";
  EXPECT_EQ(scale, 1.5f);
}

TEST_F(Prefs, SymbolicLinkToARegularFileIsFollowed)
{
  const std::string target = mHome + "/elsewhere.txt";
  WriteFile(target, "2.5\n");
  fs::create_directories(Dir());
  fs::create_symlink(target, FilePath());
  float scale = kUntouched;
  EXPECT_TRUE(LoadDisplayScale(kProduct, scale));
  EXPECT_EQ(scale, 2.5f);
  ASSERT_TRUE(SaveDisplayScale(kProduct, 1.25f));
  // The save writes through the link into its target and leaves the link itself in place.
  EXPECT_TRUE(fs::is_symlink(FilePath()));
  EXPECT_EQ(ReadFile(target), "1.2500\n");
}

// Whatever is at the file's path that is not a regular file: refused both ways, without blocking, and left as
// it was.
struct OddFile
{
  const char* label;
  // Creates the object at the given path.
  void (*make)(const std::string& path);
  // Type the entry must still have after the refused load and save.
  fs::file_type kind;
};

void PrintTo(const OddFile& c, std::ostream* os)
{
  *os << c.label;
}

class PrefsOddFile : public Prefs, public testing::WithParamInterface<OddFile>
{
};

TEST_P(PrefsOddFile, IsRefusedWithoutBlocking)
{
  const OddFile& c = GetParam();
  fs::create_directories(Dir());
  c.make(FilePath());
  float scale = kUntouched;
  EXPECT_FALSE(LoadDisplayScale(kProduct, scale));
  EXPECT_EQ(scale, kUntouched);
  EXPECT_FALSE(SaveDisplayScale(kProduct, 1.5f));
  // symlink_status reports the entry itself rather than its target, so a symbolic link must still
  // be a link after the refused save.
  EXPECT_EQ(fs::symlink_status(FilePath()).type(), c.kind);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PrefsOddFile,
    testing::Values(OddFile{"folder", [](const std::string& path) { fs::create_directory(path); },
                            fs::file_type::directory},
                    OddFile{"fifo", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); },
                            fs::file_type::fifo},
                    OddFile{"symlink_to_dev_zero",
                            [](const std::string& path) { fs::create_symlink("/dev/zero", path); },
                            fs::file_type::symlink},
                    OddFile{"symlink_to_dev_null",
                            [](const std::string& path) { fs::create_symlink("/dev/null", path); },
                            fs::file_type::symlink}),
    [](const testing::TestParamInfo<OddFile>& info) { return std::string(info.param.label); });

// --- No HOME --------------------------------------------------------------------------------------------

class PrefsHomeVariable : public testing::TestWithParam<const char*>
{
protected:
  // Not derived from Prefs: no temporary home is made, so HOME is only changed here and restored
  // by this member.
  HomeVariable mSavedHome;
};

// Only the folder is looked at: with the real user's home, nothing is written there.
TEST_P(PrefsHomeVariable, UnsetOrEmptyFallsBackToThePasswordDatabase)
{
  if (GetParam() == nullptr)
    unsetenv("HOME");
  else
    setenv("HOME", GetParam(), 1);
  // The expected folder comes from the same password-database lookup for the real user id; with no
  // entry or an empty home field, the folder must be empty.
  const passwd* entry = getpwuid(getuid());
  if (entry == nullptr || entry->pw_dir == nullptr || entry->pw_dir[0] == '\0')
  {
    EXPECT_EQ(GetPreferencesDirectory(), "");
    return;
  }
  EXPECT_EQ(GetPreferencesDirectory(), std::string(entry->pw_dir) + kUnderHome);
}

INSTANTIATE_TEST_SUITE_P(Table, PrefsHomeVariable, testing::Values(nullptr, ""),
                         [](const testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param == nullptr ? "unset" : "empty"); });

// Without HOME and without a password-database entry there is no folder at all. Only root can become a user
// without an entry, and only in a child process.
TEST(PrefsDeathTest, WithoutAnyHomeEverythingFails)
{
  // Only root can switch to a user id with no password-database entry, so other runs skip.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as a user without a password-database entry";
  uid_t stranger = 61000;
  // Searches upward from 61000 for the first user id with no password-database entry.
  while (getpwuid(stranger) != nullptr)
    ++stranger;
  EXPECT_EXIT(
      {
        if (setuid(stranger) != 0) _exit(2);
        bool ok = true;
        for (const char* home : {static_cast<const char*>(nullptr), ""})
        {
          if (home == nullptr)
            unsetenv("HOME");
          else
            setenv("HOME", home, 1);
          float scale = kUntouched;
          // Each of the two HOME settings must give an empty folder, a refused save, and a refused
          // load that leaves scale unchanged; ok stays false after the first failure.
          ok = ok && GetPreferencesDirectory().empty() && !SaveDisplayScale(kProduct, 1.5f) &&
               !LoadDisplayScale(kProduct, scale) && scale == kUntouched;
        }
        _exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

} // namespace
