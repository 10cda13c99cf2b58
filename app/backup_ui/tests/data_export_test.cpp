/*
 * Runs a whole data export over scripted sections into a real ZIP, then reads it back to check
 * names, modes, progress, cancelling and clean-up. ScriptedSection stands for the app's content
 * and FakeFiles for the save dialog, while the DataExport fixture holds what they share: the
 * destination, the progress pairs and the cancelled flag. The flag is read afresh at every check,
 * so a section's onStep hook can cancel an export that is already running. The name helpers and
 * the task list are tested without the service.
 */
#include "app/backup/tests/backup_test_support.h"
#include "app/backup/tests/copying_export_files.h"
#include "app/backup_ui/data_export.h"
#include "app/l10n/app_texts_lookup.h"
#include "platform/testing/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace brivane {
namespace {

using backup_testing::readZip;
using backup_testing::writeBytes;
using backup_testing::ZipEntry;
using testing::await;

// A section that writes the given files, one step each, and can cancel after the first.
class ScriptedSection final : public ExportSection {
public:
    ScriptedSection(QString name, std::vector<std::pair<QString, QByteArray>> files)
        : name_(std::move(name))
        , files_(std::move(files))
    {
    }
    // The counts of all sections add up to the total that progress reports.
    QCoro::Task<int> count() override { co_return static_cast<int>(files_.size()); }
    QString folderName(const AppLocalizations&) const override { return name_; }
    QCoro::Task<> exportInto(QString folder, const AppLocalizations*, ExportCancelCheck isCancelled,
                             std::function<void()> step) override
    {
        for (const auto& [title, bytes] : files_) {
            // Asked before each file, so a cancel raised by onStep after the first file stops the
            // second from being written. The exception ends the whole export.
            if (isCancelled())
                throw DataExportCancelled();
            // A suffix in the title picks the file type: "Summary.txt" stays a text file, while
            // "Algebra" has none and becomes a PDF.
            const QFileInfo named(title);
            const QString extension = named.suffix().isEmpty() ? QStringLiteral("pdf") : named.suffix();
            QFile file(uniqueExportFile(folder, named.completeBaseName(), extension));
            if (file.open(QIODevice::WriteOnly))
                file.write(bytes);
            file.close();
            // Tried after every file, but a link that already exists is not replaced, so later
            // tries change nothing.
            if (plantLink)
                QFile::link(QStringLiteral("/etc/passwd"), folder + QStringLiteral("/planted.txt"));
            step();
            // Runs after step, so the finished file is already counted when a test cancels here.
            if (onStep)
                onStep();
        }
        co_return;
    }
    bool plantLink = false;
    std::function<void()> onStep;

private:
    QString name_;
    std::vector<std::pair<QString, QByteArray>> files_;
};

// Answers the destination without a dialog; no value means that the user chose no place. The list
// of removed destinations comes from the base class.
class FakeFiles final : public backup_testing::CopyingExportFiles {
public:
    bool available() const override { return true; }
    QCoro::Task<std::optional<QString>> create(QString name, QString mime) override
    {
        offered << name + u' ' + mime;
        std::optional<QString> copy = next;
        co_return copy;
    }
    std::optional<QString> next;
    QStringList offered;
};

TEST(DataExportNames, FileNamesAndUniqueFiles)
{
    // Only the date counts: a minute before midnight still gives the 7th.
    EXPECT_EQ(dataExportFileName(QDateTime(QDate(2025, 3, 7), QTime(23, 59))),
              QStringLiteral("Brivane-dati-2025-03-07.zip"));
    // The year is not padded to four digits, so 987 stays as it is.
    EXPECT_EQ(dataExportFileName(QDateTime(QDate(987, 12, 25), QTime(0, 0))),
              QStringLiteral("Brivane-dati-987-12-25.zip"));
    QTemporaryDir dir;
    // The order matters, since each title is tried against the files left by those before it.
    // Characters such as "/" and ":" become "-", and an empty title falls back to "Brivane".
    const std::pair<const char*, const char*> cases[] = {
        {"Algebra", "Algebra.pdf"},
        {"Algebra", "Algebra (2).pdf"},
        {"Algebra", "Algebra (3).pdf"},
        {"a/b:c", "a-b-c.pdf"},
        {"", "Brivane.pdf"},
    };
    for (const auto& [title, expected] : cases) {
        const QString path = uniqueExportFile(dir.path(), QString::fromUtf8(title), QStringLiteral("pdf"));
        EXPECT_EQ(QFileInfo(path).fileName(), QString::fromUtf8(expected));
        // A name is taken only once its file exists; without this write the second "Algebra" would
        // get "Algebra.pdf" again.
        writeBytes(path, "x");
    }
}

TEST(DataExportNames, TaskList)
{
    const std::shared_ptr<const AppLocalizations> en = lookupAppTexts(QStringLiteral("en"));
    // The first task's note lines are trimmed and indented by four spaces. The second has no
    // subject or date, and its blank note adds no line.
    const std::vector<ExportTask> tasks{
        {true, QStringLiteral("Read"), QStringLiteral("Math"), QDate(2025, 3, 5), QStringLiteral("  p. 10\np. 12 \n")},
        {false, QStringLiteral("Essay"), std::nullopt, std::nullopt, QStringLiteral("   ")},
    };
    EXPECT_EQ(formatExportTaskList(*en, tasks),
              QStringLiteral("[x] Read (Math) — Mar 5, 2025 \n    p. 10\n    p. 12\n[ ] Essay"));
    EXPECT_EQ(formatExportTaskList(*en, {}), QString());
}

class DataExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // A folder of its own, so that everything found in it after a run was left by the export.
        temporary = dir.path() + QStringLiteral("/private-tmp");
        QDir().mkpath(temporary);
        files = std::make_shared<FakeFiles>();
        service = std::make_shared<DataExportService>();
        service->files = files;
        service->temporaryDirectory = [this] { return temporary; };
        service->clock = [] { return QDateTime(QDate(2025, 3, 7), QTime(10, 0)); };
        destination = dir.path() + QStringLiteral("/out.zip");
        files->next = destination;
    }
    bool run()
    {
        // An exception thrown in the export comes out of await, so a cancelled run throws while a
        // run without a destination returns false.
        return await(exportAllData(
            service, english.get(), [this] { return cancelled; },
            [this](int done, int total) {
                progress.push_back({done, total});
            }));
    }
    QStringList temporaryEntries() const
    {
        // The System filter is what makes QDir list broken links too, which would otherwise be
        // missed among the left-overs.
        return QDir(temporary).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }

    std::shared_ptr<const AppLocalizations> english{lookupAppTexts(QStringLiteral("en"))};
    QTemporaryDir dir;
    QString temporary;
    QString destination;
    std::shared_ptr<FakeFiles> files;
    std::shared_ptr<DataExportService> service;
    std::vector<std::pair<int, int>> progress;
    bool cancelled = false;
};

