/*
 * Shows the question in a card over the screen's window and suspends the caller until it is
 * answered. Everything taken from the screen is read before that point; afterwards only the result
 * code is used.
 */
#include "app/editor/pane/delete_page_dialog.h"

#include "app/l10n/app_texts_scope.h"
#include "platform/widgets/await_dialog.h"
#include "platform/widgets/card_dialog.h"
#include "platform/widgets/toolkit_labels.h"

#include <QLabel>

#include <algorithm>

namespace brivane {

QCoro::Task<bool> confirmDeletePage(QWidget* screen, int pageIndex)
{
    if (!screen || !screen->window())
        co_return false;
    QWidget* window = screen->window();
    const AppLocalizations& texts = appTextsOf(screen);
    const ToolkitLabels& labels = toolkitLabelsFor(QLocale(texts.localeName()));

    auto* dialog = new CardDialog(window);
    dialog->setObjectName(QStringLiteral("delete-page-dialog"));
    dialog->setTitle(texts.pagesDeletePageTitle());
    auto* body = new QLabel(texts.pagesDeletePageBody(pageIndex + 1));
    body->setObjectName(QStringLiteral("delete-page-text"));
    body->setWordWrap(true);
    body->setTextFormat(Qt::PlainText);
    // At most 420 wide, and never wider than the window leaves beside the card's margins.
    const int margins = 2 * (CardDialog::kShadowMargin + 24) + 32;
    // The lower bound is applied last, so in a very narrow window the text keeps 120 pixels even
    // if less, or nothing, is left beside the margins.
    dialog->setContent(body, std::max(120, std::min(kDeletePageDialogMaxWidth, window->width() - margins)));
    dialog->addAction(labels.cancel, ThemedButton::Kind::text, QDialog::Rejected);
    dialog->addAction(labels.remove, ThemedButton::Kind::filled, QDialog::Accepted);

    auto asking = awaitDialog(dialog);
    const int code = co_await asking;
    // Any code other than Accepted counts as keeping the page.
    co_return code == QDialog::Accepted;
}

} // namespace brivane
