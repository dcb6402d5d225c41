/*
 * Writes JPEG files for the benchmarks: a small uniform one and a large, busy one, both encoded at
 * quality 90 and written through QFile. LinkPhotos then hard-links the first photo under many
 * numbered names, giving a big folder that holds the data of one file. WriteFirstPhoto must run
 * before LinkPhotos, since every link points at IMG_00000.jpg.
 */
#include "support/FolderOfPhotos.h"

#include <unistd.h>

#include <QFile>

#include <chrono>
#include <thread>

#include "core/imaging/Bitmap32.h"
#include "core/imaging/codecs/JpegWriter.h"

namespace fotoloom::bench {

namespace {

bool WriteJpeg(const TBitmap32& picture, const QString& file) {
  const std::vector<uint8_t> jpeg = EncodeJpeg(picture, 90);
  QFile out(file);
  if (!out.open(QIODevice::WriteOnly)) return false;
  // A short write counts as a failure.
  return out.write(reinterpret_cast<const char*>(jpeg.data()), static_cast<qint64>(jpeg.size())) ==
         static_cast<qint64>(jpeg.size());
}

}  // namespace

bool WriteFirstPhoto(const QString& folder) {
  TBitmap32 picture(64, 48);
  picture.Fill(MakePixel(90, 140, 200));
  return WriteJpeg(picture, folder + "/IMG_00000.jpg");
}

bool WriteDetailedPhoto(const QString& file, int width, int height) {
  TBitmap32 picture(width, height);
  for (int y = 0; y < height; ++y) {
    TPixel32* row = picture.Row(y);
    for (int x = 0; x < width; ++x)
      row[x] = MakePixel(static_cast<uint8_t>(x * 7 ^ y * 3), static_cast<uint8_t>(x + y),
                         static_cast<uint8_t>(x * y >> 4));
  }
  return WriteJpeg(picture, file);
}

bool LinkPhotos(const QString& folder, int from, int to, bool paced) {
  const QByteArray first = QFile::encodeName(folder + "/IMG_00000.jpg");
  // `from` is included and `to` is not; a name that already exists makes link fail, and the links
  // made so far stay.
  for (int i = from; i < to; ++i) {
    const QByteArray name =
        QFile::encodeName(folder + QString("/IMG_%1.jpg").arg(i, 5, 10, QChar('0')));
    if (::link(first.constData(), name.constData()) != 0) return false;
    // A paced copy from 10000 to 12000 pauses 20 times, 400 ms in all.
    if (paced && i % 100 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace fotoloom::bench
