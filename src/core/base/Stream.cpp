/*
 * Implements the shared TStream helpers and two streams. TMemoryStream reads and writes a growable
 * vector. TFileStream fills a 64 KiB buffer for small reads and reads large ones straight into the
 * caller's memory. m_file_pos follows the kernel's file offset, and the reader's position is that
 * offset less the buffered bytes not yet read. Before a write, any read buffer is dropped and the
 * offset is moved back to the reader's position.
 */
#include "core/base/Stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "core/base/Cancelled.h"
#include "core/base/Error.h"
#include "core/base/SystemError.h"

namespace fotoloom {

void TStream::ThrowIfCancelled() const {
  if (CancelRequested()) throw Cancelled();
}

// Reads until a zero read. For example, count 10 with 4 bytes left returns 4 and zeroes bytes 4 to
// 9.
size_t TStream::ReadZeroFilled(void* buffer, size_t count) {
  size_t total = 0;
  auto* bytes = static_cast<uint8_t*>(buffer);
  while (total < count) {
    const size_t got = Read(bytes + total, count - total);
    if (got == 0) break;
    total += got;
  }
  std::memset(bytes + total, 0, count - total);
  return total;
}

std::vector<uint8_t> ReadToEnd(TStream& stream) {
  return ReadToEnd(stream, SIZE_MAX);
}

std::vector<uint8_t> ReadToEnd(TStream& stream, size_t limit) {
  std::vector<uint8_t> bytes;
  constexpr size_t kChunk = 1 << 20;
  for (;;) {
    const size_t old_size = bytes.size();
    // One byte past the limit tells a file of exactly `limit` bytes from a larger one.
    const size_t room = limit - std::min(limit, old_size);
    // With a 3 MiB limit, three 1 MiB chunks leave room 0, so one more byte is asked for. Getting
    // it makes the size limit+1 and throws; getting none ends the loop.
    const size_t chunk = room >= kChunk ? kChunk : room + 1;
    bytes.resize(old_size + chunk);
    const size_t read = stream.Read(bytes.data() + old_size, chunk);
    bytes.resize(old_size + read);
    if (bytes.size() > limit) {
      throw Error("Het bestand is te groot om in te lezen (meer dan " +
                  std::to_string(limit >> 20) + " MB)");
    }
    if (read < chunk) break;
  }
  return bytes;
}

int64_t BytesToEnd(TStream& stream) {
  const int64_t start = stream.Position();
  std::vector<uint8_t> chunk(64 * 1024);
  int64_t count = 0;
  // The increment also adds the last, short read. The loop stops at the first read shorter than 64
  // KiB.
  for (size_t read = chunk.size(); read == chunk.size(); count += static_cast<int64_t>(read)) {
    read = stream.Read(chunk.data(), chunk.size());
  }
  stream.Seek(start);
  return count;
}

size_t TMemoryStream::Read(void* buffer, size_t count) {
  // Seek may put the position past the end; reading there gives nothing.
  if (m_position >= m_bytes.size()) return 0;
  const size_t n = std::min(count, m_bytes.size() - m_position);
  std::memcpy(buffer, m_bytes.data() + m_position, n);
  m_position += n;
  return n;
}

void TMemoryStream::Write(const void* buffer, size_t count) {
  // Writing past the end grows the vector, and the gap is zero-filled. With 4 bytes, Seek(10) then
  // writing 2 gives 12 bytes, with bytes 4 to 9 zero.
  if (m_position + count > m_bytes.size()) m_bytes.resize(m_position + count);
  std::memcpy(m_bytes.data() + m_position, buffer, count);
  m_position += count;
}

void TMemoryStream::Seek(int64_t position) {
  // A negative position clamps to 0.
  m_position = static_cast<size_t>(std::max<int64_t>(0, position));
}

TFileStream TFileStream::OpenRead(const std::string& path) {
  // Without blocking: opening a named pipe would wait for a writer for ever. Only a regular
  // file is read, on which the flag changes nothing.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw CannotOpenFileError(path, errno);
  // Made before fstat, so a throw below still closes the descriptor through the destructor.
  TFileStream file(fd, path);
  struct stat info {};
  if (::fstat(fd, &info) != 0) throw CannotOpenFileError(path, errno);
  if (!S_ISREG(info.st_mode)) throw NotARegularFileError(path);
  return file;
}

TFileStream::TFileStream(TFileStream&& other) noexcept
    : m_fd(other.m_fd),
      m_path(std::move(other.m_path)),
      m_buffer(std::move(other.m_buffer)),
      m_buffer_pos(other.m_buffer_pos),
      m_file_pos(other.m_file_pos) {
  other.m_fd = -1;
}

TFileStream::~TFileStream() {
  if (m_fd >= 0) ::close(m_fd);
}

void TFileStream::Close() {
  const int fd = m_fd;
  // Cleared first, so neither the destructor nor a second Close closes the descriptor again, even
  // when this throws.
  m_fd = -1;
  if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) {
    throw Error("Cannot write file \"" + m_path + "\". " + SystemErrorText(errno));
  }
}

