#pragma once

// A real database for the tests of PDF page texts, with what they read back of the stored texts:
// a page's body and the pages the full-text search finds.

#include "app/core/tests/database_fixture.h"

#include <QString>
#include <QStringList>

namespace brivane::testing {

class PdfTextRowsTest : public DatabaseTest {
protected:
    QString body(const QString& pageId)
    {
        return scalar(QStringLiteral("SELECT body FROM pdf_page_texts WHERE page_id = ?"), {pageId}).toText();
    }
    // The pages whose stored text matches the full-text query, in id order.
    QStringList pagesMatching(const QString& words)
    {
        const SqlRows rows = query(QStringLiteral("SELECT t.page_id FROM pdf_text_fts f JOIN pdf_page_texts t ON "
                                                  "t.rowid = f.rowid WHERE pdf_text_fts MATCH ? ORDER BY t.page_id"),
                                   {words});
        QStringList ids;
        for (int i = 0; i < rows.size(); ++i)
            ids.push_back(rows.at(i, 0).toText());
        return ids;
    }
};

} // namespace brivane::testing
