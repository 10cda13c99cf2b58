#pragma once

// The two sources the on-device build tests read: an Italian lecture transcript of 80 timed
// segments ("mm:ss text" lines) and a three-page English chapter as a PDF's page texts (pages
// apart by a form feed), with a running header and footer.

#include "app/ai/source_bundle.h"

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <chrono>

namespace brivane::testing {

inline QString readLocalFixture(const char* name)
{
    QFile file(QStringLiteral(BRIVANE_AI_FIXTURE_DIR "/%1").arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

inline SourceText italianLectureSource()
{
    SourceText source{QStringLiteral("Biologia, lezione 3"), {}};
    static const QRegularExpression line(QStringLiteral(R"(^(\d\d):(\d\d) (.*)$)"));
    for (const QString& text : readLocalFixture("lezione_biologia.txt").split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const auto match = line.match(text);
        if (!match.hasMatch())
            continue;
        const auto at =
            std::chrono::minutes(match.captured(1).toInt()) + std::chrono::seconds(match.captured(2).toInt());
        source.pieces.append({match.captured(3), std::chrono::milliseconds(at), std::nullopt, std::nullopt, {}});
    }
    return source;
}

inline SourceText englishChapterSource()
{
    SourceText source{QStringLiteral("Introduction to Ecology"), {}};
    const QStringList pages = readLocalFixture("ecology_chapter.txt").split(QStringLiteral("\n\f\n"));
    for (qsizetype p = 0; p < pages.size(); ++p)
        source.pieces.append({pages[p], std::nullopt, int(p + 1), std::nullopt, {}});
    return source;
}

} // namespace brivane::testing
