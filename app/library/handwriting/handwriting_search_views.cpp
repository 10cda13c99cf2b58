/*
 * Builds the two widgets that let a student see and switch handwriting search, and keeps them in
 * step with the providers. Both work one way round: a click or toggle only starts the controller's
 * task, and the visible change comes back through the listeners, which read the whole state
 * afresh. The footer keeps its labels and card for life and restyles, fills, shows or hides them.
 * The tile instead replaces its switch row whenever the text or the value differs from what it
 * last showed. Both hide their contents while no recogniser is available or no texts can be found
 * from their place in the widget tree.
 */
#include "app/library/handwriting/handwriting_search_views.h"

#include "app/l10n/app_texts_scope.h"
#include "app/library/handwriting/handwriting_search.h"
#include "app/settings/input_setup.h"
#include "app/ui/components/component_support.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/components/label_style.h"
#include "app/ui/components/option_switch_row.h"
#include "app/ui/components/surfaces.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/async/task_chain.h"
#include "platform/widgets/themed_button.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace brivane {

namespace {

constexpr char32_t kHandwritingGlyph = icons::textSearch;

// The pending count as the status line reads it: only while the model is ready.
int pendingShown(ProviderContainer& container, const HandwritingSearchState& state)
{
    if (state.status != HandwritingModel::ready)
        return 0;
    // The count arrives through a stream, so 0 stands in until there is a first value.
    return container.read(pendingHandwritingPageCountProvider).valueOr(0);
}

void switchHandwritingSearch(ProviderContainer& container, bool on)
{
    // The task runs on without being awaited, because a click handler cannot wait for the store
    // and the model. Its progress reaches the widgets as changes of handwritingSearchProvider.
    runDetached(container.readNotifier(handwritingSearchProvider)->setHandwritingSearchEnabled(on));
}

} // namespace

HandwritingSearchFooter::HandwritingSearchFooter(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , container_(container)
{
    setObjectName(QStringLiteral("handwritingSearchFooter"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 8);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("handwritingStatus"));
    status_->setAlignment(Qt::AlignCenter);
    status_->setWordWrap(true);
    layout->addWidget(status_);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(10);
    auto* icon = new QLabel(glyphText(kHandwritingGlyph));
    icon->setObjectName(QStringLiteral("handwritingIcon"));
    icon->setFont(components::iconFont(22));
    heading->addWidget(icon, 0, Qt::AlignTop);
    cardTitle_ = new QLabel;
    cardTitle_->setWordWrap(true);
    heading->addWidget(cardTitle_, 1);
    // Joining the column, which already belongs to content, is what gives the icon and the title
    // their parent; until here they have none.
    column->addLayout(heading);
    cardText_ = new QLabel;
    cardText_->setWordWrap(true);
    column->addWidget(cardText_);
    auto* button = new ThemedButton(QString(), ThemedButton::Kind::filled);
    button->setObjectName(QStringLiteral("handwritingTurnOn"));
    // The card is not hidden here. It goes when the changed state reaches refresh(), so the view
    // follows what the controller holds and not the click.
    connect(button, &QPushButton::clicked, this, [this] { switchHandwritingSearch(container_, true); });
    turnOn_ = button;
    column->addWidget(button, 0, Qt::AlignLeft);
    card_ = new SurfaceCard(content, this);
    card_->setPadding(16);
    card_->setRadius(16);
    layout->addWidget(card_);

    // The callbacks capture this, so each subscription is tied to the widget's lifetime. They
    // ignore the old and new values: refresh() reads all it needs itself, so it does not matter
    // which provider reports first.
    keepWhileAlive(this, container_.listen(handwritingSearchProvider, [this](const auto&, const auto&) { refresh(); }));
    keepWhileAlive(
        this, container_.listen(pendingHandwritingPageCountProvider, [this](const auto&, const auto&) { refresh(); }));
    // Only the footer follows the input set-up, since that decides whether the card may be
    // offered.
    keepWhileAlive(this, container_.listen(inputSetupProvider, [this](const auto&, const auto&) { refresh(); }));
    refresh();
}

void HandwritingSearchFooter::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Texts and palette are looked up from the widget's position in the tree, and refresh() copies
    // them into the labels. A footer built before it has its place therefore fills in on the
    // parent change, and a new theme or language needs another pass.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::LanguageChange)
        refresh();
}

