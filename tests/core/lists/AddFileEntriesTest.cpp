/*
 * Tests three parts of building a photo list: matching file names against patterns that know only
 * "*" and "?", recognising photo extensions either exactly or anywhere in the last extension, and
 * AddFileEntries, which turns a folder and a pattern into list entries. The fixture fills a
 * temporary folder with equal-sized files, a folder named like a photo, a working link and a
 * broken one. The tests then check which names become entries, in what order, and what one entry
 * holds.
 */
#include "core/lists/AddFileEntries.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "core/lists/NamePattern.h"
#include "core/lists/PhotoExtensions.h"
#include "support/TempDir.h"

namespace fotoloom {
namespace {

// Reduces entries to their captions, so a whole result, order included, compares in one EXPECT_EQ.
std::vector<std::string> Captions(const std::vector<TListEntry>& entries) {
  std::vector<std::string> captions;
  for (const TListEntry& entry : entries) captions.push_back(entry.caption);
  return captions;
}

struct PatternCase {
  const char* name;
  const char* pattern;
  bool matches;
};

// Each row holds a name, a pattern and whether they match. The count 19 must stay equal to the
// rows: more rows do not compile, and fewer leave value-initialised rows whose pointers are null.
constexpr std::array<PatternCase, 19> kPatternCases{{
    {"foto.jpg", "foto.jpg", true},
    {"foto.jpg", "Foto.jpg", false},  // names differ in case on this file system
    {"foto.jpg", "*", true},
    {"foto.jpg", "*.jpg", true},
    {".jpg", "*.jpg", true},  // hidden names match too
    {"foto.jpg", "f?to.*", true},
    {"foto.jpg", "f?o.jpg", false},
    {"fo.jpg", "fo?.jpg", false},  // "?" is exactly one character
    {"été.jpg", "?t?.jpg", true},
    {"a.b.c.jpg", "*.*.jpg", true},
    {"abcabd", "*abd", true},
    {"abcabd", "*ab", false},
    {"abc", "a**c", true},
    {"", "*", true},
    {"", "?", false},
    {"foto[1].jpg", "foto[1].jpg", true},  // brackets are plain characters
    {"foto1.jpg", "foto[1].jpg", false},
    // A Latin-1 name: its bytes above 127 after a letter look like a UTF-8 character's tail.
    {"10\xb0.jpg", "*\xb0.jpg", true},
    {"aa\xae\xae\xae\xae\xae\xae\xae\xae"
     "a",
     "*a*\xae*a", true},
}};

// The pattern must cover the whole name. "*ab" fails on "abcabd" because the name does not end
// where the pattern does, while "a**c" shows that two stars act as one.
TEST(NamePatternTest, StarAndQuestionMarkOnly) {
  for (const PatternCase& c : kPatternCases) {
    EXPECT_EQ(MatchesNamePattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
  }
}

// Exact means the text after the last dot is a photo extension in any letter case. Contains also
// accepts that extension inside the last part, as in "a.jpg2" or "a.tar.xjpegx". "a.jpg.txt" and a
// bare "jpg" fail both tests.
TEST(PhotoExtensionsTest, ExactTestAndContainsTest) {
  struct Case {
    const char* name;
    bool exact;
    bool contains;
  };
  for (const Case& c : std::array<Case, 19>{{
           {"a.jpg", true, true},       {"a.JPG", true, true},         {"a.Jpeg", true, true},
           {"a.gif", true, true},       {"a.BMP", true, true},         {"a.jpg2", false, true},
           {"a.PNG", true, true},       {"a.txt", false, false},       {"jpg", false, false},
           {"a.jpg.txt", false, false}, {"a.tar.xjpegx", false, true}, {"a.HEIC", true, true},
           {"a.heif", true, true},      {"a.avif", true, true},        {"a.WebP", true, true},
           {"a.tif", true, true},       {"a.TIFF", true, true},        {"a.tiff2", false, true},
           {"a.heics", false, true},
       }}) {
    EXPECT_EQ(HasPhotoExtension(c.name), c.exact) << c.name;
    EXPECT_EQ(ContainsPhotoExtension(c.name), c.contains) << c.name;
  }
}

class AddFileEntriesTest : public ::testing::Test {
 protected:
  // Each file is 1536 bytes, which is 1.5 kB. The links are relative, so "link.jpg" resolves to
  // b.JPG inside the folder and "broken.jpg" points at nothing.
  void SetUp() override {
    for (const char* name : {"b.JPG", "a.jpeg", "c.Jpg", "d.gif", "e.bmp", "f.png", "g.jpg2",
                             ".hidden.jpg", "noext"}) {
      test::WriteFileBytes(m_dir.File(name), std::vector<uint8_t>(1536));
    }
    std::filesystem::create_directory(m_dir.File("x.jpg"));
    std::filesystem::create_symlink("b.JPG", m_dir.File("link.jpg"));
    std::filesystem::create_symlink("missing.jpg", m_dir.File("broken.jpg"));
  }

  test::TempDir m_dir;
};

// Byte order puts ".hidden.jpg" first and ignores letter case in extensions. g.jpg2, noext, the
// folder x.jpg and the broken link are left out. link.jpg stays because its target is a regular
// file.
TEST_F(AddFileEntriesTest, TakesPhotoFilesOnlyInNameOrder) {
  EXPECT_EQ(Captions(AddFileEntries(m_dir.Path(), "*", ".")),
            (std::vector<std::string>{".hidden.jpg", "a.jpeg", "b.JPG", "c.Jpg", "d.gif", "e.bmp",
                                      "f.png", "link.jpg"}));
  // A trailing slash on the folder changes nothing. "?.*" needs a one-character stem, so
  // .hidden.jpg and link.jpg drop out.
  EXPECT_EQ(Captions(AddFileEntries(m_dir.Path() + "/", "?.*", ".")),
            (std::vector<std::string>{"a.jpeg", "b.JPG", "c.Jpg", "d.gif", "e.bmp", "f.png"}));
}

TEST_F(AddFileEntriesTest, PlainNameFindsThatFileOnly) {
  // The third argument is the decimal separator, so 1536 / 1024 = 1.5 is shown as "1,5 kB" below.
  const std::vector<TListEntry> entries = AddFileEntries(m_dir.Path(), "b.JPG", ",");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].caption, "b.JPG");
  EXPECT_EQ(entries[0].stored_name, "b.JPG");
  // The stored folder ends in "/" even though the path passed in has none.
  EXPECT_EQ(entries[0].folder, m_dir.Path() + "/");
  EXPECT_EQ(entries[0].size_text, "1,5 kB");
  EXPECT_FALSE(entries[0].checked);

