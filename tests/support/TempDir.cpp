/*
 * Gives each test a fresh, uniquely named folder under the system temp path and removes it with
 * its contents on destruction. Small file helpers read, write and list files and throw when they
 * cannot.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fotoloom::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "fotoloom-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, which is why the pattern is a mutable string.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  m_path = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Owner rights are restored on the top folder first, so a test that removed them does not block
  // removal. Errors are ignored because the destructor must not throw.
  std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(m_path, ignored);
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::set<std::string> FileNames(const std::string& folder) {
  std::set<std::string> names;
  // Throws std::filesystem::filesystem_error if the folder is missing. The set returns names
  // sorted.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

std::string FixturePath(const std::string& name) {
  return std::string(FOTOLOOM_FIXTURES_DIR) + "/" + name;
}

}  // namespace fotoloom::test
