/*
 * Checks when the app asks for a rating, using a clock moved by hand and a request function that
 * merely counts its calls. Each success goes through maybeAskForRating, which keeps its progress
 * in the fake store under "review." keys, so the tests read the counters there. An ask needs
 * enough successes, enough elapsed time and fewer than three earlier asks.
 */
#include "app/shell/tests/shell_fixtures.h"

#include "app/settings/rating_prompt.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

using namespace brivane;
using namespace brivane::testing;

namespace {

const QDateTime kDay0(QDate(2026, 1, 5), QTime(10, 0));

// The prompter measures its week and its 120 days as elapsed time, 24 hours a day, so the
// steps here are too: a calendar day across a daylight-saving change is 23 or 25 hours.
QDateTime daysLater(const QDateTime& at, int days)
{
    return at.addSecs(qint64(days) * 24 * 3600);
}

// The prompter's lambdas capture `this`, so an object of this type must stay where it was built.
// The prompter comes last because it uses the members above it.
struct Prompting {
    FakeStore fake;
    QDateTime now = kDay0;
    int requests = 0;
    bool failRequest = false;
    RatingPrompter prompter{fake.store,
                            [this]() -> QCoro::Task<> {
                                // Counted before the throw, so that a failing request is seen too.
                                ++requests;
                                if (failRequest)
                                    throw std::runtime_error("no store here");
                                co_return;
                            },
                            [this] { return now; }};

    void success() { await(prompter.maybeAskForRating()); }
    QString value(const char* key) { return fake.backend->values.value(QString::fromLatin1(key)); }
};

} // namespace

TEST(RatingPrompt, FirstSuccessOnlyRecordsTheStart)
{
    Prompting p;
    p.success();
    EXPECT_EQ(p.value("review.successes"), u"1");
    EXPECT_FALSE(p.value("review.first_use").isEmpty());
    EXPECT_EQ(p.requests, 0);
}

TEST(RatingPrompt, AsksOnTheThirdSuccessAfterAWeekThenSpacesAndCapsTheAsks)
{
    Prompting p;
    p.success();
    // One millisecond short of the week: the count reaches three here, so time alone holds the ask
    // back.
    p.now = daysLater(kDay0, 7).addMSecs(-1);
    p.success();
    p.success();
    EXPECT_EQ(p.requests, 0) << "not in the first week";
    p.now = daysLater(kDay0, 7);
    p.success();
    EXPECT_EQ(p.requests, 1);
    EXPECT_EQ(p.value("review.successes"), u"0");
    EXPECT_EQ(p.value("review.asks"), u"1");

    const QDateTime asked = p.now;
    p.now = daysLater(asked, 119);
    // Three successes fill the count again after its reset to 0, leaving only the 120 days in the
    // way.
    for (int i = 0; i < 3; ++i)
        p.success();
    EXPECT_EQ(p.requests, 1) << "119 days after the last ask";
    p.now = daysLater(asked, 120).addMSecs(-1);
    p.success();
    EXPECT_EQ(p.requests, 1) << "a millisecond short of 120 days";
    p.now = daysLater(asked, 120);
    p.failRequest = true;
    p.success();
    EXPECT_EQ(p.requests, 2) << "a failing request still counts";
    EXPECT_EQ(p.value("review.asks"), u"2");
    p.failRequest = false;
    // The next 120 days run from the failed ask, which was counted like any other.
    p.now = daysLater(p.now, 120);
    for (int i = 0; i < 3; ++i)
        p.success();
    EXPECT_EQ(p.requests, 3);
    // Time and successes are both ample now, so only the cap can stop a fourth ask.
    p.now = daysLater(p.now, 400);
    for (int i = 0; i < 5; ++i)
        p.success();
    EXPECT_EQ(p.requests, 3) << "never more than three asks";
}

TEST(RatingPrompt, CountersAndDesktopBuild)
{
    EXPECT_EQ(readPreferenceCounter(std::nullopt), 0);
    // Text that is not a whole number counts as 0; "2.5" is not cut down to 2.
    EXPECT_EQ(readPreferenceCounter(QStringLiteral("x3")), 0);
    EXPECT_EQ(readPreferenceCounter(QStringLiteral("2.5")), 0);
    EXPECT_EQ(readPreferenceCounter(QStringLiteral("4")), 4);
    Prompting p;
    p.fake.backend->values.insert(QStringLiteral("review.first_use"), QStringLiteral("garbage"));
    p.success();
    EXPECT_NE(p.value("review.first_use"), u"garbage") << "an unreadable date counts as never";

    reportRatingSuccess(nullptr); // the desktop build: nothing happens, nothing throws
    ProviderContainer container;
    EXPECT_EQ(container.read(ratingPrompterProvider), nullptr);
}
