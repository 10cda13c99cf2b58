// Stylus actions and the contextual tool menu: what each action does, the default source, and
// the menu's entries, pictures, check mark and choice.

#include "app/editor/wiring/pencil_actions.h"

#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/ui/theme/app_theme.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QStyle>

#include <cmath>
#include <memory>

namespace brivane {
namespace {

using testing::drainEvents;
using testing::spinUntil;

// The two sheet callbacks only append a string to `opened`, so a test reads from one list which
// sheets were asked for, in what order and with which targets, and no real sheet appears.
class PencilActionsTest : public ::testing::Test {
protected:
    QWidget screen;
    InkToolSettings settings;
    QStringList opened;
    PencilSheets sheets{[this](QWidget* s, InkToolSettings* t) { opened << sheetCall("options", s, t); },
                        [this](QWidget* s, InkToolSettings* t) { opened << sheetCall("palette", s, t); }};

    void SetUp() override
    {
        installAppTexts(&screen, lookupAppTexts(QStringLiteral("en")));
        screen.setGeometry(40, 30, 400, 300);
        screen.show();
    }
    // A test may end with a menu still open. Closing it and then draining the events lets any work
    // posted by the close run while the screen and the settings still exist.
    void TearDown() override
    {
        for (QMenu* menu : screen.findChildren<QMenu*>())
            menu->close();
        drainEvents();
    }
    // The bare name comes back only if both pointers are the fixture's own. Any other target adds
    // a suffix, so a plain comparison with "palette" checks the arguments as well.
    QString sheetCall(const char* name, QWidget* s, InkToolSettings* t) const
    {
        return QString::fromLatin1(name) + (s == &screen && t == &settings ? "" : " (wrong target)");
    }
    // A closed menu can remain a child of the screen until it is deleted, so being a child is not
    // enough and visibility decides.
    QMenu* shownMenu() const
    {
        for (QMenu* menu : screen.findChildren<QMenu*>())
            if (menu->isVisible())
                return menu;
        return nullptr;
    }
    // A checked entry gets a trailing star, so one list comparison covers the texts, their order
    // and the check mark: "Lasso*" is the checked Lasso.
    static QStringList entries(const QMenu& menu)
    {
        QStringList texts;
        for (const QAction* action : menu.actions())
            texts << action->text() + (action->isChecked() ? "*" : "");
        return texts;
    }
};

TEST_F(PencilActionsTest, EachActionDoesItsPart)
{
    // The same action goes both ways: from the pen to the eraser, then from the eraser back to the
    // pen.
    handlePencilAction(&screen, &settings, {PencilAction::switchEraser, std::nullopt}, sheets);
    EXPECT_EQ(settings.tool, InkTool::eraser);
    handlePencilAction(&screen, &settings, {PencilAction::switchEraser, std::nullopt}, sheets);
    EXPECT_EQ(settings.tool, InkTool::pen);
    // Choosing the highlighter leaves the pen as the previous tool, which is what the next action
    // returns to.
    settings.setCurrentTool(InkTool::highlighter);
    handlePencilAction(&screen, &settings, {PencilAction::switchPrevious, std::nullopt}, sheets);
    EXPECT_EQ(settings.tool, InkTool::pen);
    handlePencilAction(&screen, &settings, {PencilAction::ignore, std::nullopt}, sheets);
    EXPECT_EQ(settings.tool, InkTool::pen);
    EXPECT_TRUE(opened.isEmpty());

    handlePencilAction(&screen, &settings, {PencilAction::showColorPalette, std::nullopt}, sheets);
    handlePencilAction(&screen, &settings, {PencilAction::showInkAttributes, std::nullopt}, sheets);
    EXPECT_EQ(opened, (QStringList{"palette", "options"}));
    EXPECT_EQ(shownMenu(), nullptr);

    // The event's position is in the screen's own coordinates, and the menu has to appear at the
    // matching global point.
    handlePencilAction(&screen, &settings, {PencilAction::showContextualPalette, QPointF(20, 10)}, sheets);
    QMenu* menu = shownMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->pos(), screen.mapToGlobal(QPoint(20, 10))); // top-left at the stylus
}

TEST_F(PencilActionsTest, TheDefaultSourceNeverEmits)
{
    ProviderContainer container;
    auto source = container.read(pencilActionSourceProvider);
    ASSERT_TRUE(source);
    int events = 0;
    bool done = false;
    // The third callback reports the end of the stream. The source must finish by itself, not
    // merely stay silent, so `done` is checked next to the zero count.
    auto sub = source->events().listen([&](const PencilEvent&) { ++events; }, {}, [&] { done = true; });
    drainEvents();
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(done);
    EXPECT_EQ(pencilActionName(PencilAction::switchEraser), "PencilAction.switchEraser");
    EXPECT_EQ(pencilActionName(PencilAction::showContextualPalette), "PencilAction.showContextualPalette");
}

TEST_F(PencilActionsTest, MenuListsTheToolsWithTheCurrentOneChecked)
{
    settings.setCurrentTool(InkTool::lasso);
    // The test owns a menu that is built but not shown, so it is destroyed at the end of the test,
    // before the fixture's screen.
    std::unique_ptr<QMenu> menu(buildContextualToolMenu(&screen, &settings));
    EXPECT_EQ(entries(*menu), (QStringList{"Pen", "Highlighter", "Eraser", "Lasso*", "Text", "Move"}));
    EXPECT_EQ(menu->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, menu.get()), 24);