TEST_F(DataExport, ArchiveHoldsOnlyNonEmptySectionsAndNoLinks)
{
    auto notebooks = std::make_shared<ScriptedSection>(
        QStringLiteral("Notebooks"),
        std::vector<std::pair<QString, QByteArray>>{{QStringLiteral("Algebra"), "%PDF-1"},
                                                    {QStringLiteral("Algebra"), "%PDF-2"}});
    notebooks->plantLink = true;
    auto sheets = std::make_shared<ScriptedSection>(
        QStringLiteral("Study sheets"),
        std::vector<std::pair<QString, QByteArray>>{{QStringLiteral("Summary.txt"), QByteArray(2000, 'a')}});
    auto empty =
        std::make_shared<ScriptedSection>(QStringLiteral("Lectures"), std::vector<std::pair<QString, QByteArray>>{});
    service->sections = {notebooks, empty, sheets};
    // Left-overs of an earlier run, a planted link among them, go first; what the link points at stays.
    writeBytes(dir.path() + QStringLiteral("/victim/keep.txt"), "keep");
    QDir().mkpath(temporary + QStringLiteral("/export"));
    // The link has the very name that the fixed clock gives today's export folder, so an export
    // that followed it would clear or fill the victim folder.
    QFile::link(dir.path() + QStringLiteral("/victim"), temporary + QStringLiteral("/export/Brivane-dati-2025-03-07"));

    ASSERT_TRUE(run());
    EXPECT_EQ(files->offered, QStringList{QStringLiteral("Brivane-dati-2025-03-07.zip application/zip")});
    // The total is 2 + 0 + 1 = 3, and it is reported once before the first file is done.
    EXPECT_EQ(progress.front(), (std::pair{0, 3}));
    EXPECT_EQ(progress.back(), (std::pair{3, 3}));
    const std::vector<ZipEntry> entries = readZip(destination);
    QStringList names;
    for (const ZipEntry& entry : entries) {
        names << entry.name;
        EXPECT_EQ(entry.mode, 0644u) << entry.name.toStdString();
        // PDF files go in uncompressed and text files compressed.
        EXPECT_EQ(entry.stored, !entry.name.endsWith(QLatin1String(".txt"))) << entry.name.toStdString();
    }
    // "Algebra (2).pdf" comes first because a space sorts before a dot. The empty Lectures section
    // leaves no folder, and the planted link is absent.
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("Brivane-dati-2025-03-07/Notebooks/Algebra (2).pdf"),
                           QStringLiteral("Brivane-dati-2025-03-07/Notebooks/Algebra.pdf"),
                           QStringLiteral("Brivane-dati-2025-03-07/Study sheets/Summary.txt")}));
    EXPECT_TRUE(temporaryEntries().isEmpty());
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/victim/keep.txt")));
    EXPECT_TRUE(files->removed.isEmpty());
}

TEST_F(DataExport, CancelAndNoPlaceLeaveNothing)
{
    // Without a destination the export ends before its first progress report.
    files->next = std::nullopt;
    EXPECT_FALSE(run());
    EXPECT_TRUE(progress.empty());
    EXPECT_TRUE(temporaryEntries().isEmpty());

    files->next = destination;
    auto notebooks = std::make_shared<ScriptedSection>(
        QStringLiteral("Notebooks"),
        std::vector<std::pair<QString, QByteArray>>{{QStringLiteral("A"), "%PDF"}, {QStringLiteral("B"), "%PDF"}});
    // Cancels once "A" is written, so "B" is never started.
    notebooks->onStep = [this] { cancelled = true; };
    service->sections = {notebooks};
    EXPECT_THROW(run(), DataExportCancelled);
    EXPECT_TRUE(temporaryEntries().isEmpty());
    EXPECT_FALSE(QFile::exists(destination));
    // The destination is chosen before the sections run, so a cancelled export also has to take it
    // away again.
    EXPECT_EQ(files->removed, QStringList{destination});
}

} // namespace
} // namespace brivane
