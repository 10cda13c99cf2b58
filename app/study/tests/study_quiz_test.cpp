/*
 * Drives the quiz widget through its methods, its buttons and the keyboard, and checks question
 * order, scoring and how it takes in changed questions. The right option of question i is i % 4,
 * so a test can work out the answer from the question's index alone. Each quiz gets its own
 * generator with a given seed, which makes the shuffles repeatable. Finished runs report through a
 * callback that appends to a list in the fixture, so the length of that list tells how many runs
 * were scored.
 */
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/study/study_quiz.h"
#include "platform/testing/test_support.h"
#include "platform/widgets/themed_button.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace brivane {
namespace {

// For example question 5 is "Q5" and its right option is index 1, "b".
QList<QuizQuestion> questions(int count)
{
    QList<QuizQuestion> list;
    for (int i = 0; i < count; ++i)
        list.append(QuizQuestion{QStringLiteral("Q%1").arg(i),
                                 {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")},
                                 i % 4,
                                 {},
                                 {}});
    return list;
}

class QuizTest : public ::testing::Test {
protected:
    QuizTest() { installAppTexts(&window, lookupAppTexts(u"en")); }
    // The window is the parent and deletes the quiz, so tests hold a plain pointer.
    QuizView* make(int count, quint32 seed, std::optional<QuizScore> last = std::nullopt)
    {
        return new QuizView(
            questions(count), nullptr, [](const SourceRef&) {}, [this](QuizScore score) { scores.append(score); }, last,
            std::make_shared<QRandomGenerator>(seed), &window);
    }
    // Answers every question of the run, wrongly for the questions in `wrongOnes`.
    void answer(QuizView* quiz, const QList<int>& wrongOnes)
    {
        const int runLength = static_cast<int>(quiz->order().size());
        for (int i = 0; i < runLength; ++i) {
            // position() is a place in the run and order() maps it to the question's index, which
            // differs once the order is shuffled.
            const int question = quiz->order()[quiz->position()];
            const int right = question % 4;
            // Options are named by their index in the question, not by their place on the screen.
            // For question 3 the right one is 3, and the remainder brings the wrong one round to
            // 0.
            quiz->chooseQuizOption(wrongOnes.contains(question) ? (right + 1) % 4 : right);
            // A failed assertion leaves this helper but not the test that called it.
            ASSERT_NE(quiz->advanceButton(), nullptr);
            quiz->advanceButton()->click();
        }
    }
    QWidget window;
    QList<QuizScore> scores;
};

TEST_F(QuizTest, OneSeedGivesTheSameOrdersAndOptionsComeFirst)
{
    QuizView* first = make(8, 42);
    QuizView* second = make(8, 42);
    EXPECT_EQ(first->order(), second->order());
    EXPECT_EQ(first->optionOrders(), second->optionOrders());
    // The draws run over the option lists first, then the order.
    QRandomGenerator random(42);
    for (int i = 0; i < 8; ++i) {
        // The list starts fresh for each question while the one generator carries on, so an added
        // or swapped draw would change all the results after it.
        QList<int> options{0, 1, 2, 3};
        shuffleWith(options, random);
        EXPECT_EQ(first->optionOrders().value(i), options);
    }
    QList<int> order = quizQuestionIndexes(8);
    shuffleWith(order, random);
    EXPECT_EQ(first->order(), order);
}

TEST_F(QuizTest, OnlyFullRunsScoreAndTheFirstChoiceIsFinal)
{
    QuizView* quiz = make(10, 7);
    const int firstQuestion = quiz->order()[0];
    // A wrong choice first, then the right one: the second call is ignored and the question stays
    // in wrong().
    quiz->chooseQuizOption((firstQuestion % 4 + 1) % 4);
    quiz->chooseQuizOption(firstQuestion % 4);
    EXPECT_EQ(quiz->wrong(), QList<int>{firstQuestion});
    // This drops the unfinished run, which therefore adds nothing to scores.
    quiz->restartQuiz(quizQuestionIndexes(10));

    answer(quiz, {1, 4, 8});
    ASSERT_EQ(scores.size(), 1);
    EXPECT_EQ(scores[0], (QuizScore{7, 10}));
    // 7 of 10 shows the school icon; 8 of 10 at the end of the test shows the trophy.
    EXPECT_EQ(quiz->resultIcon()->objectName(), QStringLiteral("school"));
    ASSERT_NE(quiz->retryButton(), nullptr);
    EXPECT_EQ(quiz->retryButton()->text(), QStringLiteral("Retry the 3 wrong ones"));

    quiz->retryButton()->click();
    EXPECT_EQ(quiz->order().size(), 3);
    answer(quiz, {});
    EXPECT_EQ(scores.size(), 1); // a retry of the mistakes ends without a score
    // Nothing was missed this time, so there is nothing left to retry.
    EXPECT_EQ(quiz->retryButton(), nullptr);

    quiz->retakeButton()->click();
    answer(quiz, {2, 3});
    ASSERT_EQ(scores.size(), 2);
    EXPECT_EQ(scores[1], (QuizScore{8, 10}));
    EXPECT_EQ(quiz->resultIcon()->objectName(), QStringLiteral("trophy"));
}

TEST_F(QuizTest, HostQuestionsOfAnotherShapeRestartTheRun)
{
    QuizView* quiz = make(3, 1);
    quiz->chooseQuizOption(0);
    quiz->advanceQuiz();
    ASSERT_EQ(quiz->position(), 1);
    QList<QuizQuestion> renamed = questions(3);
    // New wording leaves the number of questions and options alone, so the run keeps its position.
    renamed[0].q = QStringLiteral("Reworded");
    quiz->setQuestions(renamed, QuizScore{2, 3});
    EXPECT_EQ(quiz->position(), 1);
    QList<QuizQuestion> fewerOptions = renamed;
    // One option fewer changes the shape, so the run starts over and draws a new option order of
    // three. The right index, 2, still fits.
    fewerOptions[2].o.removeLast();
    quiz->setQuestions(fewerOptions, std::nullopt);
    EXPECT_EQ(quiz->position(), 0);
    EXPECT_TRUE(quiz->wrong().isEmpty());
    EXPECT_EQ(quiz->optionOrders().value(2).size(), 3);
}

} // namespace
} // namespace brivane

