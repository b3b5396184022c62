// One windowed player at a time. The lock file lives in the user's runtime folder
// ($XDG_RUNTIME_DIR), or in the temporary folder where there is none; beside it, a Unix
// socket of the same name (only its owner may connect) through which a second copy asks
// the first to bring its window to the front before it ends.
#pragma once

#include <QLockFile>
#include <QString>
#include <functional>
#include <map>
#include <string>

class QSocketNotifier;

namespace torvan {

// The folder of the lock: the runtime folder when there is one, else the temporary one.
std::string instanceLockFolder();

class InstanceLock {
 public:
  enum class State {
    Owned,      // this copy runs
    OtherCopy,  // a copy of this user runs already
    Failed,     // no lock could be had: problem() says why and what to do
  };

  explicit InstanceLock(const std::string& lockPath);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  State acquire();
  // One line for the player when acquire gave Failed.
  const std::string& problem() const { return problem_; }
  // A second copy: asks the copy that owns the lock to raise its window. Needs a
  // QCoreApplication. Returns whether the request was delivered.
  bool askOwnerToRaise(int timeoutMs = 1000);
  // The owner: runs `raise` whenever another copy asks, from the event loop.
  void serveRaiseRequests(std::function<void()> raise);

  const std::string& path() const { return path_; }

 private:
  // A copy that connected, while it sends its word.
  struct Client {
    QSocketNotifier* notifier = nullptr;
    std::string received;
    bool raised = false;
  };
  void acceptCopies();
  void readCopy(int fd);

  std::string path_;
  QLockFile lock_;
  int listener_ = -1;
  QSocketNotifier* accepting_ = nullptr;
  std::map<int, Client> clients_;
  std::function<void()> raise_;
  std::string problem_;
};

}  // namespace torvan
