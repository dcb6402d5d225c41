#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <thread>

#include "core/base/TempName.h"
#include "core/imaging/codecs/JpegWriter.h"
#include "support/TempDir.h"
#include "support/TestJpeg.h"

extern char** environ;

namespace fotoloom {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Starts the real fotoloom-convert with its output and messages into files.
pid_t StartConvert(std::vector<std::string> args, const std::string& out, const std::string& err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT, 0600);
  args.insert(args.begin(), FOTOLOOM_CONVERT_PROGRAM);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? child : -1;
}

// True while the process has the file open.
bool HasOpen(pid_t pid, const std::string& path) {
  const fs::path file = fs::canonical(path);
  std::error_code error;
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    if (fs::read_symlink(fd.path(), error) == file) return true;
  }
  return false;
}

size_t CountFiles(const std::string& folder) {
  if (!fs::exists(folder)) return 0;
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
  return count;
}

// Photos big enough that each takes a noticeable part of a second to convert.
void WritePhotos(const std::string& folder, int count) {
  fs::create_directory(folder);
  TBitmap32 picture(1600, 1200);
  for (int y = 0; y < 1200; ++y)
    for (int x = 0; x < 1600; ++x)
      picture.At(x, y) = MakePixel(uint8_t(x), uint8_t(y), uint8_t(x ^ y));
  const std::vector<uint8_t> jpeg = EncodeJpeg(picture, 95);
  for (int i = 0; i < count; ++i) {
    test::WriteFileBytes(folder + "/p" + std::to_string(100 + i) + ".jpg", jpeg);
  }
}

// Sends SIGTERM and expects the converter to end as a stop: status 1 and its message.
void StopWithSigterm(pid_t child, const std::string& err) {
  ::kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(ReadText(err).find("stoppen; de foto's die worden omgezet, worden afgebroken"),
            std::string::npos)
      << ReadText(err);
}

// SIGTERM, as a desktop session or a service manager sends it, stops fotoloom-convert like
// Ctrl+C: with its summary, and only whole outputs.
TEST(ConvertSignalsTest, SigtermStopsTheRunLeavingOnlyWholeOutputs) {
  test::TempDir dir;
  constexpr int kPhotos = 60;
  WritePhotos(dir.File("in"), kPhotos);
  const std::string out = dir.File("out");
  const std::string err = dir.File("err.txt");
  const pid_t child =
      StartConvert({"-j1", "--width", "1600", "--target", out, dir.File("in")}, "/dev/null", err);
  ASSERT_GT(child, 0);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (CountFiles(out) == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_GT(CountFiles(out), 0u);
  ASSERT_NO_FATAL_FAILURE(StopWithSigterm(child, err));
  EXPECT_LT(CountFiles(out), static_cast<size_t>(kPhotos));
  for (const auto& entry : fs::directory_iterator(out)) {
    EXPECT_TRUE(test::DecodesWhole(test::ReadFileBytes(entry.path().string()))) << entry.path();
  }
}

// The stop reaches into the photo being decoded: a 13 KB JPEG that keeps the decoder busy
// for seconds is ended while the program has it open. That is a stop, not a failure: the
// photo is not reached, and nothing of it is written.
TEST(ConvertSignalsTest, SigtermEndsThePhotoBeingDecoded) {
  test::TempDir dir;
  const std::string slow = dir.File("traag.jpg");
  test::WriteFileBytes(slow, test::MakeSlowJpeg(8000));
  const std::string target = dir.File("out");
  const std::string out = dir.File("out.txt");
  const std::string err = dir.File("err.txt");
  const pid_t child = StartConvert({"-j1", "--width", "800", "--target", target, slow}, out, err);
  ASSERT_GT(child, 0);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!HasOpen(child, slow) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(HasOpen(child, slow)) << "the photo was never being converted";
  ASSERT_NO_FATAL_FAILURE(StopWithSigterm(child, err));
  EXPECT_EQ(ReadText(out),
            "Converteren is geannuleerd!\n"
            "0 van 1 foto's geschreven (0 mislukt, 0 overgeslagen, 1 niet bereikt)\n");
  EXPECT_EQ(CountFiles(target), 0u);
}

// A kill that cannot be caught, at a random moment of a batch with two workers that
// overwrites the outputs of the rounds before: every output is a whole JPEG or absent. The
// moments come from a seed that is printed, and taken from FOTOLOOM_TEST_SEED when it is set,
// to repeat a failing series.
TEST(ConvertSignalsTest, AKillAtARandomMomentOfABatchLeavesOnlyWholeOutputs) {
  test::TempDir dir;
  WritePhotos(dir.File("in"), 12);
  const std::string out = dir.File("out");
  const char* given = std::getenv("FOTOLOOM_TEST_SEED");
  const unsigned seed =
      given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : std::random_device{}();
  std::cout << "seed " << seed << "\n";
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> moment_ms(0, 600);
  for (int round = 0; round < 12; ++round) {
    const int moment = moment_ms(random);
    SCOPED_TRACE("round " + std::to_string(round) + ", killed after " + std::to_string(moment) +
                 " ms");
    const pid_t child = StartConvert(
        {"-j2", "--width", "1200", "--overwrite", "all", "--target", out, dir.File("in")},
        "/dev/null", dir.File("err.txt"));
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(moment));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (!fs::exists(out)) continue;
    for (const auto& entry : fs::directory_iterator(out)) {
      EXPECT_TRUE(test::DecodesWhole(test::ReadFileBytes(entry.path().string()))) << entry.path();
    }
  }
  // The next run over what the kills left behind writes every photo, and removes the hidden
  // files that a kill between naming a whole output and renaming it leaves. Such a kill is
  // rare at random moments, so one is added as it would be left.
  fs::create_directories(out);
  test::WriteFileBytes(TempNameBeside(out + "/p100.jpg", 3),
                       test::ReadFileBytes(dir.File("in/p100.jpg")));
  const pid_t last = StartConvert(
      {"-j2", "--width", "1200", "--overwrite", "all", "--target", out, dir.File("in")},
      "/dev/null", dir.File("err.txt"));
  ASSERT_GT(last, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(last, &status, 0), last);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int i = 0; i < 12; ++i) {
    const std::string name = out + "/p" + std::to_string(100 + i) + ".jpg";
    EXPECT_TRUE(test::DecodesWhole(test::ReadFileBytes(name))) << name;
  }
  EXPECT_EQ(CountFiles(out), 12u) << "a hidden temporary file is left";
}

}  // namespace
}  // namespace fotoloom
