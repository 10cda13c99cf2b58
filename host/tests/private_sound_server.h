#pragma once

// What the audio tests share to run a PulseAudio of their own: its environment in the test's
// folder, its start with a null sink and the modules a test adds, its default device, its end.

#include "platform/testing/test_support.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <csignal>

#include <sys/types.h>

namespace brivane::testing {

// The environment of a server that keeps its home and runtime files in `folder`.
inline QProcessEnvironment soundServerEnvironment(const QString& folder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), folder);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
    env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), folder);
    return env;
}

// Starts `server` (the pulseaudio executable) in `process` on `env`: no configuration of its
// own, never idle-exiting, anonymous clients on the socket file `socket`, the null sink
// "brivane_null", then `moreArguments`. False when it does not start.
inline bool startSoundServer(QProcess& process, const QString& server, const QProcessEnvironment& env,
                             const QString& socket, const QStringList& moreArguments = {})
{
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(server,
                  QStringList{QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                              QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                              QStringLiteral("--log-level=error"), QStringLiteral("-L"),
                              QStringLiteral("module-native-protocol-unix socket=%1 auth-anonymous=1").arg(socket),
                              QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=brivane_null")} +
                      moreArguments);
    return process.waitForStarted();
}

// Makes `device` the default of the server at `address` with pactl's `command` (such as
// "set-default-sink"), retrying while the server is still starting.
inline bool setSoundServerDefault(const QString& address, const QString& command, const QString& device)
{
    const QStringList setDefault{QStringLiteral("-s"), address, command, device};
    return spinUntil([&] { return QProcess::execute(QStringLiteral("pactl"), setDefault) == 0; }, 15000);
}

// Ends a helper process started by the test by its process id and waits for it.
inline void endByProcessId(QProcess& process)
{
    if (process.processId() > 0)
        ::kill(pid_t(process.processId()), SIGTERM);
    process.waitForFinished();
}

} // namespace brivane::testing
