/*
 * Renders the source onto a canvas with RenderCanvas, draws the text and then the logo on it,
 * encodes the whole canvas to JPEG in memory and only then writes it to Dest. The file form runs
 * the same steps inside ConvertBetweenFiles.
 */
#include "core/imaging/ConvertImageWithOverlay.h"

#include <vector>

#include "core/imaging/ConvertImage.h"
#include "core/imaging/FileConversion.h"
#include "core/imaging/LogoOverlay.h"
#include "core/imaging/TextOverlay.h"
#include "core/imaging/codecs/JpegWriter.h"

namespace fotoloom {

void ConvertImageStreamWithOverlay(TStream& Source, TStream& Dest, int BoxWidth, int BoxHeight,
                                   TColor BackgroundColor, bool AddLogo,
                                   const std::string& LogoFile, bool AddText, int FontSize,
                                   const std::string& Text, int Quality, int LogoOpacity) {
  TBitmap32 canvas;
  // Content that matches no picture type ends here, before the logo file is even opened, so Dest
  // gets nothing and no error is raised.
  if (!RenderCanvas(Source, BoxWidth, BoxHeight, BackgroundColor, canvas)) return;
  if (canvas.Empty()) return;
  if (AddText) DrawOverlayText(canvas, Text, FontSize);
  if (AddLogo) {
    // LoadLogo gives null for a file whose content is no picture, and the photo is then written
    // without a logo.
    if (const auto logo = LoadLogo(LogoFile)) DrawLogo(canvas, *logo, LogoOpacity);
  }
  const std::vector<uint8_t> jpeg = EncodeJpeg(canvas, Quality);
  Dest.Write(jpeg.data(), jpeg.size());
}

void ConvertImageFileWithOverlay(const std::string& SourceFile, const std::string& DestFile,
                                 int BoxWidth, int BoxHeight, TColor BackgroundColor, bool AddLogo,
                                 const std::string& LogoFile, bool AddText, int FontSize,
                                 const std::string& Text, int Quality, int LogoOpacity,
                                 const std::atomic<bool>* cancelled, TExisting existing) {
  ConvertBetweenFiles(
      SourceFile, DestFile,
      [&](TStream& source, TStream& dest) {
        ConvertImageStreamWithOverlay(source, dest, BoxWidth, BoxHeight, BackgroundColor, AddLogo,
                                      LogoFile, AddText, FontSize, Text, Quality, LogoOpacity);
      },
      cancelled, existing);
}

}  // namespace fotoloom
