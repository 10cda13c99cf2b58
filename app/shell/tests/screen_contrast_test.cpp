// Texts and icons found too faint in a real window, read back from the pixels the screens paint
// in both themes: the colours they are meant to have pass on paper, the faults were in how the
// screens applied them.

#include "app/shell/tests/shell_fixtures.h"

#include "app/l10n/app_texts_lookup.h"
#include "app/library/library_tiles.h"
#include "app/shell/app_root.h"
#include "app/ui/theme/tests/contrast_probe.h"
#include "platform/router/router.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QLabel>

#include <algorithm>

using namespace brivane;
using namespace brivane::testing;

namespace {

constexpr const char* kModes[] = {"light", "dark"};

struct ThemedApp {
    FakeStore fake;
    std::unique_ptr<AppScope> scope;

    explicit ThemedApp(const char* themeMode, StartupValues values = settledStudent())
    {
        values.themeModeText = QString::fromLatin1(themeMode);
        values.localeText = QStringLiteral("en");
        // With the overrides the app starts with, so controls have the actions they have there.
        scope = scopeFor(values, fake.store, nullptr, baseProviderOverrides());
        scope->resize(1440, 900);
        scope->mountRoot();
        scope->show();
        drainEvents();
    }
    void go(const char* location)
    {
        static_cast<AppRoot*>(scope->root())->router().go(QString::fromLatin1(location));
        drainEvents();
    }
    template <typename W>
    W* find(const char* name)
    {
        return scope->findChild<W*>(QString::fromLatin1(name));
    }
    // What `widget` shows, inside it shrunk by `inset` on every side.
    ShownContrast shown(const QWidget* widget, QMargins inset = {})
    {
        // Colours fade when a control changes state (a button enabled once its action is known):
        // read the pixels once every fade has ended, not a frame of one.
        const bool settled = spinUntil([this] {
            const auto animations = scope->findChildren<QAbstractAnimation*>();
            return std::none_of(animations.begin(), animations.end(), [](const QAbstractAnimation* animation) {
                return animation->state() == QAbstractAnimation::Running && animation->loopCount() != -1;
            });
        });
        EXPECT_TRUE(settled) << "a colour was still fading";
        const QRect area(widget->mapTo(scope.get(), QPoint(0, 0)), widget->size());
        return shownContrast(scope->grab().toImage(), area.marginsRemoved(inset));
    }
};

std::string describe(const ShownContrast& shown)
{
    return shown.ink.name().toStdString() + " on " + shown.surface.name().toStdString() + " is " +
        QString::number(shown.ratio, 'f', 2).toStdString() + ":1";
}

} // namespace

TEST(ScreenContrast, TheHomeGreetingReachesAa)
{
    for (const char* mode : kModes) {
        SCOPED_TRACE(mode);
        ThemedApp app(mode);
        app.go("/home");
        auto* greeting = app.find<QLabel>("home-greeting");
        ASSERT_NE(greeting, nullptr);
        ASSERT_FALSE(greeting->text().isEmpty());
        const ShownContrast shown = app.shown(greeting);
        EXPECT_GE(shown.ratio, kTextContrast) << describe(shown);
    }
}

TEST(ScreenContrast, TheNewNotebookTilesLabelReachesAa)
{
    for (const char* mode : kModes) {
        SCOPED_TRACE(mode);
        ThemedApp app(mode);
        app.go("/notebooks");
        // The tile comes with the notebook list, once the database has answered.
        NewNotebookTile* tile = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            for (NewNotebookTile* shown : app.scope->findChildren<NewNotebookTile*>(QStringLiteral("newNotebookTile")))
                if (shown->isVisible())
                    tile = shown;
            return tile != nullptr;
        }));
        // Only the band of the label, between the outline and away from the plus above it.
        const QRect label = tile->labelArea();
        const ShownContrast shown =
            app.shown(tile,
                      QMargins(label.left() + label.width() / 4, label.top(),
                               tile->width() - label.right() + label.width() / 4, tile->height() - label.bottom()));
        EXPECT_GE(shown.ratio, kTextContrast) << describe(shown);
    }
}

TEST(ScreenContrast, TheNoteOnAnUnavailableInputCardReachesAa)
{
    const QString note = lookupAppTexts(u"en")->inkInputNoTabletFound();
    for (const char* mode : kModes) {
        SCOPED_TRACE(mode);
        StartupValues values = settledStudent();
        values.inputSetup = InputSetup::keyboard; // and no pen seen on this computer
        ThemedApp app(mode, values);
        app.go("/input?again=1");
        auto* card = app.find<QWidget>("input-setup-pen");
        ASSERT_NE(card, nullptr);
        ASSERT_FALSE(card->isEnabled());
        const QLabel* shownNote = nullptr;
        for (const QLabel* label : card->findChildren<QLabel*>())
            if (label->text() == note)
                shownNote = label;
        ASSERT_NE(shownNote, nullptr);
        const ShownContrast shown = app.shown(shownNote);
        EXPECT_GE(shown.ratio, kTextContrast) << describe(shown);
    }
}

TEST(ScreenContrast, TheProfileButtonsPersonReachesAa)
{
    for (const char* mode : kModes) {
        SCOPED_TRACE(mode);
        ThemedApp app(mode);
        app.go("/home");
        auto* profile = app.find<QWidget>("home-profile");
        ASSERT_NE(profile, nullptr);
        // Without a profile name: the person, an icon (its thin strokes never reach full white).
        const ShownContrast shown = app.shown(profile, QMargins(8, 8, 8, 8));
        EXPECT_GE(shown.ratio, kGraphicContrast) << describe(shown);
    }
}
