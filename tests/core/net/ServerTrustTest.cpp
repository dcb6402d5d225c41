#include "core/net/ServerTrust.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/ErrorOf.h"
#include "support/TempDir.h"

namespace fotoloom {
namespace {

// The trust file holds a line a server: one of more than a megabyte (here one line without an
// end) is refused before it is held in memory; a pin in a file of the right size is found.
TEST(ServerTrustTest, AnOversizedTrustFileIsRefused) {
  test::TempDir dir;
  const std::string path = dir.File("trusted-certificates");
  std::vector<uint8_t> line{'m', 'a', 'i', 'l', ' ', 's', 'h', 'a'};
  test::WriteFileBytes(path, line);
  EXPECT_EQ(TrustedCertificatePin(dir.Path(), "mail"), "sha");
  line.resize((size_t{1} << 20) + 1, 'a');
  test::WriteFileBytes(path, line);
  EXPECT_EQ(test::ErrorOf([&] { TrustedCertificatePin(dir.Path(), "mail"); }),
            "Het bestand met vertrouwde servers is te groot om in te lezen (" + path + ")");
}

}  // namespace
}  // namespace fotoloom
