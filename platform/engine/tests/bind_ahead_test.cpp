// Binding a lazily bound library's calls ahead: they bind where the dynamic loader would (the
// library's own scope before the executable's definitions) and then run without the loader
// binding any of them, as its own log of bindings shows.

#include "platform/engine/bind_ahead.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>
#include <cstdlib>

#include <dlfcn.h>

// What the caller library must not bind to: its own scope (bind_target) comes first.
extern "C" __attribute__((visibility("default"))) int bindAheadAnswer()
{
    return 7;
}

namespace brivane {
namespace {

// Run in a process of its own by the test below, whose loader logs every binding it makes.
TEST(BindAheadChild, LoadsBindsAndCalls)
{
    if (!std::getenv("BRIVANE_BIND_AHEAD_CHILD")) {
        GTEST_SKIP() << "run by BindAhead.CallsRunWithoutTheLoaderBindingThem";
    }
    void* library = ::dlopen(BRIVANE_BIND_CALLER, RTLD_LAZY | RTLD_LOCAL | RTLD_DEEPBIND);
    ASSERT_NE(library, nullptr) << ::dlerror();
    if (!std::getenv("BRIVANE_BIND_AHEAD_SKIP")) {
        EXPECT_GE(bindCallsAhead(library), 2);
    }
    const auto callAnswer = reinterpret_cast<int (*)()>(::dlsym(library, "callAnswer"));
    const auto callLength = reinterpret_cast<int (*)(const char*)>(::dlsym(library, "callLength"));
    ASSERT_TRUE(callAnswer && callLength);
    std::fprintf(stderr, "calls begin\n");
    std::fflush(stderr);
    EXPECT_EQ(callAnswer(), 42);
    EXPECT_EQ(callLength("four"), 4);
    std::fprintf(stderr, "calls end\n");
    std::fflush(stderr);
}

// The loader's bindings logged between the two marks.
QStringList bindingsDuringCalls(bool bindAhead)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("BRIVANE_BIND_AHEAD_CHILD"), QStringLiteral("1"));
    environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("bindings"));
    if (!bindAhead)
        environment.insert(QStringLiteral("BRIVANE_BIND_AHEAD_SKIP"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=BindAheadChild.*")});
    EXPECT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    const QString log = QString::fromLocal8Bit(child.readAllStandardError());
    const qsizetype begin = log.indexOf(QStringLiteral("calls begin"));
    const qsizetype end = log.indexOf(QStringLiteral("calls end"));
    EXPECT_TRUE(begin >= 0 && end > begin);
    QStringList bindings;
    for (const QString& line : log.mid(begin, end - begin).split(u'\n')) {
        if (line.contains(QStringLiteral("binding file")) && line.contains(QStringLiteral("bind_caller")))
            bindings << line;
    }
    return bindings;
}

TEST(BindAhead, CallsRunWithoutTheLoaderBindingThem)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer refuses a library loaded in its own scope first, as the app's is elsewhere";
#endif
    // Without it the loader binds both at their first call: what the log shows is what it saw.
    const QStringList lazy = bindingsDuringCalls(false);
    EXPECT_EQ(lazy.filter(QStringLiteral("`bindAheadAnswer'")).size(), 1) << lazy.join(u'\n').toStdString();
    EXPECT_EQ(lazy.filter(QStringLiteral("`strlen'")).size(), 1) << lazy.join(u'\n').toStdString();
    // Bound ahead (to the same definitions, or the calls would answer otherwise), it binds none.
    const QStringList ahead = bindingsDuringCalls(true);
    EXPECT_TRUE(ahead.isEmpty()) << ahead.join(u'\n').toStdString();
}

TEST(BindAhead, NothingToBindWithoutALibrary)
{
    EXPECT_EQ(bindCallsAhead(nullptr), 0);
}

} // namespace
} // namespace brivane
