/*
 * Encodes one 64 x 32 picture of four flat quadrants as HEIC, AVIF, WebP or TIFF with test
 * helpers, decodes it as the conversion does, and samples the centre of each quadrant. Make picks
 * the encoder. Load finds the type with GetImageInfo and then calls LoadPicture on the same
 * stream. ExpectQuadrants compares the samples within a tolerance that depends on the format. The
 * tests cover bit depths, transparency over white, animated WebP, orientation, embedded ICC
 * profiles, error messages for damaged input and the memory budget. The budget is set before its
 * loop and set back to 0 after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/base/Error.h"
#include "core/imaging/LoadPicture.h"
#include "core/imaging/PictureMemory.h"
#include "core/imaging/codecs/Decoders.h"
#include "support/TestPhotoFormats.h"

namespace fotoloom {
namespace {

using test::TestPhotoOptions;

// Width and height differ, so a turn by 90 degrees shows in the swapped size as well as in the
// colours.
constexpr int kWidth = 64;
constexpr int kHeight = 32;

struct TColour {
  uint8_t r, g, b;
};
// Any two of these colours differ by far more than the lossy tolerance of 12 in at least one
// channel, so a misplaced quadrant cannot pass.
constexpr TColour kRed{220, 30, 30}, kGreen{30, 200, 30}, kBlue{30, 30, 220}, kYellow{230, 220, 40};

// Four flat quadrants, red green over blue yellow, so that every turn and mirror shows. The
// right half's alpha is `right_alpha`.
std::vector<uint8_t> Quadrants(uint8_t right_alpha = 255) {
  // Rows run top to bottom, four bytes per pixel in r, g, b, a order: 64 * 32 * 4 = 8192 bytes.
  std::vector<uint8_t> rgba;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // For example, pixel (40, 20) is in the right half and below row 16, so it is yellow.
      const bool right = x >= kWidth / 2;
      const TColour c = y < kHeight / 2 ? (right ? kGreen : kRed) : (right ? kYellow : kBlue);
      // Only the right half takes right_alpha, so a translucent test can compare its two halves
      // against each other.
      rgba.insert(rgba.end(), {c.r, c.g, c.b, right ? right_alpha : uint8_t{255}});
    }
  }
  return rgba;
}

enum class Format { Heic, Avif, Webp, Tiff };

const char* Name(Format format) {
  switch (format) {
    case Format::Heic:
      return "HEIC";
    case Format::Avif:
      return "AVIF";
    case Format::Webp:
      return "WebP";
    case Format::Tiff:
      return "TIFF";
  }
  return "";
}

std::vector<uint8_t> Make(Format format, const std::vector<uint8_t>& rgba,
                          const TestPhotoOptions& options = {}) {
  switch (format) {
    case Format::Heic:
    case Format::Avif:
      // HEIC and AVIF share one helper; the flag selects AVIF.
      return test::MakeTestHeif(rgba, kWidth, kHeight, format == Format::Avif, options);
    case Format::Webp:
      return test::MakeTestWebp(rgba, kWidth, kHeight, options);
    case Format::Tiff:
      return test::MakeTestTiff(rgba, kWidth, kHeight, options);
  }
  return {};
}

// Recognised by content and decoded as the conversion does.
TBitmap32 Load(const std::vector<uint8_t>& bytes) {
  TMemoryStream stream(bytes);
  const TImageType type = GetImageInfo(stream).ImageType;
  // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions that
  // return void.
  EXPECT_NE(type, itNone);
  TBitmap32 picture;
  LoadPicture(stream, type, picture);
  return picture;
}

// The largest gap over the three colour channels, ignoring alpha; for example, (225, 30, 30)
// against kRed gives 5.
int Diff(TPixel32 p, TColour c) {
  return std::max(
      {std::abs(PixelRed(p) - c.r), std::abs(PixelGreen(p) - c.g), std::abs(PixelBlue(p) - c.b)});
}

// The colour at the centre of each quadrant of the picture: top left, top right, bottom left,
// bottom right. Lossy formats are compared within a tolerance.
void ExpectQuadrants(const TBitmap32& picture, const TColour (&expected)[4], int tolerance) {
  const int w = picture.Width(), h = picture.Height();
  // For 64 x 32 the samples fall at x 16 and 48 and y 8 and 24, the middle of each 32 x 16
  // quadrant, far from the edges that lossy coding blurs.
  const int xs[] = {w / 4, 3 * w / 4, w / 4, 3 * w / 4};
  const int ys[] = {h / 4, h / 4, 3 * h / 4, 3 * h / 4};
  for (int i = 0; i < 4; ++i) {
    EXPECT_LE(Diff(picture.At(xs[i], ys[i]), expected[i]), tolerance) << "quadrant " << i;
    // Alpha must be 255 even for translucent input, because the decoded picture has already been
    // blended over white.
    EXPECT_EQ(PixelAlpha(picture.At(xs[i], ys[i])), 255) << "quadrant " << i;
  }
}

int Tolerance(Format format) {
  // TIFF is stored without loss and must match exactly; the other formats get 12 levels per
  // channel.
  return format == Format::Tiff ? 0 : 12;
}

TEST(PhotoFormatsTest, EachFormatAndDepthIsReadByContent) {
  const struct {
    Format format;
    int bit_depth;
  } cases[] = {{Format::Heic, 8}, {Format::Heic, 10}, {Format::Avif, 8}, {Format::Avif, 10},
               {Format::Webp, 8}, {Format::Tiff, 8},  {Format::Tiff, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(Name(c.format)) + " " + std::to_string(c.bit_depth));
    TestPhotoOptions options;
    // At 10 or 16 bits, the decoder must scale the samples down to 8 bits.
    options.bit_depth = c.bit_depth;
    const TBitmap32 picture = Load(Make(c.format, Quadrants(), options));
    ASSERT_EQ(picture.Width(), kWidth);
    ASSERT_EQ(picture.Height(), kHeight);
    ExpectQuadrants(picture, {kRed, kGreen, kBlue, kYellow}, Tolerance(c.format));
  }
}

TEST(PhotoFormatsTest, TransparencyLiesOverWhite) {
  // The right half is half transparent: its colours lie halfway to white.
  const auto half = [](TColour c) {
    const auto over = [](uint8_t v) {
      // Blends alpha 128 over white with rounding; for kGreen's red channel, (30 * 128 + 255 * 127
      // + 127) / 255 = 36352 / 255, which gives 142.
      return static_cast<uint8_t>((v * 128 + 255 * 127 + 127) / 255);
    };
    return TColour{over(c.r), over(c.g), over(c.b)};
  };
  for (Format format : {Format::Heic, Format::Avif, Format::Webp, Format::Tiff}) {
    SCOPED_TRACE(Name(format));
    TestPhotoOptions options;
    options.alpha = true;
    options.quality = 100;
    const TBitmap32 picture = Load(Make(format, Quadrants(128), options));
    ExpectQuadrants(picture, {kRed, half(kGreen), kBlue, half(kYellow)},
                    format == Format::Tiff ? 1 : 12);
  }
}

TEST(PhotoFormatsTest, AnimatedWebpGivesItsFirstFrame) {
  // The first frame is the quadrants, the second opaque black.
  std::vector<uint8_t> black;
  for (int i = 0; i < kWidth * kHeight; ++i) black.insert(black.end(), {0, 0, 0, 255});
  const std::vector<uint8_t> bytes =
      test::MakeTestAnimatedWebp({Quadrants(), black}, kWidth, kHeight);
  // Zero tolerance: the first frame must come back exactly, and any trace of the black second
  // frame fails.
  ExpectQuadrants(Load(bytes), {kRed, kGreen, kBlue, kYellow}, 0);
}

TEST(PhotoFormatsTest, RotationAndMirrorStandThePhotoUpright) {
  // Where each stored quadrant ends up once the orientation is applied.
  const struct {
    Format format;
    int orientation;
    // Expected colours in ExpectQuadrants' order: top left, top right, bottom left, bottom right.
    TColour upright[4];
  } cases[] = {
      {Format::Heic, 6, {kBlue, kRed, kYellow, kGreen}},
      {Format::Heic, 3, {kYellow, kBlue, kGreen, kRed}},
      {Format::Heic, 2, {kGreen, kRed, kYellow, kBlue}},
      {Format::Avif, 8, {kGreen, kYellow, kRed, kBlue}},
      {Format::Tiff, 6, {kBlue, kRed, kYellow, kGreen}},
      {Format::Tiff, 8, {kGreen, kYellow, kRed, kBlue}},
      {Format::Tiff, 5, {kRed, kBlue, kGreen, kYellow}},
      {Format::Tiff, 4, {kBlue, kYellow, kRed, kGreen}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(Name(c.format)) + " orientation " + std::to_string(c.orientation));
    TestPhotoOptions options;
    options.orientation = c.orientation;
    const TBitmap32 picture = Load(Make(c.format, Quadrants(), options));
    // Orientations 5 to 8 swap width and height, giving 32 x 64; orientations 1 to 4 keep 64 x 32.
    const bool swapped = c.orientation >= 5;
    ASSERT_EQ(picture.Width(), swapped ? kHeight : kWidth);
    ASSERT_EQ(picture.Height(), swapped ? kWidth : kHeight);
    ExpectQuadrants(picture, c.upright, Tolerance(c.format));
  }
}

TEST(PhotoFormatsTest, EmbeddedColourProfileIsHandedOut) {
  // Only the header's colour space (bytes 16 to 19) is looked at before the profile is used.
  std::vector<uint8_t> profile(300);
  // A varying fill, so that any shift, cut or reorder of the profile fails the comparison.
  for (size_t i = 0; i < profile.size(); ++i) profile[i] = static_cast<uint8_t>(i * 7);
  // Copies four characters, without the terminating zero.
  std::copy_n("RGB ", 4, profile.begin() + 16);
  std::vector<uint8_t> grey_profile = profile;
  std::copy_n("GRAY", 4, grey_profile.begin() + 16);
  using Decoder = std::function<void(TStream&, TBitmap32&, std::vector<uint8_t>*)>;
  const struct {
    Format format;
    Decoder decode;
    bool grey_dropped;  // a grey profile on these colour pictures is not handed out
  } cases[] = {{Format::Heic, DecodeHeif, false},
               {Format::Webp, DecodeWebp, true},
               {Format::Tiff, DecodeTiff, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(Name(c.format));
    TestPhotoOptions options;
    options.icc = profile;
    // Starts non-empty, so that an empty result later proves the decoder cleared it.
    std::vector<uint8_t> found = {1, 2, 3};
    TBitmap32 picture;
    TMemoryStream with(Make(c.format, Quadrants(), options));
    // The decoders are called directly, because only they take the out-parameter for the profile.
    c.decode(with, picture, &found);
    EXPECT_EQ(found, profile);
    options.icc = grey_profile;
    TMemoryStream with_grey(Make(c.format, Quadrants(), options));
    c.decode(with_grey, picture, &found);
    // HEIF hands out a grey profile anyway; WebP and TIFF give an empty vector.
    EXPECT_EQ(found.empty(), c.grey_dropped);
    TMemoryStream without(Make(c.format, Quadrants()));
    c.decode(without, picture, &found);
    // The vector still holds the grey profile from the last call, so this checks that a picture
    // without a profile empties it.
    EXPECT_TRUE(found.empty());
  }
}

TEST(PhotoFormatsTest, DamagedAndTruncatedFilesFailWithTheirFormatsError) {
  for (Format format : {Format::Heic, Format::Avif, Format::Webp, Format::Tiff}) {
    const std::vector<uint8_t> good = Make(format, Quadrants());
    std::vector<uint8_t> damaged = good;
    // Bytes 4 to 47 are set to 0xFF, which damages the header.
    std::fill(damaged.begin() + 4, damaged.begin() + 48, uint8_t{0xFF});
    const std::vector<uint8_t> truncated(good.begin(), good.begin() + good.size() / 2);
    for (const auto& [what, bytes] : {std::pair{"damaged", damaged}, {"truncated", truncated}}) {
      SCOPED_TRACE(std::string(Name(format)) + " " + what);
      TMemoryStream stream(bytes);
      TBitmap32 picture;
      // The type is passed in directly, because a damaged header might no longer be recognised
      // from its content.
      const TImageType type = format == Format::Webp   ? itWEBP
                              : format == Format::Tiff ? itTIFF
                                                       : itHEIF;
      try {
        LoadPicture(stream, type, picture);
        ADD_FAILURE() << "no error";
      } catch (const Error& error) {
        const std::string prefix =
            type == itHEIF ? "HEIF error: " : std::string(Name(format)) + " error: ";
        // rfind with position 0 only matches at the start, so this checks that the message begins
        // with the prefix.
        EXPECT_EQ(std::string(error.what()).rfind(prefix, 0), 0u) << error.what();
        EXPECT_GT(std::string(error.what()).size(), prefix.size()) << "a reason follows";
      }
    }
  }
}

TEST(PhotoFormatsTest, MemoryGuardRefusesBeforeDecoding) {
  // A budget below one 64 x 32 picture refuses each format at its header.
  SetPictureMemoryBudget(1000);
  for (Format format : {Format::Heic, Format::Webp, Format::Tiff}) {
    SCOPED_TRACE(Name(format));
    const std::vector<uint8_t> bytes = Make(format, Quadrants());
    TPictureMemoryScope scope;
    try {
      Load(bytes);
      ADD_FAILURE() << "no error";
    } catch (const Error& error) {
      EXPECT_STREQ(error.what(), "Picture is too large (64 x 32 pixels)");
    }
  }
  // Set back after the loop, so the small budget does not carry over to later tests.
  SetPictureMemoryBudget(0);
}

}  // namespace
}  // namespace fotoloom
