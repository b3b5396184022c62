#include "platform/qt/instance_lock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace torvan {

namespace {

constexpr std::string_view kRaiseWord = "raise\n";
// What a copy may send before it is cut off: the word, with room to spare.
constexpr std::size_t kMostBytes = 64;

// The socket beside the lock file. A plain Unix socket rather than Qt's local sockets:
// Qt Network and the libraries it pulls in cost every start about 1.2 MB for one word.
std::string socketPath(const std::string& lockPath) {
  return lockPath + ".raise";
}

std::optional<sockaddr_un> addressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

// Waits for `events` on fd until the time left runs out; false on time-out or error.
bool waitFor(int fd, short events, int timeoutMs) {
  pollfd p{fd, events, 0};
  for (;;) {
    const int n = ::poll(&p, 1, timeoutMs);
    if (n < 0 && errno == EINTR) continue;
    return n == 1 && (p.revents & events) != 0;
  }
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
  for (auto& [fd, client] : clients_) {
    delete client.notifier;
    ::close(fd);
  }
  if (listener_ >= 0) {
    delete accepting_;
    ::close(listener_);
    ::unlink(socketPath(path_).c_str());
  }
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
  const auto address = addressOf(socketPath(path_));
  if (!address) return false;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool sent = false;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0 ||
      (errno == EAGAIN && waitFor(fd, POLLOUT, timeoutMs))) {
    std::size_t done = 0;
    while (done < kRaiseWord.size()) {
      const ssize_t n =
          ::send(fd, kRaiseWord.data() + done, kRaiseWord.size() - done, MSG_NOSIGNAL);
      if (n > 0) {
        done += std::size_t(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && errno == EAGAIN && waitFor(fd, POLLOUT, timeoutMs)) {
        continue;
      } else {
        break;
      }
    }
    sent = done == kRaiseWord.size();
  }
  ::close(fd);
  return sent;
}

void InstanceLock::serveRaiseRequests(std::function<void()> raise) {
  raise_ = std::move(raise);
  const std::string path = socketPath(path_);
  const auto address = addressOf(path);
  if (!address) return;
  // This copy owns the lock, so a socket left beside it is a dead copy's. Anything else
  // there is not ours and stays; the other copies then only end.
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) return;
    ::unlink(path.c_str());
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  // Only this user may connect: the socket is made without any permission for others.
  const mode_t before = ::umask(0077);
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0;
  ::umask(before);
  if (!bound || ::listen(fd, 8) != 0) {
    ::close(fd);
    return;
  }
  listener_ = fd;
  accepting_ = new QSocketNotifier(fd, QSocketNotifier::Read);
  QObject::connect(accepting_, &QSocketNotifier::activated, accepting_, [this] { acceptCopies(); });
}

void InstanceLock::acceptCopies() {
  for (;;) {
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      return;  // none left (EAGAIN), or a copy that gave up before it was taken
    }
    Client& client = clients_[fd];
    client.notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    QObject::connect(client.notifier, &QSocketNotifier::activated, client.notifier,
                     [this, fd] { readCopy(fd); });
    readCopy(fd);
  }
}

void InstanceLock::readCopy(int fd) {
  auto it = clients_.find(fd);
  if (it == clients_.end()) return;
  Client& client = it->second;
  bool done = false;
  for (;;) {
    char block[kMostBytes];
    const ssize_t n = ::recv(fd, block, sizeof block, 0);
    if (n > 0) {
      client.received.append(block, std::size_t(n));
      if (client.received.size() <= kMostBytes) continue;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      break;  // more to come
    }
    done = true;  // the copy hung up, failed, or sent more than a word
    break;
  }
  // The word counts as soon as it is whole, whether or not the copy has hung up yet.
  if (!client.raised && client.received.substr(0, kRaiseWord.size()) == kRaiseWord) {
    client.raised = true;
    if (raise_) raise_();
  }
  if (done) {
    client.notifier->setEnabled(false);
    client.notifier->deleteLater();
    ::close(fd);
    clients_.erase(it);
  }
}

}  // namespace torvan
