/*
 * Shows the text of one page in a bottom sheet, or offers to read the page with AI when there is
 * none. showPageTextSheet loads the notebook's texts, looks up the page and opens the sheet with
 * what it found. The constructor builds one of two layouts without any wording; retranslate fills
 * in wording and styles once the widget can reach the app's texts through its parents. Copying and
 * reading both close the enclosing sheet.
 */
#include "app/pages/pdf/page_text_sheet.h"

#include "app/l10n/app_texts_scope.h"
#include "app/ui/components/label_style.h"
#include "app/ui/theme/app_theme.h"
#include "platform/widgets/bottom_sheet.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace brivane {

// The presence of `text` picks the layout, not its length: an empty string still gets the text
// view and copy button.
PageTextSheet::PageTextSheet(std::optional<QString> text, std::function<void()> readWithAi, QWidget* parent)
    : QWidget(parent)
    , text_(std::move(text))
    , readWithAi_(std::move(readWithAi))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 8, 20, 20);
    layout->setSpacing(12);

    auto* header = new QHBoxLayout;
    title_ = new QLabel(this);
    header->addWidget(title_, 1);
    if (text_) {
        copy_ = new QToolButton(this);
        copy_->setIcon(QIcon::fromTheme(QStringLiteral("edit-copy")));
        copy_->setAutoRaise(true);
        connect(copy_, &QToolButton::clicked, this, [this] { copyPageText(); });
        header->addWidget(copy_);
    }
    layout->addLayout(header);

    if (text_) {
        view_ = new QTextBrowser(this);
        // Set as plain text, so characters such as < in the page's text appear literally instead
        // of being read as markup.
        view_->setPlainText(*text_);
        view_->setFrameShape(QFrame::NoFrame);
        view_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        layout->addWidget(view_, 1);
    } else {
        caption_ = new QLabel(this);
        caption_->setWordWrap(true);
        layout->addWidget(caption_);
        layout->addSpacing(16);
        read_ = new QPushButton(this);
        read_->setIcon(QIcon::fromTheme(QStringLiteral("scanner")));
        // An empty `readWithAi` is allowed; the button then only closes the sheet.
        connect(read_, &QPushButton::clicked, this, [this] {
            closeSheet();
            if (readWithAi_)
                readWithAi_();
        });
        layout->addWidget(read_, 0, Qt::AlignLeft);
        layout->addStretch(1);
    }
}

void PageTextSheet::copyPageText()
{
    if (!text_)
        return;
    QApplication::clipboard()->setText(*text_);
    closeSheet();
}

void PageTextSheet::closeSheet()
{
    // Outside a sheet, or in one already closed, nothing happens, so a second call does no harm.
    if (ModalBottomSheet* sheet = ModalBottomSheet::enclosing(this); sheet && sheet->isOpen())
        sheet->done(0);
}

void PageTextSheet::showEvent(QShowEvent* event)
{
    retranslate();
    QWidget::showEvent(event);
}

void PageTextSheet::changeEvent(QEvent* event)
{
    // ParentChange matters because texts and theme are looked up from the widget's place in the
    // window, which changes when the sheet takes it in.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange)
        retranslate();
    QWidget::changeEvent(event);
}

// May run any number of times, since it only overwrites wording and styles; the null checks tell
// the two layouts apart.
void PageTextSheet::retranslate()
{
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return; // not placed under the app root yet
    title_->setText(texts->inkPageTextTitle());
    // Set here rather than when built: the sheet is made before it sits in the window, and a
    // font taken then would be the toolkit's fallback instead of the app's.
    const AppTheme& theme = appThemeOrLight(this);
    styleLabel(title_, theme.text.titleMedium, theme.scheme.onSurface);
    if (copy_) {
        copy_->setToolTip(texts->studyCopyText());
        copy_->setAccessibleName(texts->studyCopyText());
        // The icon theme may lack this icon, and the button would then be blank, so it shows its
        // wording instead.
        if (copy_->icon().isNull())
            copy_->setText(texts->studyCopyText());
    }
    if (caption_) {
        caption_->setText(texts->inkReadTextWithAiCaption());
        styleLabel(caption_, theme.text.bodyMedium, theme.scheme.onSurfaceVariant);
    }
    if (read_)
        read_->setText(texts->inkReadTextWithAi());
}

QCoro::Task<QPointer<ModalBottomSheet>> showPageTextSheet(QPointer<QWidget> screen,
                                                          std::shared_ptr<PdfPageTextStore> store, QString notebookId,
                                                          QString pageId, std::function<void()> readWithAi)
{
    auto loading = loadPdfPageTexts(store, notebookId);
    const QHash<QString, QString> texts = co_await loading;
    // The user may leave while the texts load. The QPointer turns null if the screen was
    // destroyed, and a hidden screen gets no sheet either; callers must expect a null result.
    if (!screen || !screen->isVisible() || !screen->window())
        co_return QPointer<ModalBottomSheet>();
    std::optional<QString> text;
    // A page without an entry leaves `text` unset, which leads to the AI offer; an entry with
    // empty text still counts as found.
    if (const auto found = texts.constFind(pageId); found != texts.constEnd())
        text = *found;
    auto* content = new PageTextSheet(std::move(text), std::move(readWithAi));
    QWidget* window = screen->window();
    // Caps the content at 80% of the window height, rounded down: 640 pixels in a window 801 high.
    content->setMaximumHeight(int(std::floor(window->height() * 0.8)));
    co_return QPointer<ModalBottomSheet>(ModalBottomSheet::open(window, content));
}

} // namespace brivane
