#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalSocket;

namespace fotoloom {

// One window per user: a later start hands its files to the running program over a local
// socket and ends, and the running program takes them as if they were dropped on it.
class TSingleInstance : public QObject {
  Q_OBJECT

 public:
  // The socket of this user's Fotoloom, named with the user id, in a folder that only the
  // user can enter: the runtime folder (XDG_RUNTIME_DIR), else "fotoloom-<uid>" in the
  // temporary folder, made if need be. Empty when that folder is not private (see
  // IsPrivateFolder): then there is no single instance, and every start opens its own window.
  static QString DefaultServerName();
  // True for a folder itself (not a link to one) owned by this user with mode 0700.
  static bool IsPrivateFolder(const QString& path);
  // True when the process at the other end of the connected local socket `fd` runs as this
  // user; no files go to or come from anyone else.
  static bool PeerIsThisUser(qintptr fd);

  explicit TSingleInstance(QString server_name, QObject* parent = nullptr);

  // Sends `paths` to a running Fotoloom of this user; true once it has taken them. False when
  // none answers in time or the one answering is not this user's, and the caller goes on as
  // the first start.
  bool HandOver(const QStringList& paths);
  // Starts answering later starts. A socket left behind by a crashed start (one that nobody
  // listens on) is removed and taken over; false when another program holds the name or
  // there is no name. Connections from other users are closed unread.
  bool Listen();

 signals:
  // A later start handed these paths over.
  void FilesReceived(const QStringList& paths);

 private:
  void Accept();
  void Read(QLocalSocket* socket);

  QString m_name;
  QLocalServer m_server;
};

}  // namespace fotoloom
