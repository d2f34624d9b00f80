// SPDX-License-Identifier: MIT
// SingleInstance.h: one running arranger per user and X display. The first launch takes an
// exclusive lock on a file in the user's runtime folder and then listens on a local socket
// next to it; a later launch finds the lock taken, hands its arguments over the socket and
// exits. The kernel drops the lock when its holder ends, so a crash leaves nothing stale.
// A relaunch that waits to replace the running instance first takes a second lock, the
// successor's: a launch that finds the instance lock free while a successor waits leaves it to
// the successor and hands over to it. An instance that ends removes its socket before it lets
// its lock go, so a socket that is there belongs to the holder of the lock (or to one that was
// killed). A folder path too long for a socket name is reached through /proc/self/fd.
// Both ends talk only to a peer of the same user (SO_PEERCRED), and the listening end keeps
// listening whatever its clients do: idle, oversized or surplus connections are dropped.
#pragma once

#include "Platform/Log.h"
#include "Platform/Signal.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <memory>
#include <utility>

class QLocalSocket;
class QSocketNotifier;

namespace arvelo {

class SingleInstance {
public:
    enum class Role { primary, secondary, failed };
    enum class Handover {
        delivered,    // the running instance has the arguments (or they wait in its socket)
        tooLarge,     // more than a handover may carry: nothing was sent
        unreachable,  // nobody answered on the socket in time
        untrusted,    // the socket belongs to another user: nothing was sent
        refused,      // the running instance closed the connection without taking the arguments
        unanswered,   // it took the connection but never confirmed the arguments in time (stopped, wedged)
        noSocket,     // no socket name can be made for the runtime folder (socketProblem says why)
    };

    // The lock file and the socket for one X display, in `runtimeFolder`.
    SingleInstance(const QString& runtimeFolder, const QString& displayName);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // The user's private runtime folder: $XDG_RUNTIME_DIR, else a folder of this user's in
    // the temporary folder, created 0700 when missing. A folder that is a symbolic link,
    // belongs to another user or that others may write is refused: `path` is then empty and
    // `problem` says why.
    struct RuntimeFolder {
        QString path;
        QString problem;
    };
    static RuntimeFolder userRuntimeFolder();
    static RuntimeFolder userRuntimeFolder(const QString& xdgRuntimeDir, const QString& temporaryFolder);
    // A display name ("localhost:10.0", ":1") as a file-name part ("localhost_10", "1").
    static QString displayKey(const QString& displayName);

    // Takes the lock when it is free and no relaunch waits to take it. With `waitSeconds` > 0
    // (a relaunch waiting for the instance it replaces to end) the successor's lock is taken
    // first and the instance lock is waited for that long; the successor's lock is held until
    // listen() is done.
    Role claim(double waitSeconds = 0);

    // Primary: listens for later launches; each one's arguments are told by handoverDidArrive on
    // the main loop. False when the socket cannot be set up.
    bool listen();
    // Why no socket name can be made for the runtime folder; empty when one can.
    const QString& socketProblem() const { return socketProblem_; }
    platform::Signal<const QStringList&> handoverDidArrive;
    // A later launch's connection could not be taken for want of a file descriptor.
    platform::Signal<> descriptorsDidRunOut;
    // Where the listening end says what it dropped or could not do.
    void setLogger(platform::Logger logger) { logger_ = std::move(logger); }

    // Secondary: gives the running instance these arguments.
    Handover handOver(const QStringList& arguments, double timeoutSeconds);

    // Whether a list of arguments fits in one handover.
    static bool fitsHandover(const QStringList& arguments);

    const QString& lockPath() const { return lockPath_; }
    const QString& socketPath() const { return socketPath_; }

    // The user whose peers are trusted (this process's effective user unless a test says
    // otherwise), and how long a connection may take to deliver its message.
    void setTrustedUser(uid_t user) { trustedUser_ = user; }
    void setClientTimeout(double seconds) { clientTimeoutSeconds_ = seconds; }
    // Connections being read now.
    int openConnections() const { return clients_; }

    // The wire form of a handover: a length-prefixed list of UTF-8 strings. decode() gives
    // nothing while the bytes are incomplete, and `bad` when they can never make a message.
    static QByteArray encode(const QStringList& arguments);
    struct Decoded {
        bool complete = false;
        bool bad = false;
        QStringList arguments;
    };
    static Decoded decode(const QByteArray& bytes);

private:
    platform::Logger logger_;
    void acceptPending();
    void pauseAccepting(int error);
    void adopt(int descriptor);
    void readFrom(QLocalSocket* socket);
    // Whether a relaunch holds the successor's lock now.
    bool successorWaiting() const;
    void releaseSuccession();

    QString lockPath_;
    QString successorPath_;
    QString socketPath_;
    // The name the socket is bound and reached by: its path, or the path through the runtime
    // folder's descriptor where the path is too long; empty when neither fits.
    QByteArray socketAddress_;
    QString socketProblem_;
    int folderFd_ = -1;
    int successorFd_ = -1;
    int lockFd_ = -1;
    int listenFd_ = -1;
    uid_t trustedUser_;
    double clientTimeoutSeconds_;
    int clients_ = 0;
    bool reportedFull_ = false;
    bool acceptFailing_ = false;                 // told once until a connection is taken again
    std::unique_ptr<QSocketNotifier> notifier_;  // also the parent of the open connections
};

}  // namespace arvelo
