#pragma once

// Spaced review: the ladder of 1, 3, 7, 14 and 30 days shared by single flashcards and whole
// materials, the quiz score read as an answer, and the list of materials due on a day. Dates are
// local calendar dates and move by calendar days, never by seconds, so a change of daylight
// saving time never shifts a due day.
//
//   const ReviewSchedule next = reviewStudyDoc(material.review, ReviewAnswer::easy, clock());

#include "app/ai/study_material.h"

#include <QDate>
#include <QDateTime>
#include <QList>

#include <optional>

namespace brivane {

enum class ReviewAnswer { easy, unsure, hard };

struct ReviewStep {
    int days = 1;
    int step = 0;
    friend bool operator==(const ReviewStep&, const ReviewStep&) = default;
};

// Any step is accepted: stored steps are not clamped when read, so the ladder clamps here.
ReviewStep nextReviewStep(int step, ReviewAnswer answer);

// The date n calendar days later; past a month's end it rolls into the next month and year.
QDate addCalendarDays(const QDate& date, int days);

// The card with its new step and due date; front, back and source kept.
Flashcard reviewFlashcard(const Flashcard& card, ReviewAnswer answer, const QDateTime& now);

// A card without a due date is due, as is one due today or earlier.
bool isCardDue(const Flashcard& card, const QDateTime& now);
int countDueCards(const QList<Flashcard>& cards, const QDateTime& now);
// The due cards' positions in deck order.
QList<int> dueCardIndexes(const QList<Flashcard>& cards, const QDateTime& now);
std::optional<QDate> earliestCardDue(const QList<Flashcard>& cards);
int countLearnedCards(const QList<Flashcard>& cards);

// The whole material's next schedule; without one the ladder starts at step 0.
ReviewSchedule reviewStudyDoc(const std::optional<ReviewSchedule>& review, ReviewAnswer answer, const QDateTime& now);

// 85 % or more is easy, 60 % or more unsure, anything less (and an empty quiz) hard.
ReviewAnswer reviewAnswerForScore(const QuizScore& score);

struct DueReview {
    StudyDoc doc;
    QDate due;
    int count = 0; // due cards of a deck; 0 for the other kinds
};

// Materials due on the day of `now`, earliest due first (equal days keep the given order). A
// deck is due by its earliest card, so a deck never reviewed is not listed.
QList<DueReview> dueReviewsOn(const QList<StudyDoc>& docs, const QDateTime& now);

} // namespace brivane
