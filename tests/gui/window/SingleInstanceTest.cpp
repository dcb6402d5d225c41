// Who may hand files to a running window: only this user, through a folder only this user
// can enter.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>

#include "gui/support/GuiTestMain.h"
#include "gui/window/SingleInstance.h"

namespace fotoloom {
namespace {

constexpr uid_t kOtherUser = 65534;

bool Mode(const QString& path, mode_t mode) {
  return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

}  // namespace

class SingleInstanceTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_runtime = qgetenv("XDG_RUNTIME_DIR");
    m_tmp = qgetenv("TMPDIR");
  }
  void cleanup() {
    qputenv("XDG_RUNTIME_DIR", m_runtime);
    qputenv("TMPDIR", m_tmp);
    m_dir.reset();
  }

  void onlyAFolderOfOursWithMode0700IsPrivate() {
    const QString base = m_dir->path();
    QVERIFY(QDir(base).mkdir("eigen") && Mode(base + "/eigen", 0700));
    QVERIFY(QDir(base).mkdir("open") && Mode(base + "/open", 0755));
    QVERIFY(QDir(base).mkdir("groep") && Mode(base + "/groep", 0770));
    QVERIFY(QFile::link(base + "/eigen", base + "/link"));
    QVERIFY(QFile(base + "/bestand").open(QIODevice::WriteOnly));
    QVERIFY(Mode(base + "/bestand", 0700));
    QVERIFY(TSingleInstance::IsPrivateFolder(base + "/eigen"));
    for (const char* name : {"open", "groep", "link", "bestand", "weg"}) {
      QVERIFY2(!TSingleInstance::IsPrivateFolder(base + "/" + name), name);
    }
    QVERIFY(!TSingleInstance::IsPrivateFolder(QString()));
    // Another user's folder, made so where the tests may give it away.
    QVERIFY(QDir(base).mkdir("ander") && Mode(base + "/ander", 0700));
    if (::chown(QFile::encodeName(base + "/ander").constData(), kOtherUser, kOtherUser) == 0) {
      QVERIFY(!TSingleInstance::IsPrivateFolder(base + "/ander"));
    } else if (::geteuid() != 0 && QFileInfo::exists("/root")) {
      QVERIFY(!TSingleInstance::IsPrivateFolder("/root"));
    }
  }

  // Without a runtime folder the socket goes into a folder of our own in the temporary
  // folder; when that name holds a folder others can enter, there is no single instance.
  void withoutARuntimeFolderAPrivateOneIsMadeOrNoneUsed() {
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(m_dir->path()));
    const QString own = m_dir->filePath(QStringLiteral("fotoloom-%1").arg(::geteuid()));
    const QString name = TSingleInstance::DefaultServerName();
    QCOMPARE(QFileInfo(name).path(), own);
    QVERIFY(TSingleInstance::IsPrivateFolder(own));

    QVERIFY(Mode(own, 0777));
    QVERIFY(TSingleInstance::DefaultServerName().isEmpty());
    TSingleInstance none(TSingleInstance::DefaultServerName());
    QVERIFY(!none.Listen());
    QVERIFY(!none.HandOver({"a.jpg"}));

    // A runtime folder that others can enter is not used either.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(own));
    QVERIFY(TSingleInstance::DefaultServerName().isEmpty());
    QVERIFY(Mode(own, 0700));
    QCOMPARE(TSingleInstance::DefaultServerName(), name);
  }

  void thePeerCheckKnowsThisUser() {
    int pair[2];
    QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    QVERIFY(TSingleInstance::PeerIsThisUser(pair[0]));
    ::close(pair[0]);
    ::close(pair[1]);
    int pipe_ends[2];
    QCOMPARE(::pipe(pipe_ends), 0);
    QVERIFY(!TSingleInstance::PeerIsThisUser(pipe_ends[0]));
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    QVERIFY(!TSingleInstance::PeerIsThisUser(-1));
  }

  // A process of another user that reaches the socket gets no answer, and its files are not
  // taken; needs root to start such a process.
  void anotherUsersStartIsNotServed() {
    if (::geteuid() != 0) QSKIP("only root can start a process as another user");
    QVERIFY(Mode(m_dir->path(), 0777));
    const QString name = m_dir->filePath("sock");
    TSingleInstance instance(name);
    QVERIFY(instance.Listen());
    QVERIFY(Mode(name, 0777));
    QSignalSpy received(&instance, &TSingleInstance::FilesReceived);
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << QStringList{"a.jpg"};
    const QByteArray path = QFile::encodeName(name);

    const pid_t child = ::fork();
    if (child == 0) {
      // Plain system calls only, in the forked copy of this program.
      if (::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0) ::_exit(2);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::_exit(3);
      }
      if (::write(fd, message.constData(), static_cast<size_t>(message.size())) < 0) ::_exit(4);
      char answer = 0;
      ::_exit(::read(fd, &answer, 1) == 1 && answer == '1' ? 0 : 1);
    }
    QVERIFY(child > 0);
    int status = 0;
    bool ended = false;
    QTRY_VERIFY_WITH_TIMEOUT(ended || (ended = ::waitpid(child, &status, WNOHANG) == child), 10000);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 1);
    QTest::qWait(50);
    QCOMPARE(received.count(), 0);
  }

  // A listener of another user that answers as ours would is not handed anything.
  void noFilesGoToAnotherUsersListener() {
    if (::geteuid() != 0) QSKIP("only root can start a process as another user");
    QVERIFY(Mode(m_dir->path(), 0777));
    const QString name = m_dir->filePath("sock");
    const QByteArray path = QFile::encodeName(name);
    const pid_t child = ::fork();
    if (child == 0) {
      if (::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0) ::_exit(2);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
          ::listen(fd, 1) != 0) {
        ::_exit(3);
      }
      const int peer = ::accept(fd, nullptr, nullptr);
      char byte = 0;
      // Takes whatever comes, answers as a running window would.
      const bool got = ::read(peer, &byte, 1) == 1;
      ::send(peer, "1", 1, MSG_NOSIGNAL);
      ::_exit(got ? 0 : 1);
    }
    QVERIFY(child > 0);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(name), 10000);
    TSingleInstance instance(name);
    QVERIFY(!instance.HandOver({"a.jpg"}));
    int status = 0;
    bool ended = false;
    QTRY_VERIFY_WITH_TIMEOUT(ended || (ended = ::waitpid(child, &status, WNOHANG) == child), 10000);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 1);  // nothing was written to it
  }

 private:
  std::unique_ptr<QTemporaryDir> m_dir;
  QByteArray m_runtime;
  QByteArray m_tmp;
};

}  // namespace fotoloom

FOTOLOOM_GUI_TEST_MAIN(fotoloom::SingleInstanceTest)
#include "SingleInstanceTest.moc"
