// File names of exports from notebook titles.

#include "app/pages/export_file_name.h"

#include <gtest/gtest.h>

namespace brivane {
namespace {

TEST(ExportFileName, MakesTitlesSafeShortAndNonEmpty)
{
    const QString hundred = QString(79, QLatin1Char('a')) + QStringLiteral(" ") + QString(20, QLatin1Char('b'));
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("Lezione 1: a/b?"), QStringLiteral("Lezione 1- a-b-.pdf")},
        {QStringLiteral("   "), QStringLiteral("Brivane.pdf")},
        {QString(), QStringLiteral("Brivane.pdf")},
        {hundred, QString(79, QLatin1Char('a')) + QStringLiteral(".pdf")},
        {QStringLiteral("a  \u00a0 b"), QStringLiteral("a b.pdf")},
        // A tab is a control character, which becomes "-" before white space is folded.
        {QStringLiteral("a\t  b"), QStringLiteral("a- b.pdf")},
        {QStringLiteral("x<>|\"*\\y"), QStringLiteral("x------y.pdf")},
    };
    for (const auto& [title, name] : cases)
        EXPECT_EQ(exportFileName(title, QStringLiteral("pdf")), name) << title.toStdString();
}

} // namespace
} // namespace brivane
