// What start-up clears from the app's temporary folder: only leftovers named as ours.

#include "app/core/temporary_directory.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace brivane {
namespace {

// Mixes names that should go with near misses: wrong case, a suffix after the extension, a word
// where the UUID belongs, the wrong extension for the prefix. The flag beside each name says
// whether the clean-up must delete it.
TEST(TemporaryLeftovers, OnlyOurOwnPlainFilesGo)
{
    QTemporaryDir dir;
    const QString tmp = dir.filePath(QStringLiteral("tmp"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    // A directory is planted as well and must still be there at the end.
    ASSERT_TRUE(QDir().mkpath(tmp + QStringLiteral("/export-11111111-2222-3333-4444-555555555555.pdf.d")));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // A failed ASSERT here leaves only the lambda. `QFile` closes the file when it goes out of
    // scope, so the content is written before the clean-up runs.
    const auto write = [](const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4 half");
    };
    const QString outsideTarget = elsewhere + QStringLiteral("/export-99999999-2222-3333-4444-555555555555.pdf");
    write(outsideTarget);
    const std::vector<std::pair<const char*, bool>> files{
        {"export-0f8e2a4c-1b3d-4e5f-8a9b-0c1d2e3f4a5b.pdf", true},
        {"export-ffffffff-ffff-ffff-ffff-ffffffffffff.pdf", true},
        {"export-notebook.pdf", false},
        {"export-0f8e2a4c-1b3d-4e5f-8a9b-0c1d2e3f4a5b.pdf.keep", false},
        {"Export-0f8e2a4c-1b3d-4e5f-8a9b-0c1d2e3f4a5b.pdf", false},
        {"import-0f8e2a4c-1b3d-4e5f-8a9b-0c1d2e3f4a5b.aac", true},
        {"import-0f8e2a4c-1b3d-4e5f-8a9b-0c1d2e3f4a5b.pdf", false},
        {"import-lecture.aac", false},
        {"lecture.m4a", false},
        {"notes.pdf", false},
    };
    for (const auto& [name, ours] : files)
        write(tmp + QLatin1Char('/') + QString::fromLatin1(name));
    // Both the link and its target have names that would qualify as plain files, so neither
    // survives by name alone.
    const QString link = tmp + QStringLiteral("/export-aaaaaaaa-2222-3333-4444-555555555555.pdf");
    ASSERT_TRUE(QFile::link(outsideTarget, link));

    // Three: the two exports with a UUID and the import ending in .aac.
    EXPECT_EQ(removeTemporaryLeftovers(tmp), 3);
    for (const auto& [name, ours] : files)
        EXPECT_EQ(QFile::exists(tmp + QLatin1Char('/') + QString::fromLatin1(name)), !ours) << name;
    EXPECT_TRUE(QFileInfo(link).isSymLink()) << "a link is not a file of ours";
    EXPECT_TRUE(QFile::exists(outsideTarget));
    EXPECT_TRUE(QFileInfo(tmp + QStringLiteral("/export-11111111-2222-3333-4444-555555555555.pdf.d")).isDir());
    EXPECT_EQ(removeTemporaryLeftovers(tmp), 0);
    // A missing folder counts as nothing to remove.
    EXPECT_EQ(removeTemporaryLeftovers(dir.filePath(QStringLiteral("absent"))), 0);
}

} // namespace
} // namespace brivane
