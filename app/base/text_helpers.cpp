#include "app/base/text_helpers.h"

#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QWidget>

#include <unicode/udat.h>
#include <unicode/udatpg.h>
#include <unicode/ustring.h>

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace brivane {

namespace {

// The best pattern for a skeleton in a locale. Building a locale's pattern generator costs far
// more than formatting (it reads the locale's whole calendar data), and the home screen alone
// formats eight skeletons before its first frame, so each locale's generator is built once per
// process and the patterns it gave are kept. Guarded: a generator is not safe for concurrent use.
// These caches, and the formatters' below, are never destroyed: closing ICU's objects as the
// process ends only hands back memory (a tenth of a millisecond of every exit), and a thread
// still formatting then finds them in place.
std::optional<std::u16string> bestPattern(const QByteArray& localeId, const QString& skeleton)
{
    using Generator = std::unique_ptr<UDateTimePatternGenerator, decltype(&udatpg_close)>;
    static auto& mutex = *new std::mutex;
    static auto& generators = *new std::map<QByteArray, Generator>;
    static auto& patterns = *new std::map<std::pair<QByteArray, QString>, std::u16string>;
    const std::lock_guard lock(mutex);
    const auto key = std::make_pair(localeId, skeleton);
    if (const auto found = patterns.find(key); found != patterns.end())
        return found->second;
    auto generator = generators.find(localeId);
    if (generator == generators.end()) {
        UErrorCode status = U_ZERO_ERROR;
        Generator opened(udatpg_open(localeId.constData(), &status), &udatpg_close);
        if (U_FAILURE(status))
            return std::nullopt;
        generator = generators.emplace(localeId, std::move(opened)).first;
    }
    UErrorCode status = U_ZERO_ERROR;
    const auto* skeletonUnits = reinterpret_cast<const UChar*>(skeleton.utf16());
    UChar pattern[128];
    const int32_t patternLength =
        udatpg_getBestPattern(generator->second.get(), skeletonUnits, static_cast<int32_t>(skeleton.size()), pattern,
                              static_cast<int32_t>(std::size(pattern)), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    return patterns.emplace(key, std::u16string(reinterpret_cast<const char16_t*>(pattern), patternLength))
        .first->second;
}

// Opening a formatter reads the locale's calendar, number and zone data, which costs as much as
// the pattern itself, so each (locale, pattern) keeps its formatter for the process. ICU takes the
// process's zone once, at its first use, so a kept formatter shows what a new one would. Formatting
// through one is not safe from two threads: it runs under the lock.
QString icuFormat(const QString& locale, const QString& skeleton, const QDateTime& at)
{
    const QByteArray localeId = locale.toLatin1();
    const std::optional<std::u16string> pattern = bestPattern(localeId, skeleton);
    if (!pattern)
        return at.toString(Qt::ISODate);

    using Formatter = std::unique_ptr<UDateFormat, decltype(&udat_close)>;
    static auto& mutex = *new std::mutex;
    static auto& formatters = *new std::map<std::pair<QByteArray, std::u16string>, Formatter>;
    const std::lock_guard lock(mutex);
    auto key = std::make_pair(localeId, *pattern);
    auto found = formatters.find(key);
    if (found == formatters.end()) {
        UErrorCode status = U_ZERO_ERROR;
        Formatter opened(udat_open(UDAT_PATTERN, UDAT_PATTERN, localeId.constData(), nullptr, -1,
                                   reinterpret_cast<const UChar*>(pattern->data()),
                                   static_cast<int32_t>(pattern->size()), &status),
                         &udat_close);
        if (U_FAILURE(status))
            return at.toString(Qt::ISODate);
        found = formatters.emplace(std::move(key), std::move(opened)).first;
    }

    UErrorCode status = U_ZERO_ERROR;
    UChar out[256];
    const int32_t length = udat_format(found->second.get(), static_cast<UDate>(at.toMSecsSinceEpoch()), out,
                                       static_cast<int32_t>(std::size(out)), nullptr, &status);
    if (U_FAILURE(status))
        return at.toString(Qt::ISODate);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(out), length);
}

const QHash<char32_t, QString>& foldingTable()
{
    static const QHash<char32_t, QString> table = [] {
        QHash<char32_t, QString> t;
        const auto add = [&t](const char* replacement, std::initializer_list<char32_t> letters) {
            for (char32_t letter : letters)
                t.insert(letter, QString::fromLatin1(replacement));
        };
        add("a", {0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0x103, 0x105});
        add("c", {0xE7, 0x107});
        add("e", {0xE8, 0xE9, 0xEA, 0xEB, 0x119});
        add("i", {0xEC, 0xED, 0xEE, 0xEF});
        add("l", {0x142});
        add("n", {0xF1, 0x144});
        add("o", {0xF2, 0xF3, 0xF4, 0xF5, 0xF6});
        add("s", {0x15B, 0x219, 0x15F});
        add("ss", {0xDF});
        add("t", {0x21B, 0x163});
        add("u", {0xF9, 0xFA, 0xFB, 0xFC});
        add("z", {0x17A, 0x17C});
        return t;
    }();
    return table;
}

} // namespace

void prepareDateFormats(const QString& locale, const QStringList& skeletons)
{
    bestPattern(locale.toLatin1(), QStringLiteral("yMMMd"));
    const QDateTime now = QDateTime::currentDateTime();
    for (const QString& skeleton : skeletons)
        icuFormat(locale, skeleton, now);
}

QString DateTexts::formatSkeleton(const QDateTime& at, const QString& skeleton) const
{
    return icuFormat(locale_, skeleton, at);
}

QString DateTexts::formatTimeOfDay(const QDateTime& at) const
{
    return formatSkeleton(at, QStringLiteral("jm"));
}

QString DateTexts::formatMediumDate(const QDateTime& at) const
{
    return formatSkeleton(at, QStringLiteral("yMMMd"));
}

QString DateTexts::formatMonthDay(const QDateTime& at) const
{
    return formatSkeleton(at, QStringLiteral("MMMd"));
}

QString DateTexts::formatMonthDayWeekday(const QDateTime& at) const
{
    return formatSkeleton(at, QStringLiteral("MMMEd"));
}

QString DateTexts::formatFullWeekdayDate(const QDateTime& at, bool capitalize,
                                         const std::optional<QDate>& reference) const
{
    const bool sameYear = !reference || reference->year() == at.date().year();
    const QString text = formatSkeleton(at, sameYear ? QStringLiteral("MMMMEEEEd") : QStringLiteral("yMMMMEEEEd"));
    return capitalize ? capitalizeFirst(text) : text;
}

QString capitalizeFirst(const QString& text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1);
}

QString formatLabelWithCount(const QString& label, qint64 count)
{
    return label + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')');
}

QString foldDiacritics(const QString& text)
{
    const QString lower = text.toLower();
    const auto& table = foldingTable();
    QString out;
    out.reserve(lower.size());
    for (qsizetype i = 0; i < lower.size(); ++i) {
        const char16_t unit = lower.at(i).unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < lower.size() && lower.at(i + 1).isLowSurrogate()) {
            out.append(lower.at(i));
            out.append(lower.at(i + 1));
            ++i; // nothing outside the Basic Multilingual Plane is folded
            continue;
        }
        const auto found = table.constFind(unit);
        if (found != table.constEnd())
            out.append(*found);
        else
            out.append(lower.at(i));
    }
    return out;
}

bool isCompactWidth(double width)
{
    return !(width >= 600.0);
}

bool isCompactWidth(const QWidget* widget)
{
    if (widget && widget->window() && widget->window()->isVisible())
        return isCompactWidth(static_cast<double>(widget->window()->width()));
    const QScreen* screen = widget && widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    return screen ? isCompactWidth(screen->availableGeometry().width()) : false;
}

} // namespace brivane