void HandwritingSearchFooter::refresh()
{
    const HandwritingSearchState state = container_.read(handwritingSearchProvider);
    const AppLocalizations* texts = findAppTexts(this);
    if (!state.available || !texts) {
        status_->hide();
        card_->hide();
        return;
    }
    const AppPalette& palette = appPaletteOf(this);
    if (state.enabled) {
        card_->hide();
        // No line hides the label altogether, so an enabled feature whose model is not yet being
        // prepared shows neither text nor card.
        const std::optional<QString> line = handwritingStatusText(*texts, state, pendingShown(container_, state));
        styleLabel(status_, smallTextStyle(this));
        status_->setText(line.value_or(QString()));
        status_->setVisible(line.has_value());
        return;
    }
    // The index reads what the pen writes; the keyboard-and-mouse set-up has no pen tool, so
    // switching it on would find nothing.
    if (effectiveInputSetup(container_.read(inputSetupProvider)) == InputSetup::keyboard) {
        status_->hide();
        card_->hide();
        return;
    }
    status_->hide();
    styleLabel(cardTitle_, labelTextStyle(this), palette.title);
    cardTitle_->setText(texts->libraryHandwritingSearchPrompt());
    styleLabel(cardText_, smallTextStyle(this));
    cardText_->setText(texts->libraryHandwritingRecognitionInfo());
    // The icon has no field of its own and is found by the object name set in the constructor; the
    // two names must stay equal. HexArgb keeps the accent's alpha in the style sheet.
    findChild<QLabel*>(QStringLiteral("handwritingIcon"))
        ->setStyleSheet(QStringLiteral("color: %1;").arg(palette.accent.name(QColor::HexArgb)));
    // The field is declared as a plain QWidget, but the constructor stores nothing except a
    // ThemedButton in it, which is what makes this cast valid.
    auto* button = static_cast<ThemedButton*>(turnOn_);
    button->setText(texts->libraryHandwritingTurnOn());
    // Tonal: the soft accent fill with the accent's own ink.
    button->setFillColor(palette.primarySoft);
    button->setLabelColor(palette.onSoft);
    card_->show();
}

HandwritingSearchTile::HandwritingSearchTile(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , container_(container)
{
    setObjectName(QStringLiteral("handwritingSearchTile"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    // Unlike the footer, the tile does not look at the input set-up, so the switch stays in the
    // settings with keyboard and mouse too.
    keepWhileAlive(this, container_.listen(handwritingSearchProvider, [this](const auto&, const auto&) { rebuild(); }));
    keepWhileAlive(
        this, container_.listen(pendingHandwritingPageCountProvider, [this](const auto&, const auto&) { rebuild(); }));
    rebuild();
}

void HandwritingSearchTile::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ParentChange) {
        // Forgetting the shown subtitle gets past the comparison in rebuild(), so the row is made
        // anew under the new parent even when its text would be the same.
        shownSubtitle_.clear();
        rebuild();
    }
}

void HandwritingSearchTile::rebuild()
{
    const HandwritingSearchState state = container_.read(handwritingSearchProvider);
    const AppLocalizations* texts = findAppTexts(parentWidget() ? parentWidget() : this);
    if (!state.available || !texts) {
        hide();
        return;
    }
    // This has to come before the early return below: a tile that was hidden keeps its old row,
    // and if nothing else changed this call alone brings it back.
    show();
    const std::optional<QString> status = handwritingStatusText(*texts, state, pendingShown(container_, state));
    QStringList parts;
    if (status)
        parts.append(*status);
    parts.append(texts->libraryHandwritingRecognitionInfo());
    const QString subtitle = parts.join(QStringLiteral("\n"));
    // Reports that alter neither the subtitle nor the value end here, so the row is not replaced
    // for nothing.
    if (row_ && subtitle == shownSubtitle_ && state.enabled == shownOn_)
        return;
    shownSubtitle_ = subtitle;
    shownOn_ = state.enabled;
    // The row takes its subtitle once; a new status makes a new row in its place.
    const bool hadFocus = row_ && row_->hasFocus();
    delete row_;
    row_ = new OptionSwitchRow(
        texts->libraryHandwritingSearch(), subtitle, state.enabled,
        [this](bool on) { switchHandwritingSearch(container_, on); }, this);
    row_->setObjectName(QStringLiteral("handwritingSearchSwitch"));
    row_->setLeadingIcon(QStringLiteral("draw"));
    row_->setContentsMargins(kSettingsSwitchRowInset, 0, kSettingsSwitchRowInset, 0);
    layout_->addWidget(row_);
    // The focus went with the old row. Handing it on keeps a keyboard user on the switch when the
    // status changes under them.
    if (hadFocus)
        row_->setFocus();
}

QWidget* buildHandwritingSearchTile(QWidget* parent, ProviderContainer& container)
{
    return new HandwritingSearchTile(container, parent);
}

// The signature is that of SearchFooterBuilder, so the function can be stored in
// searchFooterBuilderProvider as it is.
QWidget* buildHandwritingSearchFooter(QWidget* parent, ProviderContainer& container)
{
    return new HandwritingSearchFooter(container, parent);
}

} // namespace brivane
