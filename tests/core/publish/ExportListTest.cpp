/*
 * Tests how a photo list becomes export lines. Each entry gives one line, made from a script in
 * which the placeholder "<bestandsnaam>" is replaced by the entry's name. The default script of
 * every export kind comes from kExportKinds, and FillExportScript does the replacing for one name.
 */
#include "core/publish/ExportList.h"

#include <gtest/gtest.h>

#include <array>

namespace fotoloom {
namespace {

// The first entry is checked and the second is not, so the tests show that checked state never
// filters lines.
std::vector<TListEntry> TwoPhotos() {
  TListEntry first{"zee.jpg", "10.0 kB", "/foto's/vakantie/", "zee.jpg", true};
  TListEntry second{"strand.jpg", "12.0 kB", "/foto's/vakantie/", "strand.jpg", false};
  return {first, second};
}

// Uses the enum's value as an index into kExportKinds, so the enum and the table must list kinds
// in the same order.
const char* Script(TExportKind kind) {
  return kExportKinds[static_cast<size_t>(kind)].script;
}

// The Html line holds "/fotos/" from the kind's own script, not the entry's folder. Only
// PhotosWithFolder puts the entry's folder in front of the name.
TEST(ExportList, EveryKindGivesOneLinePerEntryInListOrderCheckedOrNot) {
  struct Case {
    TExportKind kind;
    std::array<const char*, 2> lines;
  };
  constexpr std::array<Case, 4> cases{{
      {TExportKind::Photos, {"zee.jpg", "strand.jpg"}},
      {TExportKind::PhotosWithFolder, {"/foto's/vakantie/zee.jpg", "/foto's/vakantie/strand.jpg"}},
      {TExportKind::Html,
       {"<img src=\"/fotos/zee.jpg\" border=\"0\" alt=\"Mijn foto\" title=\"Mijn foto\">",
        "<img src=\"/fotos/strand.jpg\" border=\"0\" alt=\"Mijn foto\" title=\"Mijn foto\">"}},
      {TExportKind::Xml, {"<img>zee.jpg</img>", "<img>strand.jpg</img>"}},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(kExportKinds[static_cast<size_t>(c.kind)].caption);
    EXPECT_EQ(BuildExportLines(TwoPhotos(), c.kind, Script(c.kind)),
              (std::vector<std::string>{c.lines[0], c.lines[1]}));
  }
}

TEST(ExportList, FolderWithoutTrailingSeparatorGetsOne) {
  // The folder "/fotos" lacks a separator, and one is inserted before the name.
  TListEntry entry{"zee.jpg", "", "/fotos", "zee.jpg", false};
  EXPECT_EQ(BuildExportLines({entry}, TExportKind::PhotosWithFolder, "<bestandsnaam>"),
            std::vector<std::string>{"/fotos/zee.jpg"});
}

TEST(ExportList, EmptyListGivesNoLines) {
  EXPECT_TRUE(BuildExportLines({}, TExportKind::Xml, Script(TExportKind::Xml)).empty());
}

// A script without the placeholder is copied unchanged once per entry.
TEST(ExportList, ScriptWithoutPlaceholderGivesTheSameLineForEveryPhoto) {
  EXPECT_EQ(BuildExportLines(TwoPhotos(), TExportKind::Photos, "<br>"),
            (std::vector<std::string>{"<br>", "<br>"}));
}

// Every occurrence is replaced, whatever its letter case. An unclosed "<bestandsnaam" stays as
// text, and an empty script gives an empty line.
TEST(ExportList, PlaceholderIsFoundInAnyLetterCaseEveryTime) {
  struct Case {
    const char* script;
    const char* line;
  };
  constexpr std::array<Case, 5> cases{{
      {"<a href=\"<bestandsnaam>\"><BESTANDSNAAM></a>", "<a href=\"zee.jpg\">zee.jpg</a>"},
      {"<BestandsNaam><bestandsnaam>", "zee.jpgzee.jpg"},
      {"Foto: <Bestandsnaam> (KLIK)", "Foto: zee.jpg (KLIK)"},
      {"<bestandsnaam", "<bestandsnaam"},  // not closed: no placeholder
      {"", ""},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(FillExportScript(c.script, "zee.jpg"), c.line);
  }
}

// Replacement happens in one pass over the script, so placeholder text inside the inserted name is
// kept as is.
TEST(ExportList, NameThatLooksLikeThePlaceholderIsNotReplacedAgain) {
  EXPECT_EQ(FillExportScript("[<bestandsnaam>]", "<BESTANDSNAAM>.jpg"), "[<BESTANDSNAAM>.jpg]");
}

}  // namespace
}  // namespace fotoloom
