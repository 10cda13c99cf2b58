#pragma once

// The killing half of the tests that an apply survives its process being killed: this test
// program runs again as the helper, writing into the folder it is given, and is killed without
// warning while its third page is being applied (or soon after).

#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QLatin1String>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <csignal>

namespace brivane::testing {

// Runs only the test `helperTest` with `folderVariable` naming `folder` and kills it once it has
// printed "applying 2". Call it inside ASSERT_NO_FATAL_FAILURE.
inline void killHelperWhileApplying(const char* folderVariable, const QString& folder, const char* helperTest)
{
    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(folderVariable), folder);
    helper.setProcessEnvironment(environment);
    helper.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=") + QLatin1String(helperTest)});
    ASSERT_TRUE(helper.waitForStarted());
    QByteArray output;
    ASSERT_TRUE(spinUntil(
        [&] {
            output += helper.readAllStandardOutput();
            return output.contains("applying 2");
        },
        60000));
    ::kill(pid_t(helper.processId()), SIGKILL);
    ASSERT_TRUE(helper.waitForFinished());
}

} // namespace brivane::testing
