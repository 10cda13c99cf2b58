/*
 * Lays out the bar's buttons and title in one row and keeps them in step with a count and an
 * all-selected flag. setSelection() stores both and calls retranslate(), which sets colours, title
 * and tooltips, and runs again on show and on language or palette changes. A click only emits a
 * signal: the bar never alters the selection itself, so whoever handles the signal has to call
 * setSelection() with the new state.
 */
#include "app/ui/components/selection_bar.h"

#include "app/l10n/app_texts_scope.h"
#include "app/ui/components/component_support.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/components/label_style.h"
#include "app/ui/theme/app_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace brivane {

using namespace components;

namespace {

constexpr char32_t kCloseGlyph = icons::x;
constexpr char32_t kSelectAllGlyph = icons::squareDashed;
constexpr char32_t kDeselectGlyph = icons::squareDashedX;
constexpr char32_t kDeleteGlyph = icons::trash2;

QToolButton* barButton(const char* name, char32_t glyph)
{
    // Created without a parent; adding it to the bar's row layout makes the bar its parent and
    // owner.
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setText(glyphText(glyph));
    button->setFixedSize(40, 40);
    return button;
}

} // namespace

SelectionBar::SelectionBar(QWidget* parent)
    : QWidget(parent)
    , close_(barButton("selectionClose", kCloseGlyph))
    , title_(new QLabel)
    , toggle_(barButton("selectionToggle", kSelectAllGlyph))
    , delete_(barButton("selectionDelete", kDeleteGlyph))
{
    setObjectName(QStringLiteral("selectionBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0); // the 4 after the delete button
    row->setSpacing(4);
    row->addWidget(close_);
    title_->setObjectName(QStringLiteral("selectionTitle"));
    row->addWidget(title_, 1);
    row->addWidget(toggle_);
    row->addWidget(delete_);
    connect(close_, &QToolButton::clicked, this, &SelectionBar::closeRequested);
    connect(toggle_, &QToolButton::clicked, this, &SelectionBar::toggleAllRequested);
    connect(delete_, &QToolButton::clicked, this, &SelectionBar::deleteRequested);
    // Runs last because it touches the title and all the buttons; it leaves the delete button
    // disabled from the start.
    setSelection(0, false);
}

void SelectionBar::setSelection(int count, bool allSelected)
{
    count_ = count;
    // The flag is taken as given and not worked out from the count: setSelection(3, true) shows
    // the deselect glyph, enables delete and titles the bar with selectedCount(3).
    allSelected_ = allSelected;
    toggle_->setText(glyphText(allSelected ? kDeselectGlyph : kSelectAllGlyph));
    delete_->setEnabled(count != 0);
    retranslate();
}

QString SelectionBar::titleText() const
{
    return title_->text();
}

QSize SelectionBar::sizeHint() const
{
    return QSize(QWidget::sizeHint().width(), 64);
}

void SelectionBar::retranslate()
{
    const AppPalette& palette = appPaletteOf(this);
    const AppTheme* theme = appThemeOf(this);
    const QColor on = theme ? theme->scheme.onSecondaryContainer : palette.onSoft;
    for (QToolButton* button : {close_, toggle_, delete_}) {
        button->setFont(iconFont(22));
        QPalette colors = button->palette();
        colors.setColor(QPalette::ButtonText, on);
        // setColor() without a group writes every group, so the disabled colour, the same one at
        // 38% opacity, has to be set after it.
        QColor disabled = on;
        disabled.setAlphaF(0.38f);
        colors.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
        button->setPalette(colors);
    }
    const TextStyle titleStyle = theme ? theme->text.titleLarge : TextStyle{};
    styleLabel(title_, titleStyle, on);
    const AppLocalizations* texts = findAppTexts(this);
    // The colours are already set by now, so a bar that finds no texts is still styled. Its title
    // and tooltips stay as they were until a later call finds some.
    if (!texts)
        return;
    title_->setText(texts->selectedCount(count_));
    close_->setToolTip(texts->close());
    // The catalogue has no select-all text yet; the plain select text stands in for it.
    toggle_->setToolTip(allSelected_ ? texts->deselectAll() : texts->selectAll());
    delete_->setToolTip(texts->deleteSelected());
}

void SelectionBar::paintEvent(QPaintEvent*)
{
    const AppTheme* theme = appThemeOf(this);
    QPainter(this).fillRect(rect(), theme ? theme->scheme.secondaryContainer : appPaletteOf(this).secondarySoft);
}

void SelectionBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        retranslate();
    QWidget::changeEvent(event);
}

void SelectionBar::showEvent(QShowEvent* event)
{
    // The bar can be built without a parent, so theme and texts are looked up again from where it
    // now sits.
    retranslate();
    QWidget::showEvent(event);
}

} // namespace brivane