  // Another case, a folder, another type, a broken link, a path, or nothing: no entry.
  for (const char* pattern :
       {"B.jpg", "x.jpg", "noext", "g.jpg2", "broken.jpg", "missing.jpg", "../b.JPG", "", "."}) {
    // Each of these gives an empty list rather than an exception.
    EXPECT_TRUE(AddFileEntries(m_dir.Path(), pattern, ".").empty()) << pattern;
  }
}

TEST_F(AddFileEntriesTest, NoDuplicateTestAndNoAccessTest) {
  // Mode 0 removes all access to the file; it is still listed, since listing reads only the
  // folder.
  chmod(m_dir.File("a.jpeg").c_str(), 0);
  std::vector<TListEntry> list = AddFileEntries(m_dir.Path(), "a.jpeg", ".");
  const std::vector<TListEntry> again = AddFileEntries(m_dir.Path(), "a.jpeg", ".");
  // Each call knows nothing of earlier results, so appending two calls keeps both entries.
  list.insert(list.end(), again.begin(), again.end());
  EXPECT_EQ(Captions(list), (std::vector<std::string>{"a.jpeg", "a.jpeg"}));
}

// A folder that does not exist gives an empty list, for a wildcard and for a plain name alike.
TEST(AddFileEntriesMissingFolderTest, YieldsNothing) {
  test::TempDir dir;
  EXPECT_TRUE(AddFileEntries(dir.File("gone"), "*", ".").empty());
  EXPECT_TRUE(AddFileEntries(dir.File("gone"), "a.jpg", ".").empty());
}

}  // namespace
}  // namespace fotoloom
