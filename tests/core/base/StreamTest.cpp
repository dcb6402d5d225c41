/*
 * Tests the stream classes: memory and file streams that read, seek and zero-fill alike, the
 * message when a file cannot be opened, a cancellable wrapper, and ReadToEnd's size limit. The
 * cancellable stream reads through a wrapped memory stream until a shared atomic flag, flipped by
 * the test between reads, is set. After that it throws Cancelled, which is not an Error.
 */
#include "core/base/Stream.h"

#include <gtest/gtest.h>

#include "core/base/CancellableStream.h"
#include "core/base/Cancelled.h"
#include "core/base/Error.h"
#include "support/TempDir.h"

namespace fotoloom {
namespace {

TEST(StreamTest, MemoryAndFileStreamsReadSeekAndZeroFillAlike) {
  test::TempDir dir;
  std::vector<uint8_t> bytes(200000);
  // Each byte is i * 7 truncated to eight bits, so bytes[2] is 14, which the first read checks.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  test::WriteFileBytes(dir.File("data"), bytes);

  TMemoryStream memory(bytes);
  TFileStream file = TFileStream::OpenRead(dir.File("data"));
  for (TStream* stream : {static_cast<TStream*>(&memory), static_cast<TStream*>(&file)}) {
    uint8_t small[3];
    ASSERT_EQ(stream->Read(small, 3), 3u);
    EXPECT_EQ(small[2], 14);
    EXPECT_EQ(stream->Position(), 3);
    std::vector<uint8_t> big(100000);  // larger than the read buffer
    ASSERT_EQ(stream->Read(big.data(), big.size()), big.size());
    EXPECT_EQ(big[0], bytes[3]);
    // Three bytes then 100000 more leave the position at 100003.
    EXPECT_EQ(stream->Position(), 100003);
    stream->Seek(2);
    ASSERT_EQ(stream->Read(small, 1), 1u);
    EXPECT_EQ(small[0], bytes[2]);
    stream->Seek(199998);
    uint8_t tail[4] = {9, 9, 9, 9};
    // From 199998 only two of the 200000 bytes remain, so two are read and the other two of the
    // four are overwritten with zero.
    EXPECT_EQ(stream->ReadZeroFilled(tail, 4), 2u);
    EXPECT_EQ(tail[1], bytes[199999]);
    EXPECT_EQ(tail[2], 0);
    EXPECT_EQ(tail[3], 0);
  }
}

TEST(StreamTest, OpeningAMissingFileNamesTheFileAndTheReason) {
  try {
    TFileStream::OpenRead("/nonexistent/photo.jpg");
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(),
                 "Cannot open file \"/nonexistent/photo.jpg\". No such file or directory");
  }
}

// The stop is no Error: code that recovers from damaged data must not swallow it.
TEST(StreamTest, ACancellableStreamReadsUntilItsFlagIsSetThenThrowsCancelled) {
  TMemoryStream memory(std::vector<uint8_t>{1, 2, 3, 4});
  std::atomic<bool> stop{false};
  TCancellableStream stream(memory, stop);
  uint8_t byte = 0;
  EXPECT_EQ(stream.Read(&byte, 1), 1u);
  EXPECT_EQ(byte, 1);
  EXPECT_FALSE(stream.CancelRequested());
  EXPECT_NO_THROW(stream.ThrowIfCancelled());
  stop = true;
  EXPECT_TRUE(stream.CancelRequested());
  EXPECT_THROW(stream.Read(&byte, 1), Cancelled);
  EXPECT_THROW(stream.ThrowIfCancelled(), Cancelled);
  // The refused read consumed nothing, so the position stays at 1.
  EXPECT_EQ(stream.Position(), 1);
  // The flag belongs to the wrapper; the wrapped memory stream reports no cancel.
  EXPECT_FALSE(memory.CancelRequested());
}

// A whole-file read stops one byte past its limit: a file of the limit is read, a byte more
// is refused with an error, however large the file is.
TEST(StreamTest, AReadToTheEndRefusesMoreThanItsLimit) {
  // This is 3 MiB, the size the error message calls 3 MB.
  constexpr size_t kLimit = size_t{3} << 20;
  for (const size_t size : {size_t{0}, kLimit - 1, kLimit, kLimit + 1, kLimit * 4}) {
    SCOPED_TRACE(size);
    TMemoryStream stream(std::vector<uint8_t>(size, 7));
    if (size <= kLimit) {
      EXPECT_EQ(ReadToEnd(stream, kLimit).size(), size);
    } else {
      try {
        ReadToEnd(stream, kLimit);
        ADD_FAILURE() << "read";
      } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "Het bestand is te groot om in te lezen (meer dan 3 MB)");
      }
      // Even for a stream four times the limit, reading stops after kLimit + 1 bytes.
      EXPECT_EQ(stream.Position(), static_cast<int64_t>(kLimit + 1));
    }
  }
}

}  // namespace
}  // namespace fotoloom
