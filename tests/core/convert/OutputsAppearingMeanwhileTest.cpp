/*
 * Checks that a conversion run never replaces a file that shows up under an output's name after
 * the run has checked for it, unless the user has already allowed overwriting. The fixture writes
 * small identical JPEG sources and builds run settings. CountingView records what a run reports
 * and gives the same overwrite answer every time. The first test plants a file from inside a
 * wrapped engine just before ConvertWithEngine, the second uses a symlink that leads nowhere, and
 * the third runs two conversions into one folder from two threads at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/convert/ConversionRun.h"
#include "core/imaging/Bitmap32.h"
#include "core/imaging/codecs/ImageInfo.h"
#include "core/imaging/codecs/JpegWriter.h"
#include "support/TempDir.h"
#include "support/TestPhotoFormats.h"

namespace fotoloom {
namespace {

namespace fs = std::filesystem;

// Counts what a run reports; answers every overwrite question with `answer`.
class CountingView : public IRunView {
 public:
  explicit CountingView(TOverwriteAnswer answer = TOverwriteAnswer::No) : m_answer(answer) {}
  std::vector<std::string> written;
  int skipped = 0;
  int failed = 0;
  int asked = 0;

  void ShowError(const std::string&) override { ++failed; }
  void RunStarted(int) override {}
  void StatusLine(const std::string&) override {}
  void PhotoReported(const TPhotoReport& report) override {
    if (report.outcome == TPhotoOutcome::SkippedExisting) ++skipped;
    // A ShowError call also adds to failed, so the tests' check that failed is zero covers both
    // error paths.
    if (report.outcome == TPhotoOutcome::Failed) ++failed;
  }
  void StepProgress() override {}
  TOverwriteAnswer AskOverwrite(const std::string&) override {
    ++asked;
    return m_answer;
  }
  void ResultAdded(const TListEntry& entry) override { written.push_back(entry.File()); }

 private:
  TOverwriteAnswer m_answer;
};

class OutputsAppearingMeanwhileTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  TRunGate gate;

  // Each call rewrites p0.jpg, p1.jpg and so on in the same folder with the same 40 by 30 JPEG, so
  // calling it again inside a loop is harmless.
  std::vector<TListEntry> Photos(int count) {
    fs::create_directories(dir.File("in"));
    TBitmap32 picture(40, 30);
    picture.Fill(MakePixel(90, 160, 30));
    const std::vector<uint8_t> jpeg = EncodeJpeg(picture, 90);
    std::vector<TListEntry> photos;
    for (int i = 0; i < count; ++i) {
      TListEntry entry;
      entry.folder = dir.File("in") + "/";
      entry.caption = "p" + std::to_string(i) + ".jpg";
      test::WriteFileBytes(entry.folder + entry.caption, jpeg);
      photos.push_back(entry);
    }
    return photos;
  }
  TRunSettings Settings(TNamingMode naming) {
    TRunSettings settings;
    settings.width_text = "20";
    settings.height_text = "0";
    settings.folder_field = dir.File("out");
    settings.naming = naming;
    return settings;
  }
};

// These bytes are not a JPEG, so a file that still holds them was not replaced.
const std::vector<uint8_t> kOtherFile = {'o', 't', 'h', 'e', 'r'};

// Another writer puts a file under the output's name after the run looked and before the
// engine puts the photo in place.
TEST_F(OutputsAppearingMeanwhileTest, AFileAppearingAfterTheCheckIsNeverReplacedWithoutAYes) {
  struct Case {
    TNamingMode naming;
    bool existing_answered_yes;  // an earlier output existed and the user allowed overwriting
    const char* expected;        // "skipped", "next name" or "replaced"
  };
  for (const Case& c :
       {Case{TNamingMode::Same, false, "skipped"}, Case{TNamingMode::Unique, false, "next name"},
        Case{TNamingMode::Same, true, "replaced"}}) {
    SCOPED_TRACE(c.expected);
    fs::remove_all(dir.File("out"));
    fs::create_directories(dir.File("out"));
    const std::vector<TListEntry> photos = Photos(2);
    // Only in this case does the run find an output before it converts, and it gets the view's
    // Yes. In the other cases nothing exists when the run checks, so nothing is asked before the
    // file is planted.
    if (c.existing_answered_yes) test::WriteFileBytes(dir.File("out/p0.jpg"), kOtherFile);
    std::string intruded;
    auto engine = [&](const TConvertJob& job) {
      // The empty check limits the planting to p1's first job. A later job under another name
      // would then not be blocked by the test itself.
      if (job.source.ends_with("p1.jpg") && intruded.empty()) {
        intruded = job.dest;
        test::WriteFileBytes(job.dest, kOtherFile);
      }
      ConvertWithEngine(job);
    };
    CountingView view(TOverwriteAnswer::Yes);
    TConversionRun(view, gate, engine).Run(photos, Settings(c.naming));
    ASSERT_FALSE(intruded.empty());
    const std::string expected = c.expected;
    EXPECT_EQ(view.failed, 0);
    if (expected == "replaced") {
      EXPECT_EQ(view.written.size(), 2u);
      EXPECT_EQ(GetImageFileInfo(intruded).ImageType, itJPEG);
      continue;
    }
    EXPECT_EQ(test::ReadFileBytes(intruded), kOtherFile);
    if (expected == "skipped") {
      EXPECT_EQ(view.written.size(), 1u);
      EXPECT_EQ(view.skipped, 1);
    } else {
      ASSERT_EQ(view.written.size(), 2u);
      const std::string moved = view.written[1];
      // For example, an intruded path ending in out/p1.jpg loses its four characters ".jpg" and
      // gains "-2.jpg", giving out/p1-2.jpg.
      EXPECT_EQ(moved, intruded.substr(0, intruded.size() - 4) + "-2.jpg");
      EXPECT_EQ(GetImageFileInfo(moved).ImageType, itJPEG);
    }
  }
}

// A link that leads nowhere is asked about as an existing output: No keeps it.
TEST_F(OutputsAppearingMeanwhileTest, ALinkLeadingNowhereIsAnExistingOutput) {
  const std::vector<TListEntry> photos = Photos(1);
  fs::create_directories(dir.File("out"));
  // Nothing ever creates "nergens", so the link dangles and fs::exists on it is false; the run
  // must still count it as an existing output.
  fs::create_symlink(dir.File("nergens"), dir.File("out/p0.jpg"));
  CountingView view(TOverwriteAnswer::No);
  TConversionRun(view, gate).Run(photos, Settings(TNamingMode::Same));
  EXPECT_EQ(view.asked, 1);
  EXPECT_EQ(view.skipped, 1);
  // The run answered No, so the link itself is left in place rather than followed or replaced.
  EXPECT_TRUE(fs::is_symlink(dir.File("out/p0.jpg")));
}

// Two runs with unique names into one folder at the same moment choose the same names: each
// copy that a run reports written is there, no run replaced the other's, and every photo is
// either written or skipped.
TEST_F(OutputsAppearingMeanwhileTest, TwoRunsRacingWithUniqueNamesLoseNoCopy) {
  constexpr int kPhotos = 24;
  const std::vector<TListEntry> photos = Photos(kPhotos);
  fs::create_directories(dir.File("out"));
  // Repeating the race over three clean rounds gives more chances for the two runs to pick the
  // same name at the same moment.
  for (int round = 0; round < 3; ++round) {
    fs::remove_all(dir.File("out"));
    CountingView first, second;
    TRunGate first_gate, second_gate;
    // Each thread adds one and then spins until both have, so both runs start at nearly the same
    // moment.
    std::atomic<int> ready = 0;
    auto run = [&](CountingView& view, TRunGate& run_gate) {
      TRunSettings settings = Settings(TNamingMode::Unique);
      settings.jobs = 2;
      ++ready;
      while (ready < 2) std::this_thread::yield();
      TConversionRun(view, run_gate).Run(photos, settings);
    };
    std::thread a(run, std::ref(first), std::ref(first_gate));
    std::thread b(run, std::ref(second), std::ref(second_gate));
    a.join();
    b.join();
    for (const CountingView* view : {&first, &second}) {
      EXPECT_EQ(view->failed, 0);
      EXPECT_EQ(static_cast<int>(view->written.size()) + view->skipped, kPhotos);
    }
    std::vector<std::string> all = first.written;
    all.insert(all.end(), second.written.begin(), second.written.end());
    std::sort(all.begin(), all.end());
    // A path reported by both runs means one run's copy took the other's place.
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "a copy was replaced";
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(dir.File("out"))) {
      ++files;
      EXPECT_EQ(GetImageFileInfo(entry.path().string()).ImageType, itJPEG) << entry.path();
    }
    // Every file in the folder was reported by exactly one run, and no file is there that neither
    // run reported.
    EXPECT_EQ(files, all.size());
  }
}

}  // namespace
}  // namespace fotoloom