namespace brivane {
namespace {

TEST_F(QuizTest, TheShownLetterOrNumberChoosesAndEnterGoesOn)
{
    QuizView* quiz = make(3, 5);
    quiz->resize(600, 600);
    window.resize(600, 600);
    // Keys go to the widget with focus, and there is one only once the window is active.
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The quiz holds the keyboard when it is shown, so its keys need no click first.
    ASSERT_TRUE(testing::spinUntil([&] { return quiz->hasFocus(); }));
    // The focus widget is looked up at each press, so a key follows the focus if it has moved.
    const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };

    const int first = quiz->order()[0];
    press(Qt::Key_B);
    // B is the second option as shown; its tile is marked right or wrong.
    const int chosen = quiz->optionOrders()[first][1];
    // The shuffle decides whether B is right, so both sides are computed instead of expecting a
    // fixed outcome.
    EXPECT_EQ(quiz->wrong().contains(first), chosen != first % 4);
    press(Qt::Key_A); // the first choice is final
    EXPECT_EQ(quiz->wrong().contains(first), chosen != first % 4);
    press(Qt::Key_Return);
    EXPECT_EQ(quiz->position(), 1);

    const int second = quiz->order()[1];
    // Digits count from 1, so 4 is the place with index 3.
    press(Qt::Key_4);
    EXPECT_EQ(quiz->wrong().contains(second), quiz->optionOrders()[second][3] != second % 4);
    press(Qt::Key_E); // no fifth option: nothing happens
    press(Qt::Key_Space);
    EXPECT_EQ(quiz->position(), 2);
    // There is no ninth option, so the last question stays unanswered and no advance button
    // appears.
    press(Qt::Key_9);
    EXPECT_EQ(quiz->position(), 2);
    EXPECT_EQ(quiz->advanceButton(), nullptr);
}

} // namespace
} // namespace brivane
