/*
 * Lists the shared notebooks known to the account and opens those that have no link on this device
 * yet, one by one or all together. rebuild() reads both providers afresh and lays out the whole
 * list; provider changes, new texts and the opening tasks all go through it. A click sets busy_,
 * redraws the buttons disabled and starts a detached task, which clears the flag and redraws once
 * the opening returns. busy_ is shared by all the buttons, so a second opening can't start while
 * one is running.
 */
#include "app/sync_ui/devices_notebooks_screen.h"

#include "app/l10n/app_texts_scope.h"
#include "app/sync_ui/sharing_flows.h"
#include "app/sync_ui/sharing_state.h"
#include "app/ui/components/label_style.h"
#include "app/ui/components/pushed_page_bar.h"
#include "app/ui/theme/app_theme.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/themed_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

namespace brivane {

// `back` goes to the page frame, while `close` is kept for a successful single opening. bar_ and
// scroll_ are set before the listeners are added, because rebuild() draws into scroll_.
DevicesNotebooksScreen::DevicesNotebooksScreen(ProviderContainer& container, std::function<void()> back,
                                               std::function<void(QString)> close, QWidget* parent)
    : TranslatedScreen(parent)
    , container_(container)
    , close_(std::move(close))
{
    setObjectName(QStringLiteral("devicesNotebooksScreen"));
    const PushedPageFrame frame = buildPushedPage(this, std::move(back));
    bar_ = frame.bar;
    scroll_ = frame.scroll;
    // The values passed in are ignored, since rebuild() needs both providers whichever of them
    // changed.
    const auto changed = [this](const auto&, const auto&) { rebuild(); };
    keepWhileAlive(this, container_.listen(mySharedNotebooksProvider, changed));
    keepWhileAlive(this, container_.listen(sharedLinksProvider, changed));
}

void DevicesNotebooksScreen::retranslate()
{
    // Without texts in reach nothing is drawn; rebuild() makes the same check because the
    // listeners call it directly.
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    bar_->restyle(texts->sharingNotebooksFromDevices(), texts->localeName());
    rebuild();
}

void DevicesNotebooksScreen::rebuild()
{
    const AppLocalizations* found = findAppTexts(this);
    if (!found)
        return;
    const AppLocalizations& texts = *found;
    const AppTheme& theme = appThemeOrLight(this);
    QVBoxLayout* column = sharingListColumn(scroll_, "devicesNotebooksContent", 8);
    QWidget* content = column->parentWidget();
    const AsyncValue<std::optional<QList<MySharedNotebook>>> state = container_.read(mySharedNotebooksProvider);
    // An error replaces the list only when there is no value to show. If a refresh fails after a
    // list was loaded, that list stays on screen.
    if (state.hasError() && !state.hasValue())
        return endWithSharingNote(column, sharingErrorText(texts, state.error()), "devicesError");
    if (!state.hasValue())
        return endWithSharingNote(column, QStringLiteral("…"), "devicesLoading");
    // There are two levels of optional: the outer one says whether a value has arrived, the inner
    // one is empty when the page should ask for sign-in. An empty list is a third case with its
    // own note.
    const std::optional<QList<MySharedNotebook>> list = *state.valueOrNull();
    if (!list)
        return endWithSharingNote(column, texts.sharingFromDevicesSignIn(), "devicesSignIn");
    if (list->isEmpty())
        return endWithSharingNote(column, texts.sharingFromDevicesEmpty(), "devicesEmpty");

    // Ids that already have a link here. Until the links are loaded the set is empty and every
    // notebook gets an open button; the listener on the links then redraws the rows.
    QSet<QString> here;
    for (const SharedLink& link : container_.read(sharedLinksProvider).valueOrNull().value_or(QList<SharedLink>()))
        here.insert(link.notebookId);
    ProviderContainer* scope = &container_;
    // The click handlers and tasks hold this guarded pointer, which turns null when the screen is
    // destroyed.
    QPointer<DevicesNotebooksScreen> self = this;
    QStringList notHere;
    for (const MySharedNotebook& notebook : *list) {
        auto* card = new QWidget(content);
        card->setObjectName(QStringLiteral("devicesNotebook"));
        card->setProperty("notebookId", notebook.id);
        card->setAttribute(Qt::WA_StyledBackground);
        card->setStyleSheet(QStringLiteral("#devicesNotebook { background: %1; border-radius: 16px; }")
                                .arg(theme.scheme.surfaceContainerLow.name(QColor::HexArgb)));
        auto* line = new QHBoxLayout(card);
        line->setContentsMargins(16, 12, 16, 12);
        line->setSpacing(16);
        line->addWidget(sharingIconLabel(QStringLiteral("menu_book"), theme.scheme.primary, card));
        auto* title = wrappedLabel(notebook.title, card);
        // QLabel would otherwise detect rich text by itself, and a title such as "<b>Math</b>"
        // would lose its tags and turn bold.
        title->setTextFormat(Qt::PlainText);
        styleLabel(title, theme.text.titleSmall);
        line->addWidget(title, 1);
        if (here.contains(notebook.id)) {
            auto* already = new QLabel(texts.sharingAlreadyHere(), card);
            already->setObjectName(QStringLiteral("devicesAlreadyHere"));
            styleLabel(already, theme.text.labelLarge, theme.scheme.onSurfaceVariant);
            line->addWidget(already);
        } else {
            notHere.append(notebook.id);
            auto* open = new ThemedButton(texts.sharingOpenHere(), ThemedButton::Kind::outlined, card);
            open->setObjectName(QStringLiteral("devicesOpenHere"));
            open->setEnabled(!busy_);
            const QString id = notebook.id;
            connect(open, &QPushButton::clicked, this, [self, scope, id] {
                if (!self || self->busy_)
                    return;
                // Set before the redraw, because rebuild() reads it to decide whether the new
                // buttons are enabled.
                self->busy_ = true;
                self->rebuild();
                runDetached(
                    [](QPointer<DevicesNotebooksScreen> screen, ProviderContainer* scope, QString id) -> QCoro::Task<> {
                        auto opening = openDevicesSharedNotebook(screen.data(), scope, id);
                        const bool opened = co_await std::move(opening);
                        // The screen may have been destroyed during the wait, so nothing of it is
                        // touched before this check.
                        if (!screen)
                            co_return;
                        screen->busy_ = false;
                        screen->rebuild();
                        // Closing comes last, as the callback leaves the page. When the opening
                        // returns false, the page stays with its buttons enabled again.
                        if (opened && screen->close_)
                            screen->close_(id);
                    }(self, scope, id),
                    [](std::exception_ptr) {});
            });
            line->addWidget(open);
        }
        column->addWidget(card);
    }
    // A single missing notebook is served by its own button. With three notebooks of which one is
    // already here, two are missing and this button appears.
    if (notHere.size() >= 2) {
        auto* all = new ThemedButton(texts.sharingOpenAllHere(), ThemedButton::Kind::filled, content);
        all->setObjectName(QStringLiteral("devicesOpenAll"));
        all->setEnabled(!busy_);
        connect(all, &QPushButton::clicked, this, [self, scope, notHere] {
            if (!self || self->busy_)
                return;
            self->busy_ = true;
            self->rebuild();
            runDetached(
                [](QPointer<DevicesNotebooksScreen> screen, ProviderContainer* scope,
                   QStringList ids) -> QCoro::Task<> {
                    auto opening = openAllDevicesSharedNotebooks(screen.data(), scope, ids);
                    // The result isn't used: the page stays open and the redraw shows which
                    // notebooks now have a link.
                    co_await opening;
                    if (!screen)
                        co_return;
                    screen->busy_ = false;
                    screen->rebuild();
                }(self, scope, notHere),
                [](std::exception_ptr) {});
        });
        column->addWidget(all, 0, Qt::AlignLeft);
    }
    // Takes up the spare height, so that a short list stays at the top.
    column->addStretch(1);
}

} // namespace brivane
