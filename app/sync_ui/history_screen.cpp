/*
 * Shows the change history of one shared notebook, with a row for each entry saying who did what,
 * when and on which page. The entries come from one provider and the page numbers from another,
 * both keyed by notebookId_. A change in either, or new texts, leads to rebuild(), which reads
 * both again and lays out the whole list. Loading, failure and an empty history each end the
 * layout early with a note.
 */
#include "app/sync_ui/history_screen.h"

#include "app/base/text_helpers.h"
#include "app/l10n/app_texts_scope.h"
#include "app/sync_ui/sharing_flows.h"
#include "app/sync_ui/sharing_state.h"
#include "app/ui/components/label_style.h"
#include "app/ui/components/pushed_page_bar.h"
#include "app/ui/theme/app_theme.h"
#include "platform/providers/provider_container.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace brivane {

// notebookId_ is set in the initializer list because both subscriptions below are keyed by it. The
// frame is built before they are added, as rebuild() needs scroll_.
SharedHistoryScreen::SharedHistoryScreen(ProviderContainer& container, QString notebookId, std::function<void()> back,
                                         QWidget* parent)
    : TranslatedScreen(parent)
    , container_(container)
    , notebookId_(std::move(notebookId))
{
    setObjectName(QStringLiteral("sharedHistoryScreen"));
    const PushedPageFrame frame = buildPushedPage(this, std::move(back));
    bar_ = frame.bar;
    scroll_ = frame.scroll;
    keepWhileAlive(
        this, container_.listen(sharedHistoryProvider(notebookId_), [this](const auto&, const auto&) { rebuild(); }));
    // Page numbers can change without a new history entry, and the subtitles quote them, so this
    // provider needs its own listener.
    keepWhileAlive(this, container_.listen(sharedPageNumbersProvider(notebookId_), [this](const auto&, const auto&) {
        rebuild();
    }));
}

void SharedHistoryScreen::retranslate()
{
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    bar_->restyle(texts->sharingChangeHistory(), texts->localeName());
    // The row texts and dates are fixed when the labels are made, so a new language needs new
    // rows.
    rebuild();
}

void SharedHistoryScreen::rebuild()
{
    const AppLocalizations* found = findAppTexts(this);
    if (!found)
        return;
    const AppLocalizations& texts = *found;
    const AppTheme& theme = appThemeOrLight(this);
    QVBoxLayout* column = sharingListColumn(scroll_, "sharedHistoryContent", 0);
    QWidget* content = column->parentWidget();

    const AsyncValue<QList<SharedHistoryEntry>> state = container_.read(sharedHistoryProvider(notebookId_));
    // An error is shown even if an older value is still held, so this check has to come before the
    // one for a value.
    if (state.hasError())
        return endWithSharingNote(column, sharingErrorText(texts, state.error()), "sharedHistoryError");
    if (!state.hasValue())
        return endWithSharingNote(column, QStringLiteral("…"), "sharedHistoryLoading");
    const QList<SharedHistoryEntry> entries = *state.valueOrNull();
    if (entries.isEmpty())
        return endWithSharingNote(column, texts.sharingHistoryEmpty(), "sharedHistoryEmpty");
    // The rows don't wait for the page numbers: without a value an empty map is used, and the
    // listener redraws once they arrive.
    const QHash<QString, int> pages =
        container_.read(sharedPageNumbersProvider(notebookId_)).valueOrNull().value_or(QHash<QString, int>());
    const DateTexts dates(texts);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const SharedHistoryEntry& entry = entries[i];
        // A divider goes above each row except the first, so three entries get two dividers and
        // none trails the last.
        if (i > 0) {
            auto* divider = new QFrame(content);
            divider->setFrameShape(QFrame::HLine);
            divider->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.outlineVariant.name(QColor::HexArgb)));
            column->addWidget(divider);
        }
        auto* row = new QWidget(content);
        row->setObjectName(QStringLiteral("historyRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(4, 10, 4, 10);
        line->setSpacing(16);
        line->addWidget(sharingIconLabel(QStringLiteral("edit_note"), theme.scheme.primary, row), 0, Qt::AlignVCenter);
        auto* textColumn = new QVBoxLayout;
        textColumn->setSpacing(2);
        // An entry without a name is credited to a former member. With a name the title reads like
        // "Ada · " followed by the text for the kind of change.
        auto* title = wrappedLabel(entry.name.value_or(texts.sharingHistoryFormerMember()) + QStringLiteral(" · ") +
                                       historyKindText(texts, entry),
                                   row);
        title->setObjectName(QStringLiteral("historyTitle"));
        styleLabel(title, theme.text.titleSmall);
        // The subtitle is built in steps: date, comma and time for every entry, then a page part
        // only if the entry has a page id.
        QString when = dates.formatMediumDate(entry.at) + QStringLiteral(", ") + dates.formatTimeOfDay(entry.at);
        if (entry.pageId) {
            // Looking up with constFind tells an absent page from a stored number, where value()
            // would give 0 for both a missing page and a real 0. An id that isn't in the map is
            // labelled as a deleted page.
            const auto number = pages.constFind(*entry.pageId);
            when += QStringLiteral(" · ") +
                (number == pages.constEnd() ? texts.sharingHistoryDeletedPage()
                                            : texts.sharingHistoryPageNumber(*number));
        }
        auto* subtitle = wrappedLabel(when, row);
        subtitle->setObjectName(QStringLiteral("historySubtitle"));
        styleLabel(subtitle, theme.text.bodyMedium, theme.scheme.onSurfaceVariant);
        textColumn->addWidget(title);
        textColumn->addWidget(subtitle);
        // The stretch factor gives the text all the width left by the icon, which is the width the
        // wrapped labels break at.
        line->addLayout(textColumn, 1);
        column->addWidget(row);
    }
    // Spare height collects below the last row instead of spreading the rows apart.
    column->addStretch(1);
}

} // namespace brivane
