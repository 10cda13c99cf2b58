#include "app/l10n/app_texts_lookup.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <vector>

namespace brivane::l10n {
std::vector<QString> renderEveryText(const AppLocalizations& texts, const std::vector<int>& counts,
                                     const std::vector<QString>& devices);
}

namespace {

// Every text of every language, with counts that reach every plural category of the eight
// languages and every device kind (plus a name that is none): nothing is empty and no
// placeholder or choice syntax is left in a finished text.
TEST(Catalogue, EveryTextOfEveryLanguageRenders)
{
    const std::vector<int> counts{0, 1, 2, 3, 5, 12, 19, 20, 21, 22, 25, 101, 102, 111, 1000000, -1};
    const std::vector<QString> devices{QStringLiteral("phone"), QStringLiteral("tablet"), QStringLiteral("computer"),
                                       QStringLiteral("DeviceKind.tablet"), QStringLiteral("watch")};
    const QRegularExpression leftover(QStringLiteral("\\{[A-Za-z]+(,|\\})"));
    for (const char* language : {"de", "en", "es", "fr", "it", "pl", "pt", "ro"}) {
        const auto texts = brivane::lookupAppTexts(QString::fromLatin1(language));
        const std::vector<QString> rendered = brivane::l10n::renderEveryText(*texts, counts, devices);
        ASSERT_GT(rendered.size(), 1368u) << language;
        for (const QString& text : rendered) {
            EXPECT_FALSE(text.trimmed().isEmpty()) << language;
            EXPECT_FALSE(leftover.match(text).hasMatch()) << language << ": " << text.toStdString();
        }
    }
}

} // namespace
