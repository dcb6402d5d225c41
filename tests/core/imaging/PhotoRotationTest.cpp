/*
 * Tests that turning a photo file a quarter clockwise rewrites it in place in its own format when
 * that format can be written (JPEG, BMP, GIF), and leaves refused files byte for byte unchanged.
 * It also tests that a GIF with too many colours is refused, and that a turned preview is kept
 * even when writing the JPEG fails. Quarters builds a picture whose four colours show where each
 * corner went. Near allows for JPEG loss, Same demands exact pixels, and ErrorText captures the
 * message of a thrown Error.
 */
#include "core/imaging/PhotoRotation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/base/Error.h"
#include "core/imaging/LoadByExtension.h"
#include "core/imaging/QuarterTurn.h"
#include "core/imaging/codecs/BmpWriter.h"
#include "core/imaging/codecs/GifWriter.h"
#include "core/imaging/codecs/ImageInfo.h"
#include "core/imaging/codecs/JpegWriter.h"
#include "support/TempDir.h"

namespace fotoloom {
namespace {

using test::FixturePath;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// Each pair of these colours differs by 255 in at least one channel, so Near's tolerance of 30 can
// never take one quarter for another.
constexpr TPixel32 kRed = MakePixel(255, 0, 0);
constexpr TPixel32 kGreen = MakePixel(0, 255, 0);
constexpr TPixel32 kBlue = MakePixel(0, 0, 255);
constexpr TPixel32 kWhite = MakePixel(255, 255, 255);

// Quarters red, green (top) and blue, white (bottom): every turn puts them elsewhere.
TBitmap32 Quarters(int width, int height) {
  TBitmap32 picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // For an odd width such as 7, width / 2 is 3, so columns 3 to 6 are the right half: the
      // halves are uneven.
      const bool right = x >= width / 2, bottom = y >= height / 2;
      picture.At(x, y) = bottom ? (right ? kWhite : kBlue) : (right ? kGreen : kRed);
    }
  }
  return picture;
}

// JPEG is lossy, so each channel may be off by up to 29; the sampled points lie well inside a
// quarter, away from its borders.
bool Near(TPixel32 pixel, TPixel32 expected) {
  return std::abs(PixelRed(pixel) - PixelRed(expected)) < 30 &&
         std::abs(PixelGreen(pixel) - PixelGreen(expected)) < 30 &&
         std::abs(PixelBlue(pixel) - PixelBlue(expected)) < 30;
}

// Treats the pixels as one run of Width() * Height() values starting at Bits(), and compares them
// exactly.
bool Same(const TBitmap32& a, const TBitmap32& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() &&
         std::equal(a.Bits(), a.Bits() + a.Width() * a.Height(), b.Bits());
}

