/*
 * Checks the review schedule: the ladder of steps, the dates given to cards and documents, due
 * counts, and the list of reviews for a day. A step and an answer yield a number of days and the
 * next step, and cards and whole documents climb by the same rule. The tests pass in a fixed time,
 * mostly noon, so results do not depend on the clock; the daylight saving test also sets its own
 * time zone.
 */
#include "app/study/study_review.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace brivane {
namespace {

QDateTime noonOn(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(12, 0));
}

TEST(NextReviewStep, FollowsTheLadderAndClampsOutOfRangeSteps)
{
    struct Row {
        int step;
        // Each pair is the days to wait and the step to store: {3, 2} at step 1 means three days,
        // then step 2.
        ReviewStep easy, unsure, hard;
    };
    // Steps below 0 answer like 0 and above 5 like 5: stored steps are not clamped when read.
    const Row rows[] = {
        {-1, {1, 1}, {1, 1}, {1, 0}},  {0, {1, 1}, {1, 1}, {1, 0}},   {1, {3, 2}, {1, 1}, {1, 0}},
        {2, {7, 3}, {1, 2}, {1, 0}},   {3, {14, 4}, {3, 3}, {1, 0}},  {4, {30, 5}, {7, 4}, {1, 0}},
        {5, {30, 5}, {15, 5}, {1, 0}}, {9, {30, 5}, {15, 5}, {1, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.step);
        EXPECT_EQ(nextReviewStep(row.step, ReviewAnswer::easy), row.easy);
        EXPECT_EQ(nextReviewStep(row.step, ReviewAnswer::unsure), row.unsure);
        EXPECT_EQ(nextReviewStep(row.step, ReviewAnswer::hard), row.hard);
    }
    // Fills the gap between rows 5 and 9 of the table.
    for (int step = 6; step <= 8; ++step) {
        EXPECT_EQ(nextReviewStep(step, ReviewAnswer::easy), nextReviewStep(5, ReviewAnswer::easy));
        EXPECT_EQ(nextReviewStep(step, ReviewAnswer::unsure), nextReviewStep(5, ReviewAnswer::unsure));
    }
}

TEST(ReviewFlashcard, MovesByCalendarDaysAcrossMonthsYearsAndLeapDays)
{
    Flashcard card{QStringLiteral("front"), QStringLiteral("back"), SourceRef{QStringLiteral("t"), 0, {}, {}}, 1, {}};
    // Easy at step 1 waits three days, so 31 January leads to 3 February.
    const Flashcard easy = reviewFlashcard(card, ReviewAnswer::easy, noonOn(2026, 1, 31));
    EXPECT_EQ(easy.x, 2);
    EXPECT_EQ(easy.d, QDate(2026, 2, 3));
    EXPECT_EQ(easy.f, card.f);
    EXPECT_EQ(easy.w, card.w);

    card.x = 4;
    // Hard falls from step 4 straight to 0 and waits one day, which here crosses the year.
    const Flashcard hard = reviewFlashcard(card, ReviewAnswer::hard, noonOn(2026, 12, 31));
    EXPECT_EQ(hard.x, 0);
    EXPECT_EQ(hard.d, QDate(2027, 1, 1));
    StudyMaterial material;
    material.cards = {hard};
    const QString stored = encodeStudyMaterialText(material);
    // The date is stored as year, month, day; step 0 is not written at all.
    EXPECT_TRUE(stored.contains(QStringLiteral("\"d\":\"2027-01-01\""))) << stored.toStdString();
    EXPECT_FALSE(stored.contains(QStringLiteral("\"x\""))) << stored.toStdString();

    EXPECT_EQ(addCalendarDays(QDate(2024, 2, 28), 1), QDate(2024, 2, 29));
}

TEST(ReviewFlashcard, KeepsTheCalendarDayOverADaylightSavingChange)
{
    const char* old = std::getenv("TZ");
    // The value is copied because setenv may invalidate the pointer from getenv. Afterwards old
    // just tells whether TZ was set at all.
    const std::string saved = old ? old : "";
    setenv("TZ", "Europe/Rome", 1);
    // The C library takes up a changed TZ here; the second call after restoring does the same for
    // later tests in this process.
    tzset();
    Flashcard card;
    card.x = 3;
    // Late on the evening before clocks go forward: 14 days of seconds would land on the 12th.
    const QDateTime lateEvening(QDate(2026, 3, 28), QTime(23, 30), Qt::LocalTime);
    // Easy at step 3 waits 14 days, from 28 March to 11 April. As 29 March has 23 hours, adding 14
    // times 24 hours to 23:30 would give 00:30 on 12 April.
    const Flashcard reviewed = reviewFlashcard(card, ReviewAnswer::easy, lateEvening);
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    EXPECT_EQ(reviewed.x, 4);
    EXPECT_EQ(reviewed.d, QDate(2026, 4, 11));
}

TEST(CardDue, CountsUndatedAndPastCardsAndFindsTheEarliest)
{
    const QDateTime now = noonOn(2026, 5, 10);
    QList<Flashcard> cards(4);
    // A card dated today is due, one dated tomorrow is not; card 0 keeps no date and counts as
    // due.
    cards[1].d = QDate(2026, 5, 10);
    cards[1].x = 2;
    cards[2].d = QDate(2026, 5, 11);
    cards[2].x = 1;
    cards[3].d = QDate(2026, 4, 1);
    EXPECT_EQ(dueCardIndexes(cards, now), (QList<int>{0, 1, 3}));
    EXPECT_EQ(countDueCards(cards, now), 3);
    EXPECT_FALSE(isCardDue(cards[2], now));
    EXPECT_EQ(earliestCardDue(cards), QDate(2026, 4, 1));
    // Undated cards have no day to offer, so a list of nothing else yields no date.
    EXPECT_EQ(earliestCardDue(QList<Flashcard>(2)), std::nullopt);
    // Cards 1 and 2 are the ones with a step above 0.
    EXPECT_EQ(countLearnedCards(cards), 2);
}

TEST(ReviewStudyDoc, StartsAtTheBottomAndClimbs)
{
    // With no schedule yet the document counts as step 0, so easy gives one day and step 1. The
    // next easy gives three days, from 2 to 5 March.
    const ReviewSchedule first = reviewStudyDoc(std::nullopt, ReviewAnswer::easy, noonOn(2026, 3, 1));
    EXPECT_EQ(first, (ReviewSchedule{1, QDate(2026, 3, 2), QDate(2026, 3, 1)}));
    const ReviewSchedule second = reviewStudyDoc(first, ReviewAnswer::easy, noonOn(2026, 3, 2));
    EXPECT_EQ(second, (ReviewSchedule{2, QDate(2026, 3, 5), QDate(2026, 3, 2)}));
}

TEST(ReviewAnswerForScore, SplitsAtEightyFiveAndSixtyPercent)
{
    // 17 of 20 is exactly 85% and 12 of 20 exactly 60%, so both limits belong to the better
    // answer; 11 of 20 is 55%. A quiz without questions counts as hard.
    EXPECT_EQ(reviewAnswerForScore({17, 20}), ReviewAnswer::easy);
    EXPECT_EQ(reviewAnswerForScore({12, 20}), ReviewAnswer::unsure);
    EXPECT_EQ(reviewAnswerForScore({11, 20}), ReviewAnswer::hard);
    EXPECT_EQ(reviewAnswerForScore({0, 0}), ReviewAnswer::hard);
}

StudyDoc docDue(const QString& title, std::optional<QDate> due)
{
    StudyDoc doc;
    doc.id = title;
    doc.title = title;
    // The last review lies one day before the due date, which matches the one-day wait that leads
    // to step 1.
    if (due)
        doc.content.review = ReviewSchedule{1, *due, due->addDays(-1)};
    return doc;
}

TEST(DueReviewsOn, ListsWhatIsDueEarliestFirst)
{
    const QDateTime now = noonOn(2026, 6, 15);
    StudyDoc deck;
    deck.id = QStringLiteral("deck");
    deck.kind = AiOutputKind::flashcards;
    deck.content.cards = QList<Flashcard>(3);
    // Copied before the dates are set, so all its cards stay undated, and a deck like that is not
    // listed as due.
    StudyDoc neverReviewed = deck;
    neverReviewed.id = QStringLiteral("new deck");
    deck.content.cards[0].d = QDate(2026, 6, 14);
    deck.content.cards[1].d = QDate(2026, 6, 20);

    const QList<DueReview> due = dueReviewsOn({docDue(QStringLiteral("today"), QDate(2026, 6, 15)),
                                               docDue(QStringLiteral("tomorrow"), QDate(2026, 6, 16)),
                                               docDue(QStringLiteral("none"), std::nullopt), neverReviewed,
                                               docDue(QStringLiteral("yesterday"), QDate(2026, 6, 14)), deck,
                                               docDue(QStringLiteral("last week"), QDate(2026, 6, 8))},
                                              now);
    QStringList ids;
    for (const DueReview& entry : due)
        ids.append(entry.doc.id);
    // Equal days keep their given order.
    EXPECT_EQ(ids,
              (QStringList{QStringLiteral("last week"), QStringLiteral("yesterday"), QStringLiteral("deck"),
                           QStringLiteral("today")}));
    // The deck's third card, due on 20 June, is not counted.
    EXPECT_EQ(due[2].count, 2); // the undated card and the one due yesterday
    // A deck is placed by its earliest card date. That ties with "yesterday", which was given
    // first and so stays ahead.
    EXPECT_EQ(due[2].due, QDate(2026, 6, 14));
    // A document that is reviewed as a whole has no cards to count.
    EXPECT_EQ(due[1].count, 0);
}

} // namespace
} // namespace brivane
