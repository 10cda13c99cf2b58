/*
 * Checks the player panel on top of a playback controller that drives a silent player: first the
 * value helpers, then the widget. The fixture joins player, controller and panel; the tests click
 * the panel's buttons or call the controller, and read labels, slider and painted strip. A click
 * starts work that may finish on a later turn of the event loop, so the tests spin until the
 * controller shows the new state before they read on.
 */
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/lectures/player/lecture_playback.h"
#include "app/lectures/player/lecture_player_panel.h"
#include "app/lectures/player/player_controls.h"
#include "app/ui/art/art_painter.h"
#include "app/ui/theme/app_theme.h"
#include "platform/testing/test_support.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

using namespace brivane;
using namespace brivane::testing;
using namespace std::chrono_literals;
using std::chrono::microseconds;

namespace {

TEST(PlayerPanelValues, PlayedFractionIsClampedAndZeroWithoutLength)
{
    // 15 s of 60 s is 0.25. A length of zero gives 0 and is never divided by, and positions
    // outside the recording stop at 0 or 1.
    const struct {
        microseconds shown, length;
        double fraction;
    } cases[] = {{0s, 0s, 0}, {5s, 0s, 0}, {15s, 60s, 0.25}, {90s, 60s, 1}, {-3s, 60s, 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(playedFraction(c.shown, c.length), c.fraction) << c.shown.count() << "/" << c.length.count();
}

TEST(PlayerPanelValues, BarsSeedDependsOnlyOnTheRecording)
{
    // The same id is built in two ways, so the seed has to come from the characters and not from
    // the string object.
    EXPECT_EQ(recordingBarsSeed(QStringLiteral("r1")), recordingBarsSeed(QString::fromUtf8("r1")));
    EXPECT_NE(recordingBarsSeed(QStringLiteral("r1")), recordingBarsSeed(QStringLiteral("r2")));
    EXPECT_GE(recordingBarsSeed(QStringLiteral("a-long-recording-id")), 0);
}

class PlayerPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The controller owns the player that the factory makes. The plain pointer kept here is
        // null until the factory runs, and valid only while the controller keeps that player.
        controller = std::make_unique<LecturePlaybackController>([this]() -> std::unique_ptr<LecturePlayer> {
            auto player = std::make_unique<SilentLecturePlayer>();
            silent = player.get();
            return player;
        });
        // Qt's parents own these widgets, which is why they are plain pointers: the layout makes
        // the panel a child of the window, and the panel takes in the trailing button.
        auto* layout = new QHBoxLayout(&window);
        trailing = new PanelRoundButton;
        panel = new LecturePlayerPanel(*controller, QStringLiteral("r1"), trailing);
        layout->addWidget(panel);
        installAppTheme(&window, lightAppTheme());
    }

    void TearDown() override
    {
        // Dispose is a coroutine, so it is awaited while controller and panel still exist. Events
        // already queued then run before the members are destroyed.
        await(controller->dispose());
        drainEvents();
    }

    void showIn(const char* locale)
    {
        installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(QString::fromLatin1(locale))));
        window.resize(400, 220);
        window.show();
        drainEvents();
    }

    QWidget window;
    std::unique_ptr<LecturePlaybackController> controller;
    SilentLecturePlayer* silent = nullptr;
    LecturePlayerPanel* panel = nullptr;
    PanelRoundButton* trailing = nullptr;
};

TEST_F(PlayerPanelTest, ControlsDriveTheControllerAndTheLabelsFollow)
{
    showIn("it");
    // Without a loaded recording there is nothing to seek in, so the slider is off and the
    // position reads 0:00.
    EXPECT_FALSE(panel->slider()->isEnabled());
    EXPECT_EQ(panel->positionLabel()->text(), QStringLiteral("0:00"));
    EXPECT_EQ(trailing->parentWidget(), panel);

    // The length is the sum of the segments: 60 s + 30 s = 90 s, which is 90000 on the slider's
    // millisecond scale and 1:30 on the label.
    await(controller->load({{0, QStringLiteral("a.aac"), 60s}, {1, QStringLiteral("b.aac"), 30s}},
                           [](const QString& path) { return path; }));
    panel->refresh();
    EXPECT_TRUE(panel->slider()->isEnabled());
    EXPECT_EQ(panel->slider()->maximum(), 90000);
    EXPECT_EQ(panel->lengthLabel()->text(), QStringLiteral("1:30"));

    // The second click comes without waiting for the first, and both steps of 10 s must still add
    // up to 20 s.
    QTest::mouseClick(panel->forwardButton(), Qt::LeftButton);
    QTest::mouseClick(panel->forwardButton(), Qt::LeftButton);
    spinUntil([&] { return controller->position() == 20s; });
    QTest::mouseClick(panel->backButton(), Qt::LeftButton);
    spinUntil([&] { return controller->position() == 10s; });
    EXPECT_EQ(panel->positionLabel()->text(), QStringLiteral("0:10"));
    EXPECT_EQ(panel->slider()->value(), 10000);

    // The speed label is written in the interface's locale.
    QTest::mouseClick(panel->speedChip(), Qt::LeftButton);
    spinUntil([&] { return controller->speed() == 1.25; });
    EXPECT_EQ(panel->speedChip()->text(), QString::fromUtf8("1,25×"));
    EXPECT_TRUE(panel->speedChip()->accessibleName().endsWith(QString::fromUtf8(" 1,25×")));

    // Comparing with the earlier tooltip shows that it changed, without tying the test to the
    // Italian wording.
    const QString playTip = panel->playButton()->toolTip();
    QTest::mouseClick(panel->playButton(), Qt::LeftButton);
    spinUntil([&] { return controller->playing(); });
    EXPECT_NE(panel->playButton()->toolTip(), playTip);
}

TEST_F(PlayerPanelTest, TheStripFillsUpToTheShownPosition)
{
    showIn("en");
    await(controller->load({{0, QStringLiteral("a.aac"), 60s}}, [](const QString& path) { return path; }));
    const QImage start = panel->strip()->grab().toImage();
    // The drag is given in milliseconds and moves the shown position at once, so the label is read
    // without spinning. Clearing it must bring back the first image pixel for pixel, which holds
    // only if the strip paints the same bars each time.
    controller->setDrag(45000);
    EXPECT_EQ(panel->positionLabel()->text(), QStringLiteral("0:45"));
    const QImage dragged = panel->strip()->grab().toImage();
    EXPECT_NE(start, dragged);
    controller->setDrag(std::nullopt);
    EXPECT_EQ(panel->strip()->grab().toImage(), start);
}

} // namespace
