#include "platform/qt/instance_lock.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <cstdlib>

namespace torvan {

namespace {

constexpr char kRaiseWord[] = "raise\n";

// The socket beside the lock file.
QString socketPath(const std::string& lockPath) {
  return QString::fromStdString(lockPath + ".raise");
}

}  // namespace

std::string instanceLockFolder() {
  // Only asked for when the desktop set one: Qt would otherwise make a folder of its own
  // under /tmp and warn about it.
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!folder.isEmpty()) return folder.toStdString();
  }
  // Qt gives an empty path for a $TMPDIR that does not exist.
  const QString temp = QDir::tempPath();
  return temp.isEmpty() ? "/tmp" : temp.toStdString();
}

InstanceLock::InstanceLock(const std::string& lockPath)
    : path_(lockPath), lock_(QString::fromStdString(lockPath)) {
  // The game runs for hours; the lock is stale only when its owner is gone, never
  // because of its age.
  lock_.setStaleLockTime(0);
}

InstanceLock::~InstanceLock() {
  if (server_) server_->close();
}

InstanceLock::State InstanceLock::acquire() {
  if (lock_.tryLock(0)) return State::Owned;
  const std::string folder = QFileInfo(QString::fromStdString(path_)).path().toStdString();
  const char* run = std::getenv("XDG_RUNTIME_DIR");
  const char* folderVariable = run && *run ? "XDG_RUNTIME_DIR" : "TMPDIR";
  struct stat st {};
  if (::stat(path_.c_str(), &st) == 0 && st.st_uid != ::geteuid()) {
    // Left in a shared temporary folder by another user's player.
    problem_ = "the lock " + path_ + " belongs to another user (uid " + std::to_string(st.st_uid) +
               "); have it removed, or set " + folderVariable + " to a folder of your own";
    return State::Failed;
  }
  if (lock_.error() == QLockFile::LockFailedError) return State::OtherCopy;
  problem_ = "cannot make the lock " + path_ + " (is " + folder +
             " full or not writable?); make room there, or set " + folderVariable +
             " to a folder you can write";
  return State::Failed;
}

bool InstanceLock::askOwnerToRaise(int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(socketPath(path_));
  if (!socket.waitForConnected(timeoutMs)) return false;
  socket.write(kRaiseWord);
  const bool sent = socket.waitForBytesWritten(timeoutMs);
  socket.disconnectFromServer();
  return sent;
}

void InstanceLock::serveRaiseRequests(std::function<void()> raise) {
  raise_ = std::move(raise);
  server_ = std::make_unique<QLocalServer>();
  // This copy owns the lock, so a socket file left beside it is a dead copy's.
  QLocalServer::removeServer(socketPath(path_));
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(socketPath(path_))) {
    server_.reset();
    return;
  }
  QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
    while (QLocalSocket* s = server_->nextPendingConnection()) {
      auto serve = [this, s] {
        while (s->canReadLine())
          if (s->readLine() == kRaiseWord && raise_) raise_();
      };
      QObject::connect(s, &QLocalSocket::readyRead, s, serve);
      QObject::connect(s, &QLocalSocket::disconnected, s, [s, serve] {
        serve();
        s->deleteLater();
      });
      serve();
    }
  });
}

}  // namespace torvan
