/*
 * Tests the background thumbnail loader against the shared freedesktop-style thumbnail cache:
 * thumbnails scaled to the requested size, PNG cache files named by the MD5 of the photo's file
 * URI, how fresh and stale cache files are told apart, waiting on the shared picture memory
 * budget, skipping photos inside the cache and dropping queued requests. Each test gets its own
 * temporary home and photo folder from init(), so cache paths found through QStandardPaths never
 * reach a real cache. Most tests follow the same order: write a test photo, create a loader for
 * one size, call Request, then wait on a QSignalSpy of Ready, whose arguments are the photo path
 * and the thumbnail image.
 */
#include <sys/stat.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <chrono>
#include <latch>
#include <memory>
#include <thread>

#include "core/imaging/PictureMemory.h"

#include "gui/browse/ThumbnailLoader.h"
#include "gui/support/GuiTestMain.h"
#include "gui/support/TestPhotos.h"

namespace fotoloom {
namespace {

constexpr int kWait = 20000;
const TPixel32 kPhotoColour = MakePixel(200, 60, 30);
const QColor kMarker(20, 220, 40);

// Returns only the permission bits (including setuid, setgid and sticky), so 0600 compares
// directly; -1 means stat failed.
int Mode(const QString& path) {
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Whole seconds, the same unit as the Thumb::MTime text, so the two compare as strings.
qint64 Mtime(const QString& path) {
  return QFileInfo(path).lastModified().toSecsSinceEpoch();
}

// Worked out here by hand rather than with the code under test.
QString CacheFileName(const QString& path) {
  // Slashes stay as they are while spaces, '#' and non-ASCII letters are percent-encoded; the hex
  // MD5 of this URI plus ".png" is the cache file's name.
  const QByteArray uri = "file://" + QUrl::toPercentEncoding(path, "/");
  return QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) +
         ".png";
}

bool IsColour(const QImage& image, const QColor& colour) {
  // Only the centre pixel is checked, with a tolerance of 3 per channel, which leaves room for
  // JPEG and scaling losses.
  const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
  return std::abs(centre.red() - colour.red()) <= 3 &&
         std::abs(centre.green() - colour.green()) <= 3 &&
         std::abs(centre.blue() - colour.blue()) <= 3;
}

bool WriteCacheFile(const QString& file, const QString& photo, qint64 mtime,
                    const QString& software = QString()) {
  // 128 x 85 is the size the loader itself stores for a 600 x 400 photo at the normal size, so
  // only the colour tells this marker apart from a fresh decode.
  QImage marker(128, 85, QImage::Format_RGB32);
  marker.fill(kMarker);
  marker.setText("Thumb::URI", "file://" + QUrl::toPercentEncoding(photo, "/"));
  marker.setText("Thumb::MTime", QString::number(mtime));
  // Left out when empty, so the "fresh" row's file carries no Software text at all.
  if (!software.isEmpty()) marker.setText("Software", software);
  return QDir().mkpath(QFileInfo(file).path()) && marker.save(file, "png");
}

}  // namespace

class ThumbnailLoaderTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    m_cache = std::make_unique<QTemporaryDir>();
    m_photos = std::make_unique<QTemporaryDir>();
    // Both folders must exist before HOME points at one of them, or every test would fail later
    // with misleading path errors.
    QVERIFY(m_cache->isValid() && m_photos->isValid());
    // A home of its own for each test: Qt's test mode keeps the cache under it.
    qputenv("HOME", QFile::encodeName(m_cache->path()));
  }

  void ThumbnailFitsTheSizeAndIsStoredForFileManagers_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QSize>("expected");
    QTest::addColumn<QSize>("stored");
    // A 600 x 400 photo at 128 keeps its 3:2 shape: 128 x 85.
    QTest::newRow("normal") << 128 << 600 << 400 << "normal" << QSize(128, 85) << QSize(128, 85);
    QTest::newRow("large, portrait")
        << 256 << 400 << 600 << "large" << QSize(171, 256) << QSize(171, 256);
    // Shown at the requested 96 but stored at the normal folder's 128 x 85, so the cache file also
    // serves other programs that read the normal size.
    QTest::newRow("smaller than normal")
        << 96 << 600 << 400 << "normal" << QSize(96, 63) << QSize(128, 85);
    // A photo smaller than the size is not enlarged, neither shown nor stored.
    QTest::newRow("small photo") << 128 << 100 << 60 << "normal" << QSize(100, 60)
                                 << QSize(100, 60);
  }
  void ThumbnailFitsTheSizeAndIsStoredForFileManagers() {
    QFETCH(int, size);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, folder);
    QFETCH(QSize, expected);
    QFETCH(QSize, stored);
    // A name that needs percent-encoding in the URI.
    const QString photo = m_photos->filePath("foto één #1.jpg");
    QVERIFY(test::WriteTestPhoto(photo, width, height, kPhotoColour));

    TThumbnailLoader loader(size);
    QSignalSpy ready(&loader, &TThumbnailLoader::Ready);
    loader.Request(photo);
    QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, kWait);
    QCOMPARE(ready[0][0].toString(), photo);
    const QImage thumbnail = ready[0][1].value<QImage>();
    QCOMPARE(thumbnail.size(), expected);
    QVERIFY(IsColour(thumbnail, QColor(200, 60, 30)));
    // Cached returns the same image that Ready delivered, so a later Request can be answered
    // without decoding.
    QCOMPARE(loader.Cached(photo), thumbnail);

    // Asked again: from memory, at once.
    loader.Request(photo);
    // Compared without waiting: the second answer has to come synchronously inside Request.
    QCOMPARE(ready.count(), 2);
    QCOMPARE(ready[1][1].value<QImage>(), thumbnail);

    const QString root = CacheFile("thumbnails");
    const QString cache_folder = root + '/' + folder;
    // Stored after it is shown.
    QTRY_COMPARE_WITH_TIMEOUT(QDir(cache_folder).entryList(QDir::Files),
                              QStringList{CacheFileName(photo)}, kWait);
    const QString file = cache_folder + '/' + CacheFileName(photo);
    const QImage written(file, "png");
    QCOMPARE(written.text("Thumb::URI"), "file://" + QUrl::toPercentEncoding(photo, "/"));
    QCOMPARE(written.text("Thumb::MTime"), QString::number(Mtime(photo)));
    QCOMPARE(written.text("Software"), QString("Fotoloom"));
    // This key marks a thumbnail already turned by the photo's orientation; the "ours, unturned"
    // case below relies on it.
    QCOMPARE(written.text("X-Fotoloom::Upright"), QString("1"));
    QCOMPARE(written.size(), stored);
    // Uncompressed, as GLib's check of thumbnails reads only tEXt chunks.
    QVERIFY(test::ReadWholeFile(file).contains(QByteArray("tEXtThumb::URI") + '\0' + "file://" +
                                               QUrl::toPercentEncoding(photo, "/")));
    // Owner-only modes on the file and both folders, so other users cannot read thumbnails of
    // private photos.
    QCOMPARE(Mode(file), 0600);
    QCOMPARE(Mode(cache_folder), 0700);
    QCOMPARE(Mode(root), 0700);
  }

  void FreshCacheFileIsUsedAndStaleOneReplaced_data() {
    QTest::addColumn<qint64>("mtime_offset");
    QTest::addColumn<QString>("software");
    QTest::addColumn<bool>("fresh");
    QTest::newRow("fresh") << qint64(0) << QString() << true;
    QTest::newRow("another program's") << qint64(0) << QString("Dateibrowser") << true;
    // An hour's difference from the photo's real mtime makes the cache file stale.
    QTest::newRow("stale") << qint64(-3600) << QString() << false;
    // Written before thumbnails were turned by the photo's orientation.
    QTest::newRow("ours, unturned") << qint64(0) << QString("Fotoloom") << false;
  }
  void FreshCacheFileIsUsedAndStaleOneReplaced() {
    QFETCH(qint64, mtime_offset);
    QFETCH(QString, software);
    QFETCH(bool, fresh);
    const QString photo = m_photos->filePath("photo.jpg");
    QVERIFY(test::WriteTestPhoto(photo, 600, 400, kPhotoColour));
    const QString file = CacheFile("thumbnails/normal/" + CacheFileName(photo));
    QVERIFY(WriteCacheFile(file, photo, Mtime(photo) + mtime_offset, software));

    TThumbnailLoader loader(128);
    QSignalSpy ready(&loader, &TThumbnailLoader::Ready);
    loader.Request(photo);
    QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, kWait);
    // Fresh means the marker colour comes back as is; stale means the photo's colour was decoded
    // again.
    QCOMPARE(IsColour(ready[0][1].value<QImage>(), kMarker), fresh);
    if (!fresh)  // replaced by a fresh decode
      QTRY_COMPARE_WITH_TIMEOUT(QImage(file, "png").text("X-Fotoloom::Upright"), QString("1"),
                                kWait);
    const QImage written(file, "png");
    QCOMPARE(written.text("Thumb::MTime"), QString::number(Mtime(photo)));
    QCOMPARE(IsColour(written, kMarker), fresh);
  }

  // A thumbnail's decode takes from the budget that conversions share: while another photo
  // holds all of it, the thumbnail waits.
  void ADecodeWaitsForThePictureBudget() {
    const QString photo = m_photos->filePath("groot.jpg");
    QVERIFY(test::WriteTestPhoto(photo, 3000, 2000, kPhotoColour));
    // 64 MiB, the limit the holder thread reserves in full.
    SetPictureMemoryBudget(uint64_t{64} << 20);
    std::latch held(1);
    std::atomic<bool> released{false};
    std::jthread holder([&] {
      {
        const TPictureMemoryScope memory;
        ReservePictureMemory(4096, 4096);  // the whole budget
        // The latch makes the main thread ask for the thumbnail only once the budget is really
        // taken.
        held.count_down();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Set while the reservation is still held, just before the scope ends; so if Ready came
        // earlier, the check after it fails.
        released = true;
      }
    });
    held.wait();
    TThumbnailLoader loader(128);
    QSignalSpy ready(&loader, &TThumbnailLoader::Ready);
    loader.Request(photo);
    QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, kWait);
    // True only if the decode waited until the holder gave its memory back.
    QVERIFY(released);
    QVERIFY(IsColour(ready[0][1].value<QImage>(), QColor(200, 60, 30)));
    // Puts the budget back to 0 so the next test does not start with the 64 MiB set here.
    SetPictureMemoryBudget(0);
  }

  void PhotosInsideTheCacheAreNotStored() {
    const QString folder = CacheFile("thumbnails/normal");
    QVERIFY(QDir().mkpath(folder));
    const QString photo = folder + "/inside.jpg";
    QVERIFY(test::WriteTestPhoto(photo, 300, 200));
    TThumbnailLoader loader(128);
    QSignalSpy ready(&loader, &TThumbnailLoader::Ready);
    loader.Request(photo);
    QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, kWait);
    // A photo outside, asked for after it, is stored once the inside one has had its turn.
    const QString outside = m_photos->filePath("outside.jpg");
    QVERIFY(test::WriteTestPhoto(outside, 300, 200));
    // The loader takes requests in order, so once this cache file exists the inside photo has
    // surely been handled.
    loader.Request(outside);
    QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 2, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder + '/' + CacheFileName(outside)), kWait);
    // Only the outside photo's thumbnail and the photo itself: no cache file was written for a
    // photo that lies in the cache folder.
    QCOMPARE(QDir(folder).entryList(QDir::Files),
             QStringList({CacheFileName(outside), "inside.jpg"}));
  }

  void CancelPendingDropsTheWaitingRequests() {
    QStringList photos;
    for (int i = 0; i < 40; ++i) {
      photos << m_photos->filePath(QString("photo%1.jpg").arg(i));
      // 1600 x 1200 photos take long enough to decode that most of the 40 jobs are still queued
      // when CancelPending runs.
      QVERIFY(test::WriteTestPhoto(photos.back(), 1600, 1200));
    }
    const QString after = m_photos->filePath("after.jpg");
    QVERIFY(test::WriteTestPhoto(after, 300, 200));

    TThumbnailLoader loader(128);
    QSignalSpy ready(&loader, &TThumbnailLoader::Ready);
    for (const QString& photo : photos) loader.Request(photo);
    loader.CancelPending();
    // Asked again after the cancel, a photo is made even when its first job was running.
    loader.Request(photos[0]);
    loader.Request(after);
    // Exactly two Ready signals: nothing queued before the cancel reports back.
    QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 2, kWait);
    QCOMPARE(QSet<QString>({ready[0][0].toString(), ready[1][0].toString()}),
             QSet<QString>({photos[0], after}));
    // Only the jobs already running when the requests were cancelled (the pool has two
    // threads) went on to make their thumbnail.
    int made = 0;
    for (const QString& photo : photos.mid(1)) made += loader.Cached(photo).isNull() ? 0 : 1;
    QVERIFY2(made <= 2, qPrintable(QString::number(made)));
    const int stored = QDir(CacheFile("thumbnails/normal")).entryList(QDir::Files).size();
    // At most the two jobs that were running plus photos[0] and after.
    QVERIFY2(stored <= 4, qPrintable(QString::number(stored)));
  }

 private:
  // Where the shared thumbnail cache lies, as the loader finds it.
  static QString CacheFile(const QString& relative) {
    // Under the temporary HOME set in init(), since tests run in Qt's test mode.
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + '/' + relative;
  }

  std::unique_ptr<QTemporaryDir> m_cache;
  std::unique_ptr<QTemporaryDir> m_photos;
};

}  // namespace fotoloom

FOTOLOOM_GUI_TEST_MAIN(fotoloom::ThumbnailLoaderTest)
#include "ThumbnailLoaderTest.moc"
