/*
 * Registers the whole plugin set on a fresh messenger and checks it three ways: the order of the
 * keys, the separately published key list, and the lookup of services by type. Nothing is started
 * beyond registration, apart from two small questions put to the services found.
 */
#include "host/plugins.h"
#include "platform/channels/messenger.h"
#include "platform/engine/plugin_registry.h"
#include "platform/plugins/audio_player.h"
#include "platform/plugins/basic_services.h"
#include "platform/plugins/connectivity.h"
#include "platform/plugins/local_authenticator.h"
#include "platform/plugins/local_notifications.h"
#include "platform/plugins/text_to_speech.h"
#include "platform/preferences/preferences_backend.h"

#include <gtest/gtest.h>

using namespace brivane;

namespace {

TEST(Plugins, RegisteredOnceInTheFixedOrder)
{
    Messenger messenger;
    PluginRegistry registry(messenger.hostEnd());
    registerGeneratedPlugins(registry);
    const QStringList expected{QStringLiteral("AudioSessionPlugin"),   QStringLiteral("ConnectivityPlugin"),
                               QStringLiteral("DeviceInfoPlugin"),     QStringLiteral("FilePickerPlugin"),
                               QStringLiteral("FileSelectorPlugin"),   QStringLiteral("LocalNotificationsPlugin"),
                               QStringLiteral("DeviceTimeZonePlugin"), QStringLiteral("TextToSpeechPlugin"),
                               QStringLiteral("GoogleSignInPlugin"),   QStringLiteral("InAppReviewPlugin"),
                               QStringLiteral("AudioPlayerPlugin"),    QStringLiteral("LocalAuthPlugin"),
                               QStringLiteral("PackageInfoPlugin"),    QStringLiteral("PdfRendererPlugin"),
                               QStringLiteral("AudioRecorderPlugin"),  QStringLiteral("CrashReportsPlugin"),
                               QStringLiteral("SharePlugin"),          QStringLiteral("PreferencesPlugin"),
                               QStringLiteral("UrlLauncherPlugin")};
    // Lists compare element by element, so a plugin that is missing, doubled or moved fails here;
    // a new plugin needs its key at the right place in the expected list.
    EXPECT_EQ(registry.keys(), expected);
    EXPECT_EQ(generatedPluginKeys(), expected);

    // The lookup goes by C++ type and gives null for a type nobody registered, so these lines show
    // that the plugins also publish their services.
    EXPECT_NE(registry.find<PreferencesBackend>(), nullptr);
    EXPECT_NE(registry.find<UrlLauncher>(), nullptr);
    EXPECT_NE(registry.find<DeviceTimeZone>(), nullptr);
    EXPECT_NE(registry.find<LocalNotifications>(), nullptr);
    EXPECT_NE(registry.find<ConnectivityWatcher>(), nullptr);
    EXPECT_NE(registry.find<LocalAuthenticator>(), nullptr);
    EXPECT_NE(registry.find<AudioPlayerPlugin>(), nullptr);
    EXPECT_NE(registry.find<TextToSpeech>(), nullptr);
    EXPECT_FALSE(registry.find<DeviceTimeZone>()->localTimeZone().isEmpty());
    // A javascript address must be refused before anything tries to open it.
    EXPECT_FALSE(registry.find<UrlLauncher>()->canLaunch(QUrl(QStringLiteral("javascript:alert(1)"))));
}

} // namespace