// Only Error is caught; any other exception still leaves the test. A call that returns normally
// gives "(no error)", which no expected message matches.
std::string ErrorText(const auto& action) {
  try {
    action();
  } catch (const Error& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(PhotoRotationTest, JpegPhotoBecomesATurnedJpeg) {
  TempDir dir;
  const std::string photo = dir.File("photo.jpg");
  WriteFileBytes(photo, EncodeJpeg(Quarters(30, 20), 50));
  // A 30 x 20 picture turned clockwise is 20 x 30. Both the returned bitmap and the header of the
  // rewritten file must show this.
  const TBitmap32 turned = RotatePhotoFile(photo);
  const TImageInfo info = GetImageFileInfo(photo);
  EXPECT_EQ(info.ImageType, itJPEG);
  EXPECT_EQ(info.Width, 20);
  EXPECT_EQ(info.Height, 30);
  EXPECT_EQ(turned.Width(), 20);
  // Red top-left goes to the top-right, green below it, blue to the top-left.
  const TBitmap32 written = LoadPictureByExtension(photo);
  // A clockwise turn of a W x H picture sends (x, y) to (H-1-y, x). The red point (5, 4) becomes
  // (15, 5), green (25, 4) becomes (15, 25), blue (5, 14) becomes (5, 5) and white (25, 14)
  // becomes (5, 25).
  EXPECT_TRUE(Near(written.At(15, 5), kRed));
  EXPECT_TRUE(Near(written.At(15, 25), kGreen));
  EXPECT_TRUE(Near(written.At(5, 5), kBlue));
  EXPECT_TRUE(Near(written.At(5, 25), kWhite));
}

TEST(PhotoRotationTest, BmpAndGifPhotosStayInTheirFormatAndTurnExactly) {
  TempDir dir;
  // BMP and GIF keep pixels exactly, so the result must equal the in-memory turn; the odd 7 x 4
  // size also checks uneven halves.
  const TBitmap32 picture = Quarters(7, 4);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    TImageType type;
  } cases[] = {
      {"photo.bmp", EncodeBmp24(picture), itBMP},
      {"photo.GIF", *EncodeGif(picture), itGIF},
  };
  for (const auto& c : cases) {
    const std::string photo = dir.File(c.name);
    WriteFileBytes(photo, c.bytes);
    RotatePhotoFile(photo);
    EXPECT_EQ(GetImageFileInfo(photo).ImageType, c.type) << c.name;
    EXPECT_TRUE(Same(LoadPictureByExtension(photo), TurnQuarterClockwise(picture))) << c.name;
  }
  // A BMP written by another program is turned the same way.
  WriteFileBytes(dir.File("fixture.bmp"), ReadFileBytes(FixturePath("red-blue-halves.bmp")));
  // The fixture is loaded before the turn and serves as its own reference, so the test needs no
  // knowledge of its pixels.
  const TBitmap32 before = LoadPictureByExtension(dir.File("fixture.bmp"));
  RotatePhotoFile(dir.File("fixture.bmp"));
  EXPECT_TRUE(Same(LoadPictureByExtension(dir.File("fixture.bmp")), TurnQuarterClockwise(before)));
}

TEST(PhotoRotationTest, RefusedPhotosAreLeftUnchanged) {
  TempDir dir;
  WriteFileBytes(dir.File("logo.png"), ReadFileBytes(FixturePath("red-blue-halves.png")));
  WriteFileBytes(dir.File("jpeg.gif"), ReadFileBytes(FixturePath("jpeg-named-as-gif.gif")));
  // BMP bytes under a .tif name are refused as TIFF: the name decides, not the content.
  WriteFileBytes(dir.File("photo.tif"), ReadFileBytes(FixturePath("red-blue-halves.bmp")));
  // Formats that are read but not written are refused by name, whatever they hold.
  for (const char* name : {"phone.HEIC", "photo.heif", "photo.avif", "photo.webp", "scan.tiff"})
    WriteFileBytes(dir.File(name), ReadFileBytes(FixturePath("red-blue-halves.bmp")));
  const struct {
    const char* name;
    std::string error_start;
  } cases[] = {
      {"logo.png", "Een PNG-bestand kan niet gedraaid worden."},
      {"jpeg.gif", "GIF error"},  // JPEG data under a GIF name fails in its decoder
      {"photo.tif", "Een TIFF-bestand kan niet gedraaid worden."},
      {"scan.tiff", "Een TIFF-bestand kan niet gedraaid worden."},
      {"phone.HEIC", "Een HEIC-bestand kan niet gedraaid worden."},
      {"photo.heif", "Een HEIF-bestand kan niet gedraaid worden."},
      {"photo.avif", "Een AVIF-bestand kan niet gedraaid worden."},
      {"photo.webp", "Een WebP-bestand kan niet gedraaid worden."},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> before = ReadFileBytes(dir.File(c.name));
    const std::string error = ErrorText([&] { RotatePhotoFile(dir.File(c.name)); });
    // rfind with position 0 is a starts-with check, because a decoder's message may carry more
    // text after its prefix.
    EXPECT_EQ(error.rfind(c.error_start, 0), 0u) << error;
    EXPECT_EQ(ReadFileBytes(dir.File(c.name)), before) << c.name;
  }
  // Three files plus five gives 8; a refused turn must not leave any extra file in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 8);
}

TEST(PhotoRotationTest, GifWithMoreThan256ColoursIsRefused) {
  // A GIF image smaller than its screen shows white around it: 256 colours plus white.
  TempDir dir;
  const std::string photo = dir.File("photo.gif");
  WriteFileBytes(photo, ReadFileBytes(FixturePath("red-blue-halves.gif")));
  // 256 distinct reds (i, 0, 0), with the last one (255, 0, 0), plus the white fill make 257
  // colours.
  TBitmap32 picture(20, 16);
  picture.Fill(kWhite);
  for (int i = 0; i < 256; ++i) picture.Bits()[i] = MakePixel(static_cast<uint8_t>(i), 0, 0);
  const std::string error = ErrorText([&] { TurnAndWritePhoto(picture, photo); });
  EXPECT_EQ(error, "Deze GIF-foto heeft te veel kleuren om gedraaid te worden.");
  // The picture is turned in memory before the colour count fails, so its width of 20 has become
  // the old height of 16.
  EXPECT_EQ(picture.Width(), 16) << "the picture is turned all the same";
  EXPECT_EQ(ReadFileBytes(photo), ReadFileBytes(FixturePath("red-blue-halves.gif")));
}

TEST(PhotoRotationTest, PictureInMemoryIsWrittenAsJpegAndFourTurnsBringItBack) {
  TempDir dir;
  const std::string photo = dir.File("converted.jpg");
  WriteFileBytes(photo, EncodeJpeg(Quarters(30, 20), 50));
  const TBitmap32 original = LoadPictureByExtension(photo);
  TBitmap32 preview = original;
  // Each press turns the preview in memory and writes it out, so the widths run 20, 30, 20, 30.
  for (int press = 1; press <= 4; ++press) {
    TurnAndWriteJpeg(preview, photo);
    const TImageInfo info = GetImageFileInfo(photo);
    EXPECT_EQ(info.ImageType, itJPEG);
    EXPECT_EQ(info.Width, press % 2 ? 20 : 30) << "press " << press;
  }
  // Four lossless turns of the preview bring back the original exactly; the JPEG loss of each
  // write never returns into the preview.
  EXPECT_TRUE(Same(preview, original));
}

TEST(PhotoRotationTest, PreviewKeepsTheTurnWhenTheFileCannotBeWritten) {
  TempDir dir;
  // A directory named like the photo makes creating the file fail, with the system's reason at the
  // end of the message.
  std::filesystem::create_directory(dir.File("folder.jpg"));
  TBitmap32 preview = Quarters(30, 20);
  const std::string error = ErrorText([&] { TurnAndWriteJpeg(preview, dir.File("folder.jpg")); });
  EXPECT_EQ(error, "Cannot create file \"" + dir.File("folder.jpg") + "\". Is a directory");
  // The preview has already been turned before the write fails, and it stays turned.
  EXPECT_TRUE(Same(preview, TurnQuarterClockwise(Quarters(30, 20))));
}

}  // namespace
}  // namespace fotoloom
