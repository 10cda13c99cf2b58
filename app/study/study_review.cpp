/*
 * Moves answered cards and whole materials along a ladder of day counts and works out what is due.
 * Schedules go through nextReviewStep(), which turns a stored step and an answer into a new step
 * and a wait; the wait is then added to the date part of the caller's `now`. The functions keep no
 * state and never read the clock themselves.
 */
#include "app/study/study_review.h"

#include <algorithm>
#include <array>

namespace brivane {

namespace {

constexpr std::array<int, 5> kLadderDays{1, 3, 7, 14, 30};

// Rungs count from 1 while the array counts from 0. The clamp keeps the index inside the array:
// step 0 gives 1 day and step 9 gives 30.
int rungDays(int step)
{
    return kLadderDays[static_cast<std::size_t>(std::clamp(step, 1, 5) - 1)];
}

} // namespace

ReviewStep nextReviewStep(int step, ReviewAnswer answer)
{
    switch (answer) {
    case ReviewAnswer::easy: {
        // Step 2 moves to 3 and waits 7 days; step 5 stays at 5 and repeats its 30 days.
        const int next = std::clamp(step + 1, 1, 5);
        return {rungDays(next), next};
    }
    case ReviewAnswer::unsure: {
        const int next = std::clamp(step, 1, 5);
        // Half the rung in whole days: step 3 gives 7 / 2 = 3. The first rung gives 1 / 2 = 0,
        // which max() lifts to 1, so the material is not due again the same day.
        return {std::max(1, rungDays(next) / 2), next};
    }
    case ReviewAnswer::hard:
        break;
    }
    // Back to step 0, so countLearnedCards() no longer counts the card.
    return {1, 0};
}

QDate addCalendarDays(const QDate& date, int days)
{
    return date.addDays(days);
}

Flashcard reviewFlashcard(const Flashcard& card, ReviewAnswer answer, const QDateTime& now)
{
    const ReviewStep next = nextReviewStep(card.x, answer);
    Flashcard reviewed = card;
    reviewed.x = next.step;
    reviewed.d = addCalendarDays(now.date(), next.days);
    return reviewed;
}

bool isCardDue(const Flashcard& card, const QDateTime& now)
{
    return !card.d || *card.d <= now.date();
}

int countDueCards(const QList<Flashcard>& cards, const QDateTime& now)
{
    return static_cast<int>(
        std::count_if(cards.begin(), cards.end(), [&](const Flashcard& card) { return isCardDue(card, now); }));
}

QList<int> dueCardIndexes(const QList<Flashcard>& cards, const QDateTime& now)
{
    QList<int> indexes;
    for (int i = 0; i < cards.size(); ++i)
        if (isCardDue(cards[i], now))
            indexes.append(i);
    return indexes;
}

std::optional<QDate> earliestCardDue(const QList<Flashcard>& cards)
{
    std::optional<QDate> earliest;
    for (const Flashcard& card : cards)
        if (card.d && (!earliest || *card.d < *earliest))
            earliest = card.d;
    return earliest;
}

int countLearnedCards(const QList<Flashcard>& cards)
{
    return static_cast<int>(
        std::count_if(cards.begin(), cards.end(), [](const Flashcard& card) { return card.x > 0; }));
}

ReviewSchedule reviewStudyDoc(const std::optional<ReviewSchedule>& review, ReviewAnswer answer, const QDateTime& now)
{
    const QDate today = now.date();
    const ReviewStep next = nextReviewStep(review ? review->x : 0, answer);
    return ReviewSchedule{next.step, addCalendarDays(today, next.days), today};
}

ReviewAnswer reviewAnswerForScore(const QuizScore& score)
{
    // Keeps the division below from running on zero.
    if (score.t == 0)
        return ReviewAnswer::hard;
    const double ratio = static_cast<double>(score.c) / static_cast<double>(score.t);
    if (ratio >= 0.85)
        return ReviewAnswer::easy;
    if (ratio >= 0.6)
        return ReviewAnswer::unsure;
    return ReviewAnswer::hard;
}

QList<DueReview> dueReviewsOn(const QList<StudyDoc>& docs, const QDateTime& now)
{
    const QDate today = now.date();
    QList<DueReview> due;
    for (const StudyDoc& doc : docs) {
        const bool deck = doc.kind == AiOutputKind::flashcards;
        std::optional<QDate> date;
        if (deck)
            date = earliestCardDue(doc.content.cards);
        else if (doc.content.review)
            date = doc.content.review->d;
        if (!date || *date > today)
            continue;
        // The count includes undated cards: one card due yesterday and two without a date give 3.
        due.append(DueReview{doc, *date, deck ? countDueCards(doc.content.cards, now) : 0});
    }
    std::stable_sort(due.begin(), due.end(), [](const DueReview& a, const DueReview& b) { return a.due < b.due; });
    return due;
}

} // namespace brivane
