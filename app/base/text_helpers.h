#pragma once

// Small pure helpers that screens and services share to turn values into display text, to
// compare names typed with or without accents, to tell a narrow window and to read loosely
// stored JSON. DateTexts formats dates in the catalogue's language through ICU date skeletons,
// so each language gets its own order, month names and 12/24-hour convention.

#include "app/core/json_text.h"
#include "app/l10n/app_localizations.h"

#include <QDateTime>
#include <QString>

#include <optional>

class QWidget;

namespace brivane {

class DateTexts {
public:
    explicit DateTexts(const AppLocalizations& texts)
        : locale_(texts.localeName())
    {
    }
    // For callers that only know the language code ("it", "en", ...).
    explicit DateTexts(QString languageCode)
        : locale_(std::move(languageCode))
    {
    }

    const QString& locale() const { return locale_; }

    QString formatTimeOfDay(const QDateTime& at) const;       // "jm"
    QString formatMediumDate(const QDateTime& at) const;      // "yMMMd"
    QString formatMonthDay(const QDateTime& at) const;        // "MMMd"
    QString formatMonthDayWeekday(const QDateTime& at) const; // "MMMEd"
    // "MMMMEEEEd", or "yMMMMEEEEd" when a reference date in another calendar year is given.
    QString formatFullWeekdayDate(const QDateTime& at, bool capitalize = false,
                                  const std::optional<QDate>& reference = std::nullopt) const;

    // The date-time formatted with the locale's best pattern for an ICU skeleton.
    QString formatSkeleton(const QDateTime& at, const QString& skeleton) const;

private:
    QString locale_;
};

// Opens the locale's date pattern generator ahead of its first use, which reads the locale's whole
// calendar data (milliseconds), and the formatters of `skeletons` (tens of microseconds each).
// Safe from any thread; a later format in that locale finds them open.
void prepareDateFormats(const QString& locale, const QStringList& skeletons);

// Empty stays empty; otherwise the first UTF-16 unit upper-cased and the rest unchanged.
QString capitalizeFirst(const QString& text);
// "Label (3)".
QString formatLabelWithCount(const QString& label, qint64 count);
// Lower-cased, with the accented Latin letters of the supported languages folded to ASCII
// ("ß" to "ss"); other characters pass through. Fold both sides before comparing names.
QString foldDiacritics(const QString& text);

// Below 600 logical pixels of width.
bool isCompactWidth(double width);
// The width of the widget's screen (or the widget itself when it has no screen yet).
bool isCompactWidth(const QWidget* widget);

} // namespace brivane
