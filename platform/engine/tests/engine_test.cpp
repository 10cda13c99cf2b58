#include "platform/channels/messenger.h"
#include "platform/engine/engine.h"
#include "platform/engine/plugin_registry.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <dlfcn.h>

namespace brivane {
namespace {

struct EngineParts {
    EngineView view;
    Engine engine{view, Messenger::instance().appEnd(), PluginRegistry::instance()};
};

TEST(Engine, RunsTheEntryOfTheLibraryLoadedBesideIt)
{
    AppEntryFunction entry = nullptr;
    {
        AppLibrary library(QCoreApplication::applicationDirPath() + QStringLiteral("/libbrivane_fake_app.so"));
        EngineParts parts;
        QString error;
        EXPECT_EQ(parts.engine.run(library, &error), 7);
        EXPECT_TRUE(error.isEmpty());
        EXPECT_EQ(parts.view.objectName(), QStringLiteral("startedByFakeApp"));
        entry = library.entry();
    }
    // The app's code stays loaded once the object that loaded it is gone.
    ASSERT_NE(entry, nullptr);
    EngineContext context;
    EXPECT_EQ(entry(&context), 7);
}

TEST(Engine, AMissingLibraryFailsWithTheLoadersReason)
{
    QString error;
    {
        AppLibrary library(QCoreApplication::applicationDirPath() + QStringLiteral("/libNoSuchApp.so"));
        EngineParts parts;
        EXPECT_EQ(parts.engine.run(library, &error), -1);
    }
    EXPECT_TRUE(error.contains(QStringLiteral("libNoSuchApp.so"))) << qPrintable(error);
}

TEST(Engine, ALibraryDroppedUnusedWaitsForItsLoad)
{
    // A library of its own, which no other test has loaded: once the object is gone the worker
    // has finished, so the library is in the process and nothing is left loading it.
    const QByteArray path =
        (QCoreApplication::applicationDirPath() + QStringLiteral("/libbrivane_fake_app_unused.so")).toLocal8Bit();
    ASSERT_EQ(::dlopen(path.constData(), RTLD_LAZY | RTLD_NOLOAD), nullptr);
    {
        AppLibrary library(QString::fromLocal8Bit(path));
    }
    void* loaded = ::dlopen(path.constData(), RTLD_LAZY | RTLD_NOLOAD);
    EXPECT_NE(loaded, nullptr);
    if (loaded)
        ::dlclose(loaded);
}

} // namespace
} // namespace brivane
