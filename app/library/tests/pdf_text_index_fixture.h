#pragma once

// A real database with an asset store in a temporary data folder, PDFs with real text drawn by
// QPdfWriter, stored as assets whose ids the test chooses, and their pages in notebook "n1".

#include "app/core/tests/database_fixture.h"
#include "app/pages/pdf/pdf_page_texts.h"
#include "app/pages/pdf/tests/pdf_text_rows_fixture.h"

#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>

#include <memory>

namespace brivane::testing {

// One page per entry, its text drawn on one line; an empty entry gives a page with only a
// filled rectangle (a picture, no text).
inline void writeTextPdf(const QString& path, const QStringList& pageTexts)
{
    QPdfWriter writer(path);
    writer.setResolution(72);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setPageSize(QPageSize(QSizeF(595, 842), QPageSize::Point));
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(14);
    painter.setFont(font);
    for (qsizetype i = 0; i < pageTexts.size(); ++i) {
        if (i > 0)
            writer.newPage();
        if (pageTexts[i].isEmpty())
            painter.fillRect(QRectF(40, 40, 300, 200), Qt::darkGreen);
        else
            painter.drawText(QPointF(40, 80), pageTexts[i]);
    }
}

// "<subject> page <n> end" for n = 1..count: every page's text names its own number.
inline QStringList numberedTexts(const QString& subject, int count)
{
    QStringList texts;
    for (int n = 1; n <= count; ++n)
        texts.append(QStringLiteral("%1 page %2 end").arg(subject).arg(n));
    return texts;
}

class PdfTextIndexFixture : public PdfTextRowsTest {
protected:
    void SetUp() override
    {
        PdfTextRowsTest::SetUp();
        root = folder.path() + QStringLiteral("/data");
        QDir().mkpath(root);
        auto nextId = nextAssetId;
        assets = std::make_shared<AssetStore>(db, root, [nextId] { return *nextId; });
        exec(
            QStringLiteral("INSERT INTO notebooks (id, title, created_at, updated_at) VALUES ('n1', 'Physics', 0, 0)"));
    }

    // Writes the PDF and stores it as the asset `assetId`.
    void storePdf(const QString& assetId, const QStringList& pageTexts)
    {
        const QString source = folder.path() + QLatin1Char('/') + assetId + QStringLiteral(".pdf");
        writeTextPdf(source, pageTexts);
        *nextAssetId = assetId;
        ASSERT_EQ(await(assets->storeAsset(source, AssetKind::pdf)).id, assetId);
    }
    QString assetPath(const QString& assetId) { return *await(assets->resolveAssetPath(assetId)); }

    // Pages "<prefix><n>" showing page n of the asset, for n = first..last, after the pages so far.
    void addPdfPages(const QString& prefix, const QString& assetId, int first, int last)
    {
        exec(
            QStringLiteral("WITH RECURSIVE n(k) AS (SELECT ? UNION ALL SELECT k + 1 FROM n WHERE k < ?) "
                           "INSERT INTO pages (id, notebook_id, page_index, background, background_asset_id, "
                           "background_page_number) SELECT ? || k, 'n1', (SELECT count(*) FROM pages) + k, 'pdf', ?, k "
                           "FROM n"),
            {first, last, prefix, assetId}, {{QStringLiteral("pages"), UpdateKind::insert}});
    }
    void addPdfPage(const QString& id, const QString& assetId, const SqlValue& pageNumber)
    {
        exec(QStringLiteral("INSERT INTO pages (id, notebook_id, page_index, background, background_asset_id, "
                            "background_page_number) VALUES (?, 'n1', (SELECT count(*) FROM pages), 'pdf', ?, ?)"),
             {id, assetId, pageNumber}, {{QStringLiteral("pages"), UpdateKind::insert}});
    }

    qint64 storedRows(const QString& pagePrefix = {})
    {
        return count(QStringLiteral("pdf_page_texts"), QStringLiteral("page_id LIKE ? || '%'"), {pagePrefix});
    }
    // Page ids whose stored body does not contain "page <their number> end".
    QStringList pagesWithForeignText()
    {
        const SqlRows rows = query(QStringLiteral(
            "SELECT p.id FROM pages p JOIN pdf_page_texts t ON t.page_id = p.id "
            "WHERE instr(t.body, 'page ' || coalesce(p.background_page_number, 1) || ' end') = 0 ORDER BY p.id"));
        QStringList ids;
        for (int i = 0; i < rows.size(); ++i)
            ids.push_back(rows.at(i, 0).toText());
        return ids;
    }

    QString root;
    std::shared_ptr<QString> nextAssetId = std::make_shared<QString>();
    std::shared_ptr<AssetStore> assets;
};

} // namespace brivane::testing
