// What the generated catalogue classes return: fixed texts, parameters, plural forms by
// language, selections by device kind.

#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/device_kind.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace brivane {
namespace {

// Each call builds a new catalogue that the caller owns. Used inline, as in texts(u"en")->save(),
// it lives until the end of that full expression. An unsupported code throws.
std::unique_ptr<AppLocalizations> texts(const char16_t* language)
{
    return lookupAppTexts(QStringView(language));
}

// The loops over this list check what must hold in every language, whatever the wording.
const char16_t* const kLanguages[] = {u"de", u"en", u"es", u"fr", u"it", u"pl", u"pt", u"ro"};

TEST(FixedTexts, AreTheStoredEnglishTextsReturnedWithoutCopies)
{
    const auto en = texts(u"en");
    EXPECT_EQ(en->save(), u"Save");
    EXPECT_EQ(en->navHomeTagline(), u"Small steps,\nbig goals.");
    EXPECT_EQ(en->homeQuoteBelieveProgress(), u"Believe in your progress, even when it\u2019s small.");
    EXPECT_EQ(en->libraryLabelsHowTo(), u"Open a notebook's \u22EE menu and choose \u201CLabels\u2026\u201D.");
    // The same stored object on every call and for every catalogue object of the language.
    EXPECT_EQ(&en->save(), &en->save());
    // The second catalogue is a temporary, yet its text has the same address as that of `en`: the
    // string belongs to neither object.
    EXPECT_EQ(&en->save(), &texts(u"en")->save());
    EXPECT_EQ(texts(u"pl")->selectedCount(3), u"Zaznaczone: 3");
}

// The plural tables: the sample counts in each language, through a message whose forms are
// given in French, Polish and Romanian (the other languages still hold the English words).
TEST(Plurals, SampleCountsInEveryLanguage)
{
    // Chosen around the places where categories change: 12 and 22 tell Polish `many` from `few`,
    // and 21 and 101 tell Romanian `other` from `few`.
    const std::vector<int> counts{0, 1, 2, 5, 12, 21, 22, 25, 101};
    const struct {
        const char16_t* language;
        // One entry per sample count, in the same order; the loop below uses a single index for
        // both lists, so a new count needs a new entry in every row.
        std::vector<QStringView> expected;
    } tables[] = {
        {u"en",
         {u"0 items", u"1 item", u"2 items", u"5 items", u"12 items", u"21 items", u"22 items", u"25 items",
          u"101 items"}},
        {u"fr",
         {u"0 \u00E9l\u00E9ment", u"1 \u00E9l\u00E9ment", u"2 \u00E9l\u00E9ments", u"5 \u00E9l\u00E9ments",
          u"12 \u00E9l\u00E9ments", u"21 \u00E9l\u00E9ments", u"22 \u00E9l\u00E9ments", u"25 \u00E9l\u00E9ments",
          u"101 \u00E9l\u00E9ments"}},
        {u"pl",
         {u"0 element\u00F3w", u"1 element", u"2 elementy", u"5 element\u00F3w", u"12 element\u00F3w",
          u"21 element\u00F3w", u"22 elementy", u"25 element\u00F3w", u"101 element\u00F3w"}},
        {u"ro",
         {u"0 elemente", u"1 element", u"2 elemente", u"5 elemente", u"12 elemente", u"21 de elemente",
          u"22 de elemente", u"25 de elemente", u"101 elemente"}},
    };
    // Polish 22 is `few` and gives "elementy", while 21 is `many` and gives "elementów". Romanian
    // 21 is `other` and takes "de", but 101 is `few` and goes without it.
    for (const auto& table : tables) {
        const auto catalogue = texts(table.language);
        for (std::size_t i = 0; i < counts.size(); ++i) {
            EXPECT_EQ(catalogue->itemCount(counts[i]), table.expected[i])
                << QString::fromUtf16(table.language).toStdString() << " " << counts[i];
        }
    }
    // The other languages' words are translations; what must hold is that every count is shown
    // and that Portuguese, which counts 0 as singular, shows 0 rather than a fixed "1".
    for (const char16_t* language : {u"de", u"es", u"it", u"pt"}) {
        const auto catalogue = texts(language);
        for (int count : counts) {
            // The space after the number matters: without it, the text for 1 would also pass if it
            // began with "12".
            EXPECT_TRUE(catalogue->itemCount(count).startsWith(QString::number(count) + u' '))
                << QString::fromUtf16(language).toStdString() << " " << count;
        }
        // Swapping the digit leaves just the wording to compare: in English, "2 items" would
        // become "1 items", which differs from "1 item". Equal strings would mean that the
        // singular form is missing or not chosen.
        EXPECT_NE(catalogue->itemCount(1), catalogue->itemCount(2).replace(u'2', u'1'))
            << QString::fromUtf16(language).toStdString() << ": singular and plural forms differ";
    }
    // Romanian's 20 and 100 take the "de" form, 19 and 119 do not.
    const auto ro = texts(u"ro");
    // The last two digits decide: 119 ends in 19 and stays `few`, whereas 100 ends in 00 and
    // becomes `other`.
    EXPECT_EQ(ro->libraryPageCount(19), u"19 pagini");
    EXPECT_EQ(ro->libraryPageCount(20), u"20 de pagini");
    EXPECT_EQ(ro->libraryPageCount(100), u"100 de pagini");
    EXPECT_EQ(ro->libraryPageCount(119), u"119 pagini");
}

TEST(Plurals, ZeroFormWinsInEveryLanguage)
{
    for (const char16_t* language : kLanguages) {
        const auto catalogue = texts(language);
        const QString name = QString::fromUtf16(language);
        // The text for 0 must differ from the plural and contain no digit 0. An ordinary plural
        // form with the count filled in would fail the second check.
        EXPECT_NE(catalogue->studySourcesChosenCount(0), catalogue->studySourcesChosenCount(2)) << name.toStdString();
        EXPECT_FALSE(catalogue->studySourcesChosenCount(0).contains(u'0')) << name.toStdString();
        // The form for 0 drops the number of days but must still place the subject, here at the
        // end in every language.
        EXPECT_TRUE(catalogue->focusWidgetExamCountdown(0, u"Chemistry"_qs).endsWith(u"Chemistry"))
            << name.toStdString();
    }
    EXPECT_EQ(texts(u"en")->studySourcesChosenCount(0), u"No sources chosen");
    EXPECT_EQ(texts(u"pl")->studySourcesChosenCount(0), u"Nie wybrano \u017Ar\u00F3de\u0142");
    EXPECT_EQ(texts(u"ro")->studySourcesChosenCount(0), u"Nicio surs\u0103 aleas\u0103");
    // Three routes through one message: 0 takes its exact form, 1 the `one` form, which can say
    // "tomorrow" because English has no other count in that category, and 3 the `other` form with
    // its number.
    EXPECT_EQ(texts(u"en")->focusWidgetExamCountdown(0, u"Math"_qs), u"Exam today: Math");
    EXPECT_EQ(texts(u"en")->focusWidgetExamCountdown(1, u"Math"_qs), u"Exam tomorrow: Math");
    EXPECT_EQ(texts(u"en")->focusWidgetExamCountdown(3, u"Math"_qs), u"Exam in 3 days: Math");
    // French counts 0 as singular, so a "one" form without a zero form shows the count.
    EXPECT_EQ(texts(u"fr")->selectedCount(0), u"0 \u00E9l\u00E9ment s\u00E9lectionn\u00E9");
    EXPECT_EQ(texts(u"fr")->selectedCount(1), u"1 \u00E9l\u00E9ment s\u00E9lectionn\u00E9");
    EXPECT_EQ(texts(u"es")->selectedCount(1), u"1 seleccionada");
    // Spanish puts 0 in `other`, so it reads as a plural, unlike the French singular above.
    EXPECT_EQ(texts(u"es")->selectedCount(0), u"0 seleccionadas");
}

TEST(Plurals, TwoCountsInOneMessage)
{
    EXPECT_EQ(texts(u"en")->libraryVersionSummary(1, 5), u"1 page \u00B7 5 strokes");
    EXPECT_EQ(texts(u"pl")->libraryVersionSummary(2, 5), u"2 strony \u00B7 5 kresek");
    EXPECT_EQ(texts(u"ro")->libraryVersionSummary(1, 20), u"1 pagin\u0103 \u00B7 20 de tr\u0103s\u0103turi");
}

TEST(Selections, PickTheDeviceWordsWithPhoneAsTheFallback)
{
    const auto en = texts(u"en");
    EXPECT_EQ(en->studyOnYourDevice(u"computer"_qs), u"On your computer");
    EXPECT_EQ(en->studyOnYourDevice(u"tablet"_qs), u"On your tablet");
    // "DeviceKind.tablet" equals no case as a whole, so the part after its last dot is tried and
    // finds "tablet".
    EXPECT_EQ(en->studyOnYourDevice(deviceKindText(DeviceKind::tablet)), u"On your tablet");
    // No case is called "watch", so the `other` case answers, and that one holds the phone
    // wording.
    EXPECT_EQ(en->studyOnYourDevice(u"watch"_qs), u"On your phone");
    EXPECT_EQ(en->studyOnYourDevice(QString()), u"On your phone");
    EXPECT_EQ(en->lectureMicPermissionNeeded(deviceKindMemberName(DeviceKind::computer)),
              u"Recording needs microphone permission. You can grant it in your computer settings.");
    // A case can replace the whole phrase, not just the device word: English says "System
    // language" here and does not mention a computer.
    EXPECT_EQ(en->settingsDeviceLanguage(u"computer"_qs), u"System language");
    const auto de = texts(u"de");
    EXPECT_EQ(de->settingsDeviceLanguage(u"tablet"_qs), u"Sprache des Tablets");
    EXPECT_EQ(de->settingsDeviceLanguage(u"watch"_qs), u"Sprache des Handys");
    // The prefixed spelling has to work in a translation too, since every language makes its own
    // selection.
    EXPECT_EQ(de->settingsDeviceLanguage(u"DeviceKind.computer"_qs), u"Sprache des Computers");
}

TEST(Parameters, NumbersArePlainDigitsAndTextsGoInUnchanged)
{
    for (const char16_t* language : kLanguages) {
        const auto catalogue = texts(language);
        const std::string name = QString::fromUtf16(language).toStdString();
        // Digit grouping would break these checks: "1,500" or "1.500" does not contain "1500". The
        // negative numbers pin the plain minus sign.
        EXPECT_TRUE(catalogue->lectureDurationMinutes(1500).contains(u"1500")) << name;
        EXPECT_TRUE(catalogue->lectureDurationMinutes(-45).contains(u"-45")) << name;
        EXPECT_TRUE(catalogue->pagesPageCounter(1234567, -1).contains(u"1234567/-1")) << name;
    }
    // Text parameters are not formats: braces and %1 in a name stay as they are.
    EXPECT_EQ(texts(u"en")->libraryMovedToFolder(u"Notes {count}"_qs, u"50% %1"_qs),
              u"\u201CNotes {count}\u201D moved to \u201C50% %1\u201D");
    EXPECT_EQ(texts(u"en")->welcomePageIndicator(2, 5), u"Page 2 of 5");
}

TEST(Parameters, LanguagesPlaceThemInTheirOwnOrder)
{
    // The arguments stay the same while their places change: English writes the 3 before "more",
    // Italian after "altre".
    EXPECT_EQ(texts(u"en")->joinWithDotAndMore(u"Ana"_qs, u"Ben"_qs, 3), u"Ana \u00B7 Ben and 3 more");
    EXPECT_EQ(texts(u"it")->joinWithDotAndMore(u"Ana"_qs, u"Ben"_qs, 3), u"Ana \u00B7 Ben e altre 3");
    EXPECT_EQ(texts(u"pt")->joinWithDotAndMore(u"Ana"_qs, u"Ben"_qs, 3), u"Ana \u00B7 Ben e mais 3");
    EXPECT_EQ(texts(u"ro")->joinWithDotAndMore(u"Ana"_qs, u"Ben"_qs, 3), u"Ana \u00B7 Ben \u0219i \u00EEnc\u0103 3");
    // The call passes days, kind and title, but Polish starts with the kind. The 5 selects the
    // `many` form, "dni".
    EXPECT_EQ(texts(u"pl")->focusDigestEventInDays(5, u"Egzamin"_qs, u"Fizyka"_qs), u"Egzamin za 5 dni: Fizyka");
    EXPECT_EQ(texts(u"en")->focusDigestEventInDays(1, u"Exam"_qs, u"Physics"_qs), u"Exam tomorrow: Physics");
}

TEST(ProgressLabels, DriveUploadAndDownloadAtTheEnds)
{
    for (const char16_t* language : kLanguages) {
        const auto catalogue = texts(language);
        const std::string name = QString::fromUtf16(language).toStdString();
        // German, Spanish and French put a (no-break) space before the percent sign.
        const QString zero = catalogue->backupDriveUploadProgress(0).remove(u' ').remove(u'\u00A0').remove(u'\u202F');
        // Ordinary, no-break and narrow no-break spaces are all removed, so that "100 %" and
        // "100%" compare alike.
        const QString full = catalogue->backupDriveUploadProgress(100).remove(u' ').remove(u'\u00A0').remove(u'\u202F');
        // The percent sign must come last, directly after the number, wherever a language puts the
        // rest of the sentence.
        EXPECT_TRUE(zero.endsWith(u"0%")) << name;
        EXPECT_TRUE(full.endsWith(u"100%")) << name;
    }
    const auto en = texts(u"en");
    EXPECT_EQ(en->backupDriveUploadProgress(0), u"Saving to Google Drive: 0%");
    EXPECT_EQ(en->backupDriveUploadProgress(100), u"Saving to Google Drive: 100%");
    EXPECT_EQ(en->backupDriveDownloadProgress(42), u"Downloading from Google Drive: 42%");
    // The form for 1 replaces the number with words, while 7 falls to the general form that shows
    // it.
    EXPECT_EQ(en->backupKeepLatestCount(1), u"Only the latest");
    EXPECT_EQ(en->backupKeepLatestCount(7), u"The latest 7");
}

} // namespace
} // namespace brivane
