#pragma once

// One running app per profile. Two processes on one data folder would each keep their own
// picture of the database and the preferences and overwrite each other's changes, so the first
// holds a lock file in the data folder for its whole run and listens on a local socket named
// after the folder; a later start finds the lock, asks the running one to come forward, and
// ends. A lock left by a process that no longer runs is taken over: the lock is the system's
// lock on the open file, which ends with the process holding it.
//
//   SingleInstance instance(dataFolder);
//   if (!instance.becomePrimary()) { instance.askPrimaryToShow(); return 0; }
//   connect(&instance, &SingleInstance::showRequested, ...);

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <unordered_map>

class QSocketNotifier;
class QTimer;

namespace brivane {

inline constexpr char kInstanceLockFileName[] = "brivane.lock";

// The socket is the user's alone, yet any of the user's programs can open connections to it:
// at most `kMaxConnections` are held (a new one closes the oldest), each is closed when it has
// sent no request within `kConnectionTimeoutMs`, and when accepting fails (out of descriptors)
// the socket is not watched again for `kAcceptRetryMs`, so a full table never spins the GUI
// thread.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxConnections = 8;
    static constexpr int kConnectionTimeoutMs = 2000;
    static constexpr int kAcceptRetryMs = 1000;

    explicit SingleInstance(QString dataFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the profile's lock and starts listening; false when another live process has it.
    bool becomePrimary();
    // From a start that did not get the lock: tells the running one to show its window. False
    // when it could not be reached (it may be starting or ending).
    bool askPrimaryToShow() const;

    // The name of the profile's socket, the same for every process on that data folder: a file of
    // that name in the temporary folder, where builds on Qt's local server put it too.
    QString serverName() const;

signals:
    // A later start asked for the window.
    void showRequested();

private:
    // Binds the profile's socket and watches it for later starts; a failure only warns, since the
    // lock alone keeps the profile to one process.
    void listenForLaterStarts();
    void acceptConnections();
    // Reads a connection's request once and closes it.
    void readRequest(int fd);
    void closeConnection(int fd);

    QString folder_;
    int lockFd_ = -1;
    int listenFd_ = -1;
    // The socket file this process bound, removed again when it ends.
    QByteArray boundPath_;
    // Children of this object, named "instanceListener" and "instanceAcceptRetry".
    QSocketNotifier* listener_ = nullptr;
    QTimer* acceptRetry_ = nullptr;
    // The open connections of later starts by descriptor: the notifier that reads each, the
    // timer that ends it ("instanceConnectionTimeout") and its place in the order of accepts.
    struct Connection {
        QSocketNotifier* notifier = nullptr;
        QTimer* timeout = nullptr;
        quint64 order = 0;
    };
    std::unordered_map<int, Connection> connections_;
    quint64 accepted_ = 0;
};

// Brings a window to the front: back from minimised, raised and given the focus.
void bringWindowForward(class QWidget* window);

} // namespace brivane