    // Pictures for pen, highlighter and eraser (the pen in its colour); an empty square otherwise.
    auto picture = [&](int index) { return menu->actions()[index]->icon().pixmap(QSize(24, 24)).toImage(); };
    // One pixel that is not fully transparent is enough. This tells a drawn picture from an empty
    // one and says nothing about what is drawn.
    auto painted = [](const QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 0)
                    return true;
        return false;
    };
    for (int index : {0, 1, 2}) {
        SCOPED_TRACE(index);
        EXPECT_TRUE(painted(picture(index)));
    }
    for (int index : {3, 4, 5}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(painted(picture(index)));
    }

    // The lasso stays the current tool through this change, so its check mark must survive
    // although its index moves from 3 to 2.
    settings.applyInputSetup(InputSetup::keyboard); // no pen input: no pen entry
    std::unique_ptr<QMenu> keyboard(buildContextualToolMenu(&screen, &settings));
    EXPECT_EQ(entries(*keyboard), (QStringList{"Highlighter", "Eraser", "Lasso*", "Text", "Move"}));
}

TEST_F(PencilActionsTest, APenColourTooCloseToTheMenuIsRinged)
{
    // The default pen is near black: on the dark theme's menu the pen's ink parts get a ring in
    // the theme's text colour; on the light menu they stand out by themselves.
    const auto ringPixels = [this](const AppTheme& theme) {
        // The theme goes in before the menu is built, because the pictures are made for the theme
        // in force at that time.
        installAppTheme(&screen, theme);
        std::unique_ptr<QMenu> menu(buildContextualToolMenu(&screen, &settings));
        const QImage pen = menu->actions()[0]->icon().pixmap(QSize(24, 24)).toImage();
        const QColor ring = theme.scheme.onSurface;
        int count = 0;
        for (int y = 0; y < pen.height(); ++y)
            for (int x = 0; x < pen.width(); ++x) {
                const QColor c = pen.pixelColor(x, y);
                // Faint edge pixels are skipped, and the three channel differences are added up:
                // 8, 8 and 7 give 23 and count as ring, while 8, 8 and 8 give 24 and do not.
                if (c.alpha() > 200 &&
                    std::abs(c.red() - ring.red()) + std::abs(c.green() - ring.green()) +
                            std::abs(c.blue() - ring.blue()) <
                        24)
                    ++count;
            }
        return count;
    };
    EXPECT_GT(ringPixels(darkAppTheme()), 0);
    // The count cannot tell ink from ring, so zero also means that no solid pixel of the pen
    // itself comes this close to the light theme's text colour.
    EXPECT_EQ(ringPixels(lightAppTheme()), 0);
}

TEST_F(PencilActionsTest, PickingAnEntrySelectsItsToolAndDismissingChangesNothing)
{
    showContextualToolMenu(&screen, &settings, std::nullopt);
    QMenu* menu = shownMenu();
    ASSERT_NE(menu, nullptr);
    // Without a position the menu opens at the screen's centre.
    EXPECT_EQ(menu->pos(), screen.mapToGlobal(screen.rect().center()));
    int notified = 0;
    // Added only after the menu is open, so the count covers nothing but the dismissal.
    settings.addListener([&] { ++notified; });
    menu->close();
    drainEvents();
    EXPECT_EQ(settings.tool, InkTool::pen);
    EXPECT_EQ(notified, 0);
    EXPECT_TRUE(spinUntil([&] { return screen.findChildren<QMenu*>().isEmpty(); })); // deleted once closed

    showContextualToolMenu(&screen, &settings, screen.mapToGlobal(QPoint(5, 5)));
    menu = shownMenu();
    ASSERT_NE(menu, nullptr);
    // Index 3 is Lasso only while the pen entry is present. The previous tool must then be the
    // pen, which also shows that the dismissed menu left no trace.
    menu->actions()[3]->trigger(); // Lasso
    EXPECT_EQ(settings.tool, InkTool::lasso);
    EXPECT_EQ(settings.previousTool, InkTool::pen);
}

} // namespace
} // namespace brivane