size_t TFileStream::Read(void* buffer, size_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  size_t total = 0;
  while (total < count) {
    if (m_buffer_pos < m_buffer.size()) {
      const size_t n = std::min(count - total, m_buffer.size() - m_buffer_pos);
      std::memcpy(out + total, m_buffer.data() + m_buffer_pos, n);
      m_buffer_pos += n;
      total += n;
      continue;
    }
    // Large reads bypass the buffer.
    constexpr size_t kBufferSize = 64 * 1024;
    // With an empty buffer, a read of 100000 bytes goes straight to the caller. A read of 100
    // fills the buffer and copies from it.
    const bool direct = count - total >= kBufferSize;
    if (!direct) m_buffer.resize(kBufferSize);
    uint8_t* target = direct ? out + total : m_buffer.data();
    const size_t want = direct ? count - total : kBufferSize;
    ssize_t got;
    do {
      got = ::read(m_fd, target, want);
    } while (got < 0 && errno == EINTR);
    if (got < 0) throw Error("Cannot read file \"" + m_path + "\". " + SystemErrorText(errno));
    m_file_pos += got;
    if (direct) {
      m_buffer.clear();
      m_buffer_pos = 0;
      total += static_cast<size_t>(got);
      // A zero read is the end of the file; the bytes gathered so far are returned.
      if (got == 0) break;
    } else {
      m_buffer.resize(static_cast<size_t>(got));
      m_buffer_pos = 0;
      if (got == 0) break;
    }
  }
  return total;
}

void TFileStream::Write(const void* buffer, size_t count) {
  if (!m_buffer.empty()) {
    // Leave read mode: put the file offset back where the reader stands.
    const int64_t position = Position();
    if (::lseek(m_fd, position, SEEK_SET) < 0) {
      throw Error("Cannot write file \"" + m_path + "\". " + SystemErrorText(errno));
    }
    m_buffer.clear();
    m_buffer_pos = 0;
    m_file_pos = position;
  }
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  while (count > 0) {
    const ssize_t written = ::write(m_fd, bytes, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      throw Error("Cannot write file \"" + m_path + "\". " + SystemErrorText(errno));
    }
    bytes += written;
    count -= static_cast<size_t>(written);
    m_file_pos += written;
  }
}

void TFileStream::Seek(int64_t position) {
  // Stay inside the read buffer when possible.
  const int64_t buffer_start = m_file_pos - static_cast<int64_t>(m_buffer.size());
  if (position >= buffer_start && position <= m_file_pos) {
    // If the buffer holds bytes 65536 to 131071, Seek(70000) sets m_buffer_pos to 4464 with no
    // system call.
    m_buffer_pos = static_cast<size_t>(position - buffer_start);
    return;
  }
  if (::lseek(m_fd, position, SEEK_SET) < 0) {
    throw Error("Cannot read file \"" + m_path + "\". " + SystemErrorText(errno));
  }
  m_buffer.clear();
  m_buffer_pos = 0;
  m_file_pos = position;
}

int64_t TFileStream::Position() const {
  // The unread buffered bytes lie ahead of the reader, so they are taken off the kernel offset.
  return m_file_pos - static_cast<int64_t>(m_buffer.size() - m_buffer_pos);
}

}  // namespace fotoloom
