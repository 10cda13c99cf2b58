#include "host/termination_signals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>

#include <sys/socket.h>
#include <unistd.h>

namespace brivane {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT};

// The pair's two ends: the handler writes to [0], the notifier reads [1].
int pipeEnds[2] = {-1, -1};
struct sigaction previous[std::size(kSignals)];

// Only async-signal-safe calls: one byte, dropped when the pipe is full (one pending is enough).
void onTerminationSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[0], &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void()> onSignal, QObject* parent)
    : QObject(parent)
    , onSignal_(std::move(onSignal))
{
    if (pipeEnds[0] >= 0) {
        qWarning("Brivane handles its termination signals once only");
        return;
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeEnds) != 0) {
        qWarning("Brivane cannot watch its termination signals: %s", std::strerror(errno));
        pipeEnds[0] = pipeEnds[1] = -1;
        return;
    }
    notifier_ = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { deliver(); });
    struct sigaction action { };
    action.sa_handler = &onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &action, &previous[i]);
    installed_ = true;
}

TerminationSignals::~TerminationSignals()
{
    if (!installed_)
        return;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &previous[i], nullptr);
    delete notifier_;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void TerminationSignals::deliver()
{
    char scratch[64];
    while (::read(pipeEnds[1], scratch, sizeof scratch) > 0) { }
    // A second signal while the close runs (a dialog that holds it, a hang) ends the process.
    struct sigaction fallback { };
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    for (int signal : kSignals)
        ::sigaction(signal, &fallback, nullptr);
    if (onSignal_)
        onSignal_();
}

} // namespace brivane
