/*
 * Settles which process owns a device root by a non-blocking lock, and uses a local socket just to
 * carry the raise request. Acquire either keeps the locked descriptor and starts listening, or
 * closes it and knocks on the owner's socket. Both sides derive the socket name from root and
 * name, so they meet without sharing anything else. The raise handler runs from the owner's Qt
 * event loop, so a request waits until that loop turns.
 */
#include "platform/ui/single_instance.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace ui {

struct SingleInstanceGuard::State {
    std::string root;
    std::string name;
    int fd = -1;
    std::unique_ptr<QLocalServer> server;
    std::function<void()> raise;
};

SingleInstanceGuard::SingleInstanceGuard(std::string deviceRoot, std::string name) : state_(std::make_unique<State>()) {
    state_->root = std::move(deviceRoot);
    state_->name = std::move(name);
}

SingleInstanceGuard::~SingleInstanceGuard() {
    // The server goes before the lock: closing it later could remove the socket of an instance
    // that had just taken the root.
    state_->server.reset();
    if (state_->fd >= 0) {
        flock(state_->fd, LOCK_UN);
        close(state_->fd);
    }
}

std::string SingleInstanceGuard::ServerName(const std::string& deviceRoot, const std::string& name) {
    char resolved[PATH_MAX];
    // Two spellings of one folder, such as a symbolic link and its target, must give one name. A
    // path that cannot be resolved is hashed as given.
    std::string canonical = realpath(deviceRoot.c_str(), resolved) ? std::string(resolved) : deviceRoot;
    // FNV-1a keeps the name the same in every build of the program.
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : canonical + '\n' + name)
        h = (h ^ c) * 1099511628211ull;
    char buf[64];
    std::snprintf(buf, sizeof buf, "veltra-%016llx", static_cast<unsigned long long>(h));
    return buf;
}

bool SingleInstanceGuard::IsHeld() const {
    return state_->fd >= 0;
}

void SingleInstanceGuard::SetRaiseHandler(std::function<void()> handler) {
    state_->raise = std::move(handler);
}

bool SingleInstanceGuard::Acquire() {
    if (IsHeld())
        return true;
    std::string lockPath = state_->root + "/." + state_->name + ".instance";
    // With O_CLOEXEC a program started from this one does not inherit the descriptor and keep the
    // root locked.
    int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return true; // no lock possible (read-only root): run rather than refuse to start
    std::string server = ServerName(state_->root, state_->name);
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        state_->fd = fd;
        // A crashed owner leaves its socket file behind, which would make listen fail. Removing it
        // is right only under the lock.
        QLocalServer::removeServer(QString::fromStdString(server));
        state_->server = std::make_unique<QLocalServer>();
        State* s = state_.get();
        QObject::connect(s->server.get(), &QLocalServer::newConnection, s->server.get(), [s] {
            while (QLocalSocket* peer = s->server->nextPendingConnection()) {
                QObject::connect(peer, &QLocalSocket::readyRead, peer, [s, peer] {
                    if (peer->readAll().contains("raise") && s->raise)
                        s->raise();
                    peer->disconnectFromServer();
                });
                QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            }
        });
        state_->server->listen(QString::fromStdString(server));
        return true;
    }
    close(fd);
    // Another instance holds the root: ask it to come to the front.
    for (int attempt = 0; attempt < 40; ++attempt) {
        // Retrying covers the moment when the owner has its lock but does not listen yet.
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString(server));
        if (socket.waitForConnected(250)) {
            socket.write("raise\n");
            socket.waitForBytesWritten(250);
            socket.disconnectFromServer();
            break;
        }
        QThread::msleep(250);
    }
    return false;
}

} // namespace ui
