// The page-text sheet: the stored text of the current page with its copy action, or the offer
// to read the notebook with AI for a page without one; it opens only while its screen shows.

#include "app/core/tests/database_fixture.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/pages/pdf/page_text_sheet.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "platform/widgets/bottom_sheet.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QToolButton>

namespace brivane {
namespace {

using testing::await;

// Opens the sheet through showPageTextSheet on a shown window and inspects its widgets. SetUp
// writes the two rows that decide the sheet's form: p1 holds text, p2 only spaces. Clicking the AI
// offer runs a callback that adds one to aiReads, so the counter tells whether the offer was
// taken. The last test starts an opening and deletes its screen before the task is awaited.
class PageTextSheetTest : public testing::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        addNotebookWithPages();
        exec(QStringLiteral("INSERT INTO pdf_page_texts (page_id, body) VALUES ('p1', 'Mitochondria make energy')"));
        exec(QStringLiteral("INSERT INTO pdf_page_texts (page_id, body) VALUES ('p2', '   ')"));
        store = std::make_shared<PdfPageTextStore>(db);
        registerInterfaceFonts();
        installAppTheme(&window, darkAppTheme());
        installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(QStringLiteral("en"))));
        window.resize(800, 1000);
        window.show();
    }
    QPointer<ModalBottomSheet> open(const QString& pageId)
    {
        return await(showPageTextSheet(&window, store, QStringLiteral("n1"), pageId, [this] { ++aiReads; }));
    }
    // The cast is unchecked, so pass only sheets that showPageTextSheet made.
    static PageTextSheet* contentOf(ModalBottomSheet* sheet) { return static_cast<PageTextSheet*>(sheet->content()); }

    QWidget window;
    std::shared_ptr<PdfPageTextStore> store;
    int aiReads = 0;
};

TEST_F(PageTextSheetTest, ShowsTheStoredTextAndCopiesIt)
{
    QPointer<ModalBottomSheet> sheet = open(QStringLiteral("p1"));
    ASSERT_TRUE(sheet);
    PageTextSheet* content = contentOf(sheet);
    ASSERT_TRUE(content->copyButton());
    EXPECT_EQ(content->copyButton()->toolTip(), QStringLiteral("Copy text"));
    EXPECT_EQ(content->textView()->toPlainText(), QStringLiteral("Mitochondria make energy"));
    // fontInfo() names the face that was really matched; font() would repeat the requested family
    // even if SetUp had not registered it.
    EXPECT_EQ(content->titleLabel()->fontInfo().family(), fonts::figtree)
        << "the app's face, not the toolkit's fallback";
    EXPECT_EQ(content->titleLabel()->palette().color(content->titleLabel()->foregroundRole()),
              darkAppTheme().scheme.onSurface)
        << "the dark theme's text colour on the dark sheet";
    EXPECT_FALSE(content->readButton());
    content->copyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Mitochondria make energy"));
    EXPECT_FALSE(sheet->isOpen());
    EXPECT_EQ(aiReads, 0);
}

TEST_F(PageTextSheetTest, APageWithoutTextOffersReadingWithAi)
{
    // p2 has a row of blanks and "unknown" has no row at all; both must lead to the same offer.
    for (const QString& page : {QStringLiteral("p2"), QStringLiteral("unknown")}) {
        QPointer<ModalBottomSheet> sheet = open(page);
        ASSERT_TRUE(sheet);
        PageTextSheet* content = contentOf(sheet);
        EXPECT_FALSE(content->copyButton()); // blank text counts as none
        ASSERT_TRUE(content->readButton());
        EXPECT_EQ(content->readButton()->text(), QStringLiteral("Read the text with AI"));
        content->readButton()->click();
        EXPECT_FALSE(sheet->isOpen());
    }
    // One click for each of the two pages, counted across the loop.
    EXPECT_EQ(aiReads, 2);
}

TEST_F(PageTextSheetTest, NothingOpensWhenTheScreenWentAway)
{
    auto* screen = new QWidget(&window);
    screen->show();
    QPointer<QWidget> guard(screen);
    // Started but not awaited here, so the screen is deleted while the opening is still under way.
    auto opening = showPageTextSheet(guard, store, QStringLiteral("n1"), QStringLiteral("p1"), {});
    delete screen;
    EXPECT_FALSE(await(std::move(opening)));
    // The search covers the whole window, because a sheet parented there would outlive the deleted
    // screen.
    EXPECT_TRUE(window.findChildren<ModalBottomSheet*>().isEmpty());
}

} // namespace
} // namespace brivane
