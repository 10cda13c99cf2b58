#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/study/study_flashcards.h"
#include "app/ui/art/animation_clock.h"
#include "platform/testing/test_support.h"

#include <QMouseEvent>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <numbers>

namespace brivane {
namespace {

using testing::ManualAnimationClock;

class FlipCardTest : public ::testing::Test {
protected:
    FlipCardTest()
    {
        installAppTexts(&window, lookupAppTexts(u"en"));
        card = new FlashcardFlipCard(
            false, [this] { ++taps; },
            new FlashcardFace(QStringLiteral("Q"), QStringLiteral("front"), {}, nullptr, &window),
            new FlashcardFace(QStringLiteral("A"), QStringLiteral("back"), {}, nullptr, &window), &window);
        card->resize(400, 260);
        window.resize(400, 260);
        window.show();
    }
    ~FlipCardTest() override { setAnimationsDisabled(std::nullopt); }
    void tapAt(QPointF point)
    {
        QMouseEvent release(QEvent::MouseButtonRelease, point, card->mapToGlobal(point), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(card, &release);
    }
    QWidget window;
    FlashcardFlipCard* card = nullptr;
    int taps = 0;
};

TEST_F(FlipCardTest, WithReducedMotionTheBackShowsAtOnce)
{
    setAnimationsDisabled(true);
    card->setFlipped(true);
    EXPECT_EQ(card->angle(), std::numbers::pi);
    EXPECT_TRUE(card->showsBack());
    // At rest the back reads the right way round: no transform at all.
    EXPECT_TRUE(card->faceTransform().isIdentity());
}

TEST_F(FlipCardTest, TurnsOverThreeHundredFiftyMillisecondsAndTapsFollowTheDrawing)
{
    setAnimationsDisabled(false);
    ManualAnimationClock clock;
    card->setFlipped(true);
    clock.advanceBy(175);
    // The easing is symmetric: half the time is half the turn, and the front still shows.
    EXPECT_NEAR(card->angle(), std::numbers::pi / 2, 1e-6);
    EXPECT_FALSE(card->showsBack());
    clock.advanceBy(10);
    EXPECT_TRUE(card->showsBack());
    // Nearly edge-on, a point near the card's left edge is outside the drawn card.
    tapAt(QPointF(10, 130));
    EXPECT_EQ(taps, 0);
    tapAt(QPointF(200, 130));
    EXPECT_EQ(taps, 1);
    clock.advanceBy(200);
    EXPECT_EQ(card->angle(), std::numbers::pi);
    EXPECT_TRUE(card->faceTransform().isIdentity());
}

} // namespace
} // namespace brivane
