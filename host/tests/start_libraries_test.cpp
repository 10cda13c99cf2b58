// What the program's start maps: the host with its plug-ins, the platform and the app library,
// loaded as the host loads them, bring none of the libraries that only later work needs. Each of
// those lives in a module beside the executable, loaded with its first use; a dependency added
// to the start by mistake costs every start its mapping time.
// A binary of its own that links only the host's code and its tests' main.

#include "host/plugins.h"
#include "platform/engine/engine.h"
#include "platform/engine/plugin_registry.h"
#include "platform/testing/loaded_libraries.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using namespace brivane;
using brivane::testing::isLibraryLoaded;

TEST(StartLibraries, TheStartBringsNoModulesLibraries)
{
    registerGeneratedPlugins(PluginRegistry::instance());
    AppLibrary app(QCoreApplication::applicationDirPath() + QStringLiteral("/libApp.so"));
    QString error;
    ASSERT_NE(app.entry(&error), nullptr) << error.toStdString();

    for (const char* later : {"libQt6Network.so", "libQt6Pdf.so", "libQt6TextToSpeech.so", "libQt6Multimedia.so",
                              "libavcodec.so", "libtesseract.so", "libQCoro6Network.so", "libgssapi_krb5.so"})
        EXPECT_FALSE(isLibraryLoaded(later)) << later << " is loaded by the start";
}
