#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/base/PendingFile.h"
#include "support/TempDir.h"

namespace fotoloom {
namespace {

namespace fs = std::filesystem;

// A name taken after the pending file was started stays as it is, whatever took it; the
// pending file leaves nothing behind.
TEST(PendingFileKeepTest, ANameTakenMeanwhileIsKept) {
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "symbolic link" : "file");
    test::TempDir dir;
    const std::string path = dir.File("foto.jpg");
    TPendingFile pending(path);
    pending.Stream().Write("new", 3);
    if (link) {
      fs::create_symlink(dir.File("nergens"), path);
    } else {
      test::WriteFileBytes(path, {'o', 'l', 'd'});
    }
    EXPECT_THROW(pending.Commit(TExisting::Keep), NameTaken);
    if (link) {
      EXPECT_TRUE(fs::is_symlink(path));
    } else {
      EXPECT_EQ(test::ReadFileBytes(path), (std::vector<uint8_t>{'o', 'l', 'd'}));
    }
    EXPECT_EQ(test::FileNames(dir.Path()), std::set<std::string>{"foto.jpg"});
  }
}

// Processes putting a file under one free name at once: one of them has it, each other one
// hears that the name was taken, and the file is whole.
TEST(PendingFileKeepTest, OfWritersRacingForOneNameExactlyOneWins) {
  constexpr int kWriters = 4;
  for (int round = 0; round < 20; ++round) {
    test::TempDir dir;
    const std::string path = dir.File("foto.jpg");
    std::vector<pid_t> writers;
    for (int i = 0; i < kWriters; ++i) {
      const pid_t writer = ::fork();
      ASSERT_GE(writer, 0);
      if (writer == 0) {
        try {
          TPendingFile pending(path);
          const std::string text = "writer " + std::to_string(i);
          pending.Stream().Write(text.data(), text.size());
          pending.Commit(TExisting::Keep);
          std::_Exit(0);
        } catch (const NameTaken&) {
          std::_Exit(1);
        } catch (const std::exception& error) {
          std::fprintf(stderr, "%s\n", error.what());
          std::_Exit(2);
        }
      }
      writers.push_back(writer);
    }
    int won = 0, taken = 0;
    for (const pid_t writer : writers) {
      int status = 0;
      ASSERT_EQ(::waitpid(writer, &status, 0), writer);
      ASSERT_TRUE(WIFEXITED(status));
      won += WEXITSTATUS(status) == 0;
      taken += WEXITSTATUS(status) == 1;
    }
    EXPECT_EQ(won, 1);
    EXPECT_EQ(taken, kWriters - 1);
    EXPECT_EQ(test::ReadFileBytes(path).size(), std::string("writer 0").size());
    EXPECT_EQ(test::FileNames(dir.Path()), std::set<std::string>{"foto.jpg"});
  }
}

}  // namespace
}  // namespace fotoloom
