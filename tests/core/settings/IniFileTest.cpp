/*
 * Tests the settings file reader and writer against real files in a temporary folder. The cases
 * cover hand-written text (byte order mark, CR LF, comments, names in any case), defaults for a
 * missing file, integer and boolean parsing, and edits that keep the rest of the file in place.
 * They also cover file mode, symbolic links, refusal of pipes, huge files and multi-line values,
 * and writes that go in whole or not at all. Each test writes a file with WriteText, works on it
 * through a TIniFile or a TIniChanges, then compares the bytes on disk through ReadText. ErrorText
 * turns a thrown Error into its message, so a failure can be checked as text.
 */
#include "core/settings/IniFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <array>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include "core/base/Error.h"
#include "support/TempDir.h"

namespace fotoloom {
namespace {

// Takes the file's raw bytes unchanged, so the comparisons below see byte order marks and line
// endings exactly as stored.
std::string ReadText(const std::string& path) {
  const std::vector<uint8_t> bytes = test::ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// Writes the bytes as given, with no line-ending translation, so a test file holds exactly the CR
// LF and marks in its text.
void WriteText(const std::string& path, const std::string& text) {
  test::WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// Returns the message of an Error that the action throws, or "(no error)" when it returns
// normally; other exception types are not caught and reach gtest.
std::string ErrorText(const std::function<void()>& action) {
  try {
    action();
  } catch (const Error& e) {
    return e.what();
  }
  return "(no error)";
}

// Written by hand: BOM, CR LF, comments, blank lines, blanks around names and "=", a key
// before any section, a repeated key and a repeated section.
constexpr char kHandWritten[] =
    "\xEF\xBB\xBF"
    "stray=before any section\r\n"
    "; a comment\r\n"
    "[ Settings ]\r\n"
    "\r\n"
    "  Host  =  ftp.example.nl  \r\n"
    ";Host=commented out\r\n"
    "Formula=a=b\r\n"
    "Empty=\r\n"
    "no equals sign here\r\n"
    "Host=second\r\n"
    "[Profiel [groot]]\r\n"
    "Foto_breedte=800\r\n"
    "[settings]\r\n"
    "Late=in a repeated section\r\n";

// One lookup into kHandWritten; the expected value "(default)" means the key must not be found,
// because that is the default passed to ReadString.
struct ReadCase {
  const char* section;
  const char* key;
  const char* expected;
};

// Names match whatever their letter case and outer blanks, and a value is everything after the
// first "=", trimmed. A key before any section, or a line without "=", is no key. Only the first
// copy of a key or section counts: Host reads "ftp.example.nl", not "second", and "Late", which
// stands in the second [settings], is not found.
constexpr std::array<ReadCase, 9> kReadCases{{
    {"Settings", "Host", "ftp.example.nl"},
    {"SETTINGS", "host", "ftp.example.nl"},
    {"Settings", "Formula", "a=b"},
    {"Settings", "Empty", ""},
    {"Settings", "stray", "(default)"},
    {"Settings", "Late", "(default)"},
    {"Settings", "no equals sign here", "(default)"},
    {"profiel [GROOT]", "Foto_breedte", "800"},
    {"Missing", "Host", "(default)"},
}};

TEST(IniFileTest, ReadsHandWrittenFiles) {
  test::TempDir dir;
  WriteText(dir.File("a.ini"), kHandWritten);
  const TIniFile file(dir.File("a.ini"));
  for (const ReadCase& c : kReadCases) {
    // Puts the section and key of a failing case into gtest's output.
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(file.ReadString(c.section, c.key, "(default)"), c.expected);
  }
  // Each section is listed once, in file order, spelled as in its first header with the outer
  // blanks removed; the inner brackets are part of the name.
  EXPECT_EQ(file.ReadSections(), (std::vector<std::string>{"Settings", "Profiel [groot]"}));
}

TEST(IniFileTest, MissingFileReadsDefaultsAndIsNotCreated) {
  test::TempDir dir;
  // No file at this path exists, so every read below must fall back to its default.
  const TIniFile file(dir.File("none.ini"));
  EXPECT_EQ(file.ReadString("Settings", "Host", "x"), "x");
  EXPECT_EQ(file.ReadInteger("Settings", "Photodelay", 100), 100);
  EXPECT_TRUE(file.ReadSections().empty());
  // Reading must never create the file.
  EXPECT_FALSE(std::filesystem::exists(dir.File("none.ini")));
}

TEST(IniFileTest, UnreadableFileIsAnError) {
  test::TempDir dir;
  // A folder stands where the file should be. Reading it fails with a message that starts with
  // "Cannot open file" but has no fixed ending, while writing fails with the plain write message.
  std::filesystem::create_directory(dir.File("folder.ini"));
  const TIniFile file(dir.File("folder.ini"));
  // rfind with a start of 0 only checks that the message begins with the given prefix.
  EXPECT_EQ(ErrorText([&] { file.ReadString("S", "k", ""); }).rfind("Cannot open file \"", 0), 0u);
  TIniFile writable(dir.File("folder.ini"));
  EXPECT_EQ(ErrorText([&] { writable.WriteString("S", "k", "v"); }),
            "Unable to write to " + dir.File("folder.ini"));
}

TEST(IniFileTest, ValuesAreCutAt2047Bytes) {
  test::TempDir dir;
  // 2046 ASCII bytes and then a two-byte UTF-8 character that the cut would split.
  const std::string ascii(3000, 'x');
  // Bytes 2047 and 2048 together form one character. A cut at 2047 would split it, so the read
  // keeps 2046 bytes, while the pure ASCII value keeps all 2047.
  const std::string split = std::string(2046, 'y') + "\xC3\xA9" + "z";
  TIniFile file(dir.File("a.ini"));
  file.WriteString("S", "Ascii", ascii);
  file.WriteString("S", "Split", split);
  EXPECT_EQ(file.ReadString("S", "Ascii", ""), ascii.substr(0, 2047));
  EXPECT_EQ(file.ReadString("S", "Split", ""), split.substr(0, 2046));
  // The cut happens only when reading: the full 3000-byte value is in the file.
  EXPECT_NE(ReadText(dir.File("a.ini")).find(ascii), std::string::npos);  // stored whole
}

struct IntegerCase {
  const char* stored;
  int32_t expected;  // the default is 100
};

// Hexadecimal with "0x", "0X" or "$" is accepted, and 0xFFFFFFFF wraps to -1 as a 32-bit pattern.
// Decimal beyond the int32 range, a bare prefix, trailing letters, a fraction and an empty text
// all give the default of 100.
constexpr std::array<IntegerCase, 12> kIntegerCases{{
    {"0x10", 16},
    {"0X1f", 31},
    {"$10", 16},
    {"0xFFFFFFFF", -1},
    {"-5", -5},
    {"2147483647", 2147483647},
    {"2147483648", 100},
    {"0x", 100},
    {"abc", 100},
    {"12abc", 100},
    {"1.5", 100},
    {"", 100},
}};

TEST(IniFileTest, IntegersAndBooleans) {
  test::TempDir dir;
  TIniFile file(dir.File("a.ini"));
  for (const IntegerCase& c : kIntegerCases) {
    SCOPED_TRACE(c.stored);
    // Every case overwrites the same key, so the file ends up holding the last case's empty value,
    // which the final text check shows as "Value=".
    file.WriteString("S", "Value", c.stored);
    EXPECT_EQ(file.ReadInteger("S", "Value", 100), c.expected);
  }
  // Read with the default false, so that only a number other than 0 gives true.
  for (const auto& [stored, expected] :
       std::array<std::pair<const char*, bool>, 6>{{{"1", true},
                                                    {"0", false},
                                                    {"-1", true},
                                                    {"0x0", false},
                                                    {"2", true},
                                                    {"yes", false}}}) {
    SCOPED_TRACE(stored);
    file.WriteString("S", "Flag", stored);
    // ReadBool goes through the same number parsing: "yes" is no number, so the default false
    // comes back, and "0x0" is zero.
    EXPECT_EQ(file.ReadBool("S", "Flag", false), expected);
  }
  // With a default of true, a stored "0" still reads false, so the stored number decides and not
  // the default.
  file.WriteString("S", "Flag", "0");
  EXPECT_FALSE(file.ReadBool("S", "Flag", true));
  file.WriteInteger("S", "Number", -42);
  file.WriteBool("S", "Yes", true);
  file.WriteBool("S", "No", false);
  // Keys stand in the order of their first write under one [S] header with "\n" line ends, and
  // booleans are stored as 1 and 0.
  EXPECT_EQ(ReadText(dir.File("a.ini")), "[S]\nValue=\nFlag=0\nNumber=-42\nYes=1\nNo=0\n");
}

TEST(IniFileTest, WritesKeepEverythingElseInPlace) {
  test::TempDir dir;
  WriteText(dir.File("a.ini"),
            "; my settings\n"
            "[Settings]\n"
            "Host = old\n"
            "Logo=x.png\n"
            "\n"
            "; the profiles\n"
            "[Klein]\n"
            "Foto_breedte=320\n");
  TIniFile file(dir.File("a.ini"));
  // Section and key both match in any letter case. The line takes this write's spelling "HOST",
  // while the header keeps its own spelling "[Settings]".
  file.WriteString("settings", "HOST", "new");    // replaced where it stands
  // The new key goes right after Logo, ahead of the blank line and the comment that lead into
  // [Klein].
  file.WriteString("Settings", "Added", "1");     // after the last key of its section
  file.WriteString("klein", "Foto_hoogte", "0");  // into the existing section
  // A section not in the file is added at its end, together with its key.
  file.WriteString("Groot", "Foto_breedte", "1024");
  EXPECT_EQ(ReadText(dir.File("a.ini")),
            "; my settings\n"
            "[Settings]\n"
            "HOST=new\n"
            "Logo=x.png\n"
            "Added=1\n"
            "\n"
            "; the profiles\n"
            "[Klein]\n"
            "Foto_breedte=320\n"
            "Foto_hoogte=0\n"
            "[Groot]\n"
            "Foto_breedte=1024\n");
}

// A write keeps the byte order mark. Dropping it let a second mark at the start take its
// place at the next read, and "[Settings]" behind that became a section the file had not had.
TEST(IniFileTest, WritesKeepTheByteOrderMark) {
  test::TempDir dir;
  // Two marks in a row: only one is taken as the mark, so the other stays in front of "[Settings]"
  // and that line is no header. Host is therefore not found.
  WriteText(dir.File("a.ini"), "\xEF\xBB\xBF\xEF\xBB\xBF[Settings]\nHost=hidden\n");
  TIniFile file(dir.File("a.ini"));
  ASSERT_EQ(file.ReadString("Settings", "Host", "(default)"), "(default)");
  // The write must put back the bytes before the new section exactly as read, both marks included.
  file.WriteString("Klein", "Foto_breedte", "320");
  EXPECT_EQ(file.ReadString("Settings", "Host", "(default)"), "(default)");
  EXPECT_EQ(ReadText(dir.File("a.ini")),
            "\xEF\xBB\xBF\xEF\xBB\xBF[Settings]\nHost=hidden\n[Klein]\nFoto_breedte=320\n");
}

TEST(IniFileTest, EraseSectionRemovesEveryCopyAndNothingElse) {
  test::TempDir dir;
  WriteText(dir.File("a.ini"), "[A]\nk=1\n[B]\nk=2\n[a]\nk=3\n[C]\nk=4\n");
  TIniFile file(dir.File("a.ini"));
  // Both [A] and [a] match the name "a", and each goes with all its keys; [B] and [C] keep their
  // place.
  file.EraseSection("a");
  EXPECT_EQ(ReadText(dir.File("a.ini")), "[B]\nk=2\n[C]\nk=4\n");
  EXPECT_EQ(file.ReadString("A", "k", "gone"), "gone");

  // Erasing from a missing file has nothing to remove, and it must not create the file.
  TIniFile missing(dir.File("none.ini"));
  missing.EraseSection("A");
  EXPECT_FALSE(std::filesystem::exists(dir.File("none.ini")));
}

TEST(IniFileTest, NewFileHasMode0600AndRewritesKeepIt) {
  test::TempDir dir;
  TIniFile file(dir.File("a.ini"));
  // The first write creates the file with owner read and write only.
  file.WriteString("S", "k", "1");
  EXPECT_EQ(std::filesystem::status(dir.File("a.ini")).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  ::chmod(dir.File("a.ini").c_str(), 0644);
  file.WriteString("S", "k", "2");
  EXPECT_EQ(std::filesystem::status(dir.File("a.ini")).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(IniFileTest, SymbolicLinkStaysALink) {
  test::TempDir dir;
  WriteText(dir.File("real.ini"), "[S]\nk=1\n");
  std::filesystem::create_symlink(dir.File("real.ini"), dir.File("link.ini"));
  TIniFile file(dir.File("link.ini"));
  // The write goes into the link's target, and the link stays a link rather than being replaced by
  // a regular file.
  file.WriteString("S", "k", "2");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.ini")));
  EXPECT_EQ(ReadText(dir.File("real.ini")), "[S]\nk=2\n");
}

// A link to a file outside the settings file's own folder is neither written through nor
// given mode 0600.
TEST(IniFileTest, LinkOutOfItsFolderIsRefused) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.File("data"));
  WriteText(dir.File("victim.txt"), "keep\n");
  ::chmod(dir.File("victim.txt").c_str(), 0644);
  // The link lies in data/ and points one folder up, so its target is outside the link's own
  // folder.
  std::filesystem::create_symlink(dir.File("victim.txt"), dir.File("data/settings.ini"));
  TIniFile file(dir.File("data/settings.ini"));
  EXPECT_EQ(ErrorText([&] { file.WriteString("S", "k", "v"); }),
            "Unable to write to " + dir.File("data/settings.ini"));
  // After the refused write, the target keeps both its text and its 0644 mode.
  EXPECT_EQ(ReadText(dir.File("victim.txt")), "keep\n");
  EXPECT_EQ(
      std::filesystem::status(dir.File("victim.txt")).permissions() & std::filesystem::perms::all,
      std::filesystem::perms(0644));
}

// What is no settings file is refused at once: a pipe would block the program for ever, a
// huge file would take minutes and gigabytes.
TEST(IniFileTest, PipesAndHugeFilesAreRefused) {
  test::TempDir dir;
  // mkfifo creates a named pipe; opening it to read would wait for a writer that never comes.
  ASSERT_EQ(::mkfifo(dir.File("pipe.ini").c_str(), 0600), 0);
  TIniFile pipe(dir.File("pipe.ini"));
  EXPECT_EQ(ErrorText([&] { pipe.ReadString("S", "k", ""); }),
            "Cannot open file \"" + dir.File("pipe.ini") + "\". Not a regular file");
  EXPECT_EQ(ErrorText([&] { pipe.WriteString("S", "k", "v"); }),
            "Unable to write to " + dir.File("pipe.ini"));
  EXPECT_TRUE(std::filesystem::is_fifo(dir.File("pipe.ini")));

  // 8 bytes of settings followed by 5 MiB of comment characters, well past any size a settings
  // file needs.
  WriteText(dir.File("huge.ini"), "[S]\nk=1\n" + std::string(5 * 1024 * 1024, ';'));
  TIniFile huge(dir.File("huge.ini"));
  EXPECT_EQ(ErrorText([&] { huge.ReadString("S", "k", ""); }),
            "Cannot open file \"" + dir.File("huge.ini") + "\". File too large");
  EXPECT_EQ(ErrorText([&] { huge.WriteString("S", "k", "2"); }),
            "Unable to write to " + dir.File("huge.ini"));
  // The refused write left the huge file untouched, still 8 bytes plus the padding.
  EXPECT_EQ(std::filesystem::file_size(dir.File("huge.ini")), 8u + 5 * 1024 * 1024);
}

TEST(IniFileTest, RefusesWhatCannotStandOnOneLine) {
  test::TempDir dir;
  const std::string path = dir.File("a.ini");
  WriteText(path, "[S]\nk=1\n");
  TIniFile file(path);
  // Each of these would change the file's line structure: a line feed or a CR in a value, a line
  // feed in a section name that would start a header "[T]", an "=" in a key, and a key that reads
  // as a header.
  const std::array<std::array<const char*, 3>, 5> refused{{
      {"S", "k", "two\nlines"},
      {"S", "k", "carriage\rreturn"},
      {"S\n[T]", "k", "v"},
      {"S", "a=b", "v"},
      {"S", "[T]", "v"},
  }};
  for (const auto& [section, key, value] : refused) {
    SCOPED_TRACE(std::string(section) + "/" + key + "/" + value);
    EXPECT_EQ(ErrorText([&] { file.WriteString(section, key, value); }),
              "Unable to write to " + path);
  }
  // None of the five refused writes reached the file.
  EXPECT_EQ(ReadText(path), "[S]\nk=1\n");
}

// A file size limit makes every write past it fail with EFBIG, for root as for anyone, just
// as a full disk would.
class FileSizeLimit {
 public:
  // Saves the current limit and the SIGXFSZ handler, then ignores SIGXFSZ so that a write past the
  // limit returns EFBIG instead of ending the process. Only the soft limit is lowered, so the
  // destructor can raise it back.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &m_saved);
    m_old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_saved;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Raises the limit before putting back the old handler, so no write can cross the low limit
  // while that handler is in place.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &m_saved);
    std::signal(SIGXFSZ, m_old_handler);
  }

 private:
  // The limits in force before the constructor ran, restored by the destructor.
  rlimit m_saved{};
  // The SIGXFSZ handler that SIG_IGN replaced.
  void (*m_old_handler)(int) = nullptr;
};

TEST(IniFileTest, FailedWriteLeavesTheOldFileWhole) {
  test::TempDir dir;
  const std::string path = dir.File("a.ini");
  const std::string old_text = "[Settings]\nHost=abc\n[Klein]\nFoto_breedte=320\n";
  WriteText(path, old_text);
  TIniFile file(path);
  std::string error;
  {
    // The old file is already 45 bytes, so any rewrite of it passes the 16-byte limit and fails.
    FileSizeLimit limit(16);
    error = ErrorText([&] { file.WriteString("Settings", "Password", "secret"); });
  }
  EXPECT_EQ(error, "Unable to write to " + path);
  EXPECT_EQ(ReadText(path), old_text);
  // Only a.ini is left in the folder, so whatever temporary file the failed write used was
  // removed.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);  // no temp

  // The parent folder does not exist; the write fails with the same message and does not create
  // the folder.
  TIniFile nowhere(dir.File("missing/a.ini"));
  EXPECT_EQ(ErrorText([&] { nowhere.WriteString("S", "k", "v"); }),
            "Unable to write to " + dir.File("missing/a.ini"));
}

// Changes put in at once: in their order, as single writes would leave the file; a change
// that cannot stand in the file, or a write that fails, leaves the file as it was.
TEST(IniFileTest, ChangesGoInTogetherOrNotAtAll) {
  test::TempDir dir;
  const std::string path = dir.File("a.ini");
  const std::string old_text = "[Settings]\nHost=abc\n[Klein]\nFoto_breedte=320\n";
  WriteText(path, old_text);
  TIniFile file(path);

  // The third change holds a line feed, so the whole batch is refused before any change reaches
  // the file, including the two valid changes ahead of it.
  TIniChanges refused;
  refused.WriteString("Settings", "Host", "nieuw");
  refused.EraseSection("Klein");
  refused.WriteString("Settings", "EmailBody", "twee\nregels");
  EXPECT_EQ(ErrorText([&] { file.Apply(refused); }), "Unable to write to " + path);
  EXPECT_EQ(ReadText(path), old_text);

  TIniChanges changes;
  changes.WriteString("Settings", "Host", "nieuw");
  changes.EraseSection("Klein");
  changes.WriteInteger("Groot", "Foto_breedte", 1024);
  changes.WriteBool("Settings", "Addlogo", true);
  // This is the same key as the WriteInteger above, with the section named in another case, so the
  // file ends with 800.
  changes.WriteString("groot", "Foto_breedte", "800");  // the later change of a key counts
  {
    FileSizeLimit limit(16);
    // These changes are valid, but the rewrite passes the 16-byte limit, so the old file stays
    // whole.
    EXPECT_EQ(ErrorText([&] { file.Apply(changes); }), "Unable to write to " + path);
  }
  EXPECT_EQ(ReadText(path), old_text);

  file.Apply(changes);
  // Klein is gone, Addlogo follows Host in [Settings], and the new [Groot] is appended at the end
  // with its key holding the later value.
  EXPECT_EQ(ReadText(path), "[Settings]\nHost=nieuw\nAddlogo=1\n[Groot]\nFoto_breedte=800\n");
}

}  // namespace
}  // namespace fotoloom
