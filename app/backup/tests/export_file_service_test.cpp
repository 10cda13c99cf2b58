/*
 * Takes one DesktopExportFileService through choosing, writing and removing a destination, to pin
 * which files remove may delete. A file that was there when it was chosen stays, written over or
 * not; one that the service wrote on a free path goes. The lambda in place of the save dialog
 * returns `next`, so `next` has to be set before each create.
 */
#include "app/backup/export_file_service.h"
#include "platform/testing/test_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brivane {
namespace {

using testing::await;

// The desktop service never deletes a file the student already had.
TEST(DesktopExportFiles, RemoveTouchesOnlyWhatItWroteOnAFreePath)
{
    QTemporaryDir dir;
    const QString existing = dir.path() + QStringLiteral("/Existing.pdf");
    const QString fresh = dir.path() + QStringLiteral("/Fresh.pdf");
    const QString finished = dir.path() + QStringLiteral("/finished.pdf");
    for (const auto& [path, bytes] : {std::pair{existing, QByteArray("keep me")}, {finished, QByteArray("%PDF new")}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QString next;
    // `next` is captured by reference, so the same service, with whatever it remembers of earlier
    // rounds, sees each new choice.
    DesktopExportFileService service(
        [&next](QString, QString) -> QCoro::Task<std::optional<QString>> { co_return next; });
    next = existing;
    ASSERT_EQ(await(service.create(QStringLiteral("x.pdf"), QStringLiteral("application/pdf"))), existing);
    await(service.remove(existing));
    EXPECT_TRUE(QFile::exists(existing));

    next = fresh;
    ASSERT_EQ(await(service.create(QStringLiteral("x.pdf"), QStringLiteral("application/pdf"))), fresh);
    await(service.remove(fresh)); // nothing written yet: nothing to remove
    await(service.write(fresh, finished));
    QFile copy(fresh);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "%PDF new");
    copy.close();
    await(service.remove(fresh));
    EXPECT_FALSE(QFile::exists(fresh));

    next = existing;
    ASSERT_EQ(await(service.create(QStringLiteral("x.pdf"), QStringLiteral("application/pdf"))), existing);
    await(service.write(existing, finished)); // the student chose to replace it
    await(service.remove(existing));
    EXPECT_TRUE(QFile::exists(existing));
    // The source is missing, so the write must throw, and it must not leave an empty or partial
    // file at the destination.
    EXPECT_THROW(
        await(service.write(dir.path() + QStringLiteral("/y.pdf"), dir.path() + QStringLiteral("/missing.pdf"))),
        std::runtime_error);
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/y.pdf")));
}

} // namespace
} // namespace brivane
