/*
 * Counts successes in the preference store and runs the request callback once the count, the
 * elapsed time and the number of earlier asks allow it. The counters and dates live as text under
 * four keys, so the schedule survives a restart. Each call reads, counts, decides, records and
 * only then asks; reportRatingSuccess starts such a call without waiting for it.
 */
#include "app/settings/rating_prompt.h"

#include "platform/async/task_chain.h"

namespace brivane {

namespace {

const QString kFirstUse = QStringLiteral("review.first_use");
const QString kSuccesses = QStringLiteral("review.successes");
const QString kAsks = QStringLiteral("review.asks");
const QString kLastAsked = QStringLiteral("review.last_asked");

// Unparsable text counts as absent, so a damaged first-use date is written anew and the week
// starts over.
std::optional<QDateTime> readDate(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QDateTime at = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!at.isValid())
        return std::nullopt;
    return at;
}

QString dateText(const QDateTime& at)
{
    return at.toString(Qt::ISODateWithMs);
}

} // namespace

// Absent, non-numeric or overflowing text gives 0 instead of an error; " 2 " gives 2.
int readPreferenceCounter(const std::optional<QString>& text)
{
    if (!text)
        return 0;
    bool ok = false;
    const int value = text->trimmed().toInt(&ok);
    return ok ? value : 0;
}

RatingPrompter::RatingPrompter(std::shared_ptr<PreferenceStore> store, ReviewRequest request, Clock clock)
    : store_(std::move(store))
    , request_(std::move(request))
    , clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
}

QCoro::Task<> RatingPrompter::maybeAskForRating()
{
    const auto store = store_;
    const QDateTime now = clock_();

    auto readingFirst = store->readPreference(kFirstUse);
    std::optional<QDateTime> firstUse = readDate(co_await std::move(readingFirst));
    // firstUse stays empty after this write, so the call that starts the week can never be due
    // itself.
    if (!firstUse) {
        auto writing = store->writePreference(kFirstUse, dateText(now));
        co_await std::move(writing);
    }
    auto readingCount = store->readPreference(kSuccesses);
    const int successes = readPreferenceCounter(co_await std::move(readingCount)) + 1;
    auto writingCount = store->writePreference(kSuccesses, QString::number(successes));
    co_await std::move(writingCount);
    auto readingAsks = store->readPreference(kAsks);
    const int asks = readPreferenceCounter(co_await std::move(readingAsks));
    auto readingLast = store->readPreference(kLastAsked);
    const std::optional<QDateTime> lastAsked = readDate(co_await std::move(readingLast));

    constexpr qint64 kWeekMs = 7LL * 24 * 3600 * 1000;
    constexpr qint64 kSpacingMs = 120LL * 24 * 3600 * 1000;
    // A stored count of 2 becomes 3 with this success and passes. After an ask, day 119 is still
    // too early and day 120 is enough; a stored asks value of 3 ends the asking.
    const bool due = successes > 2 && firstUse && firstUse->msecsTo(now) >= kWeekMs && asks < 3 &&
        (!lastAsked || lastAsked->msecsTo(now) >= kSpacingMs);
    if (!due)
        co_return;
    // Recorded before the request, so an interrupted request still counts as an ask.
    auto writingLast = store->writePreference(kLastAsked, dateText(now));
    co_await std::move(writingLast);
    auto writingAsks = store->writePreference(kAsks, QString::number(asks + 1));
    co_await std::move(writingAsks);
    // Starting again from 0 makes the next ask need three new successes besides the wait.
    auto resetting = store->writePreference(kSuccesses, QStringLiteral("0"));
    co_await std::move(resetting);
    if (!request_)
        co_return;
    try {
        auto requesting = request_();
        co_await std::move(requesting);
    } catch (...) {
        // The platform refusing or failing changes nothing: the ask is already recorded.
    }
}

void reportRatingSuccess(const std::shared_ptr<RatingPrompter>& prompter)
{
    if (!prompter)
        return;
    runDetached(prompter->maybeAskForRating());
}

} // namespace brivane
