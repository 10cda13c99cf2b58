// Qt PDF stays out of the process until the first PDF is opened, then comes with the PDF module.
// A binary of its own, so that no other test has opened a document before.

#include "app/pages/pdf/pdf_document.h"
#include "app/pages/pdf/tests/pdf_test_files.h"
#include "platform/testing/loaded_libraries.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace brivane {
namespace {

using testing::isLibraryLoaded;

TEST(PdfModuleTest, QtPdfIsLoadedWithTheFirstDocumentOnly)
{
    EXPECT_FALSE(isLibraryLoaded("libQt6Pdf.so")) << "the app brought Qt PDF at its start";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EXPECT_EQ(loadPdfDocument(folder.filePath(QStringLiteral("absent.pdf"))).status, PdfLoadStatus::missing);
    EXPECT_FALSE(isLibraryLoaded("libQt6Pdf.so")) << "a missing file loaded the module";

    const QString path = folder.filePath(QStringLiteral("two.pdf"));
    testing::writeTestPdf(path, {{QStringLiteral("first page")}, {QStringLiteral("second page")}});
    const PdfLoadResult loaded = loadPdfDocument(path);
    ASSERT_EQ(loaded.status, PdfLoadStatus::loaded);
    EXPECT_EQ(loaded.document->pageCount(), 2);
    EXPECT_TRUE(loaded.document->pageText(1).contains(QStringLiteral("second page")));
    EXPECT_TRUE(isLibraryLoaded("libQt6Pdf.so"));
}

} // namespace
} // namespace brivane
