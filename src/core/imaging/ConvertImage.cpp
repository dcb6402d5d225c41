#include "core/imaging/ConvertImage.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/base/Error.h"
#include "core/imaging/ColorProfile.h"
#include "core/imaging/FileConversion.h"
#include "core/imaging/LoadPicture.h"
#include "core/imaging/PictureMemory.h"
#include "core/imaging/ResampleRows.h"
#include "core/imaging/codecs/ImageInfo.h"
#include "core/imaging/codecs/JpegReader.h"
#include "core/imaging/codecs/JpegWriter.h"
#include "core/imaging/resample/Orientation.h"
#include "core/imaging/resample/Resampler.h"
#include "core/imaging/resample/ResizePlan.h"

namespace fotoloom {
namespace {

// JPEG rows are resampled as the decoder delivers them, so the full-size photo is never
// held in memory, and decoding stops after the last row that reaches the canvas.
void FeedJpeg(TJpegReader& reader, TResampler& resampler) {
  constexpr int kBatch = 16;
  const size_t row_bytes = static_cast<size_t>(reader.Width()) * 4;
  std::vector<uint8_t> buffer(row_bytes * kBatch);
  uint8_t* rows[kBatch];
  for (int i = 0; i < kBatch; ++i) rows[i] = buffer.data() + row_bytes * i;
  while (!resampler.Finished()) {
    const int first = reader.NextRow();
    const int got = reader.ReadRows(rows, kBatch);
    if (got == 0) break;
    resampler.PushRows(first, rows, got);
  }
}

// What the output holds: the resampled window, the canvas it is drawn on (unless it is the
// canvas) and the encoded file (rarely more than a byte a pixel).
uint64_t OutputBytes(const TResizePlan& plan, int64_t window_pixels, bool whole) {
  const uint64_t canvas_pixels =
      static_cast<uint64_t>(plan.canvas_width) * static_cast<uint64_t>(plan.canvas_height);
  return static_cast<uint64_t>(window_pixels) * 4 + (whole ? 0 : canvas_pixels * 4) + canvas_pixels;
}

}  // namespace

bool RenderCanvas(TStream& Source, int BoxWidth, int BoxHeight, TColor BackgroundColor,
                  TBitmap32& canvas) {
  const TImageInfo info = GetImageInfo(Source);
  if (info.ImageType == itNone) return false;

  std::unique_ptr<TJpegReader> jpeg;
  std::unique_ptr<TPictureRows> rows;
  TBitmap32 picture;
  std::vector<uint8_t> icc_profile;
  int stored_width, stored_height, orientation = 1;
  if (info.ImageType == itJPEG) {
    jpeg = std::make_unique<TJpegReader>(Source, 4);
    stored_width = jpeg->Width();
    stored_height = jpeg->Height();
    orientation = jpeg->Orientation();
    icc_profile = jpeg->IccProfile();
  } else if ((rows = OpenPictureRows(Source, info.ImageType))) {
    stored_width = rows->Width();
    stored_height = rows->Height();
    icc_profile = rows->IccProfile();
  } else {
    DecodePicture(Source, info.ImageType, picture, icc_profile);
    stored_width = picture.Width();
    stored_height = picture.Height();
  }
  if (stored_width <= 0 || stored_height <= 0) throw Error("The picture is empty");
  const bool swap = OrientationSwapsAxes(orientation);
  const int width = swap ? stored_height : stored_width;
  const int height = swap ? stored_width : stored_height;

  const TResizePlan plan = PlanResize(width, height, BoxWidth, BoxHeight);
  // The part of the scaled photo that lands on the canvas, in scaled coordinates.
  const TRect window{std::max<int64_t>(0, -plan.offset_x), std::max<int64_t>(0, -plan.offset_y),
                     std::min<int64_t>(plan.scaled_width, plan.canvas_width - plan.offset_x),
                     std::min<int64_t>(plan.scaled_height, plan.canvas_height - plan.offset_y)};
  const bool drawn = window.Width() > 0 && window.Height() > 0;
  // An upright photo that covers the whole canvas becomes the canvas itself.
  const bool whole = drawn && orientation == 1 && plan.offset_x + window.x0 == 0 &&
                     plan.offset_y + window.y0 == 0 && window.Width() == plan.canvas_width &&
                     window.Height() == plan.canvas_height;
  ReserveOutputMemory(plan.canvas_width, plan.canvas_height,
                      OutputBytes(plan, drawn ? window.Width() * window.Height() : 0, whole));
  TBitmap32 result;
  if (drawn) {
    // Resample in the stored orientation and turn only the small result upright.
    const TRect stored_window =
        UprightRectToStored(window, orientation, plan.scaled_width, plan.scaled_height);
    TResampler resampler(stored_width, stored_height, swap ? plan.scaled_height : plan.scaled_width,
                         swap ? plan.scaled_width : plan.scaled_height, stored_window);
    // A large picture takes a while to decode and resample: a stop need not wait for the end.
    const auto poll = [&Source] { Source.ThrowIfCancelled(); };
    if (jpeg) {
      FeedJpeg(*jpeg, resampler);
    } else if (rows) {
      FeedResampler(*rows, resampler, poll);
    } else {
      resampler.PushPicture(picture, poll);
    }
    ReservePendingOutputMemory();
    jpeg.reset();
    rows.reset();
    picture = TBitmap32();
    // Only the small result goes to sRGB, not the photo: within a step of converting first.
    ConvertToSrgb(resampler.Result(), icc_profile);
    if (whole) {
      result = std::move(resampler.Result());
    } else {
      result = TBitmap32(plan.canvas_width, plan.canvas_height);
      result.Fill(ColorToPixel(BackgroundColor));
      DrawUpright(resampler.Result(), orientation, result,
                  static_cast<int>(plan.offset_x + window.x0),
                  static_cast<int>(plan.offset_y + window.y0));
    }
  } else {
    ReservePendingOutputMemory();
    result = TBitmap32(plan.canvas_width, plan.canvas_height);
    result.Fill(ColorToPixel(BackgroundColor));
  }
  canvas = std::move(result);
  return true;
}

void ConvertImageStream(TStream& Source, TStream& Dest, int BoxWidth, int BoxHeight,
                        TColor BackgroundColor, int Quality) {
  TBitmap32 canvas;
  if (!RenderCanvas(Source, BoxWidth, BoxHeight, BackgroundColor, canvas)) return;
  if (canvas.Empty()) return;
  const std::vector<uint8_t> jpeg = EncodeJpeg(canvas, Quality);
  Dest.Write(jpeg.data(), jpeg.size());
}

void ConvertImageFile(const std::string& SourceFile, const std::string& DestFile, int BoxWidth,
                      int BoxHeight, TColor BackgroundColor, int Quality,
                      const std::atomic<bool>* cancelled, TExisting existing) {
  ConvertBetweenFiles(
      SourceFile, DestFile,
      [&](TStream& source, TStream& dest) {
        ConvertImageStream(source, dest, BoxWidth, BoxHeight, BackgroundColor, Quality);
      },
      cancelled, existing);
}

}  // namespace fotoloom
