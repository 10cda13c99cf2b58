/*
 * Lets the user pick how they write, by drawing on a pad or tapping a card, and stores the choice.
 * A press on the pad arrives in pickInputSetup and a card click in selectCard; both update
 * selected_ and lastDetected_, then call refresh, which pushes the state into the cards and has
 * retranslate redo texts and colours. While lastDetected_ holds a mode it equals selected_,
 * because one method sets both and the other clears it. Continue runs finishInputSetup, which
 * saves first and navigates afterwards.
 */
#include "app/onboarding/input_setup_screen.h"

#include "app/base/app_state.h"
#include "app/base/error_reporting.h"
#include "app/base/navigator.h"
#include "app/l10n/app_texts_scope.h"
#include "app/ui/art/animated_marks.h"
#include "app/ui/components/component_support.h"
#include "app/ui/components/controls.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/components/icon_tiles.h"
#include "app/ui/components/label_style.h"
#include "app/ui/components/surfaces.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/async/task_chain.h"
#include "platform/widgets/icon_glyphs.h"
#include "platform/widgets/see_through_scroll.h"
#include "platform/widgets/themed_button.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>

namespace brivane {

namespace {

// Touch breaks out to the return after the switch, so every path yields a tint; a mode without a
// case of its own would also come out peach.
AppTint tintOf(InputSetup mode)
{
    switch (mode) {
    case InputSetup::pen:
        return AppTint::lavender;
    case InputSetup::keyboard:
        return AppTint::sky;
    case InputSetup::touch:
        break;
    }
    return AppTint::peach;
}

// Built like tintOf: touch, and any mode without its own case, gets the hand.
char32_t iconOf(InputSetup mode)
{
    switch (mode) {
    case InputSetup::pen:
        return icons::pencil;
    case InputSetup::keyboard:
        return icons::keyboard;
    case InputSetup::touch:
        break;
    }
    return icons::hand;
}

// The check in the corner of the selected card, fading in over 150 ms.
class CardCheck : public QWidget {
public:
    explicit CardCheck(QWidget* parent = nullptr)
        : QWidget(parent)
        , shown_(new components::ToggleTransition(this, 150))
    {
        setFixedSize(22, 22);
        // The check lies on top of the card, so presses on it have to pass through to the card
        // beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        shown_->setOn(false);
    }
    void setShown(bool shown) { shown_->setOn(shown); }
    double value() const { return shown_->value(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // At 0 nothing is painted, but the widget keeps its 22 x 22 place, so the card's top row
        // does not shift when the check comes or goes.
        if (shown_->value() <= 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(shown_->value());
        const AppPalette& palette = appPaletteOf(this);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette.accent);
        painter.drawEllipse(QRectF(rect()));
        painter.setPen(palette.onPrimary);
        paintIconGlyph(painter, rect(), components::iconFont(14), glyphText(icons::check));
    }

private:
    components::ToggleTransition* shown_;
};

// One of the three choices: a tinted icon tile, the label, a line on the mode and either the
// tools it offers or why it cannot be picked yet. An unavailable card is drawn at half
// strength, all but the line that says why, and takes no taps.
class InputSetupCard : public SurfaceCard {
public:
    // Builds two stacked parts: `faded` holds the tile, check, label and description and carries
    // the opacity effect, while tools_ sits beside it in the outer column, out of the effect's
    // reach. The labels stay empty until retranslate fills them.
    InputSetupCard(InputSetup mode, QWidget* parent = nullptr)
        : SurfaceCard(nullptr, parent)
        , mode_(mode)
        , label_(new QLabel)
        , description_(new QLabel)
        , tools_(new QLabel)
        , check_(new CardCheck)
        , dim_(new QGraphicsOpacityEffect(this))
    {
        setObjectName(QStringLiteral("input-setup-") + inputSetupName(mode));
        setRadius(18);
        setPadding(16);
        setTappable(true);
        setCheckable(true);
        // The wrapped labels grow taller as the card gets narrower, so the layout has to ask for
        // the height that goes with each width.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        // What fades with the card; the line on why it is unavailable stays readable below.
        auto* faded = new QWidget;
        auto* fadedColumn = new QVBoxLayout(faded);
        fadedColumn->setContentsMargins(0, 0, 0, 0);
        fadedColumn->setSpacing(6);
        auto* top = new QHBoxLayout;
        top->setContentsMargins(0, 0, 0, 0);
        top->addWidget(new TintIconTile(iconOf(mode), tintOf(mode), 44), 0, Qt::AlignLeft | Qt::AlignTop);
        top->addStretch(1);
        top->addWidget(check_, 0, Qt::AlignRight | Qt::AlignTop);
        fadedColumn->addLayout(top);
        fadedColumn->addSpacing(2);
        for (QLabel* label : {label_, description_, tools_}) {
            label->setWordWrap(true);
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        fadedColumn->addWidget(label_);
        fadedColumn->addWidget(description_);
        column->addWidget(faded);
        column->addWidget(tools_);
        column->addStretch(1);
        setContent(content);
        dim_->setOpacity(1.0);
        faded->setGraphicsEffect(dim_);
        // Disabled at first, so the content is painted at full strength until setState finds the
        // mode unavailable.
        dim_->setEnabled(false);
    }

    // colorSurface reads isEnabled() and isChecked(), so both must be set before it is called, or
    // the card would show the colours of its previous state.
    void setState(bool selected, bool available)
    {
        setEnabled(available);
        setChecked(selected); // announced with its selected state
        // The opacity is the same in both states; whether the content looks faded depends on the
        // effect being enabled.
        dim_->setOpacity(0.5);
        dim_->setEnabled(!available);
        check_->setShown(selected);
        colorSurface(appPaletteOf(this));
    }

    void retranslate(const AppLocalizations& t, const AppPalette& palette, bool available)
    {
        const QString names[] = {t.inkInputPenTitle(), t.inkInputKeyboardTitle(), t.inkInputTouchTitle()};
        const QString lines[] = {t.inkInputPenDescription(), t.inkInputKeyboardDescription(),
                                 t.inkInputTouchDescription()};
        // The mode's integer value picks the text, so the arrays must keep the enum's order: pen
        // 0, keyboard 1, touch 2.
        const int index = static_cast<int>(mode_);
        label_->setText(names[index]);
        description_->setText(lines[index]);
        // One label serves two purposes. An available keyboard card lists text, highlighter,
        // eraser and lasso, and the other two put the pen tool in front. An unavailable card shows
        // the reason instead; the keyboard needs none, since availableInputSetups includes it in
        // every case.
        if (available) {
            QStringList tools;
            if (mode_ != InputSetup::keyboard)
                tools << t.inkToolPen();
            tools << t.inkToolText() << t.inkToolHighlighter() << t.inkToolEraser() << t.inkToolLasso();
            tools_->setText(tools.join(QStringLiteral(" · ")));
        } else {
            tools_->setText(mode_ == InputSetup::touch ? t.inkInputNoTouchOnMac() : t.inkInputNoTabletFound());
        }
        TextStyle title = bodyTextStyle(palette);
        title.weight = 600;
        title.color = palette.title;
        styleCardLabel(label_, title);
        TextStyle line = bodyTextStyle(palette, true);
        line.color = palette.secondaryText;
        styleCardLabel(description_, line);
        TextStyle small = captionTextStyle(palette);
        small.color = available ? palette.tint(tintOf(mode_)).chipText : palette.caption;
        styleCardLabel(tools_, small);
        colorSurface(palette); // the state may have been set before the card was in a window
    }

    // The larger value wins on each side, so a card with little text still prefers 220 x 180,
    // while the layout may squeeze it down to a width of 200.
    QSize sizeHint() const override { return SurfaceCard::sizeHint().expandedTo(QSize(220, 180)); }
    QSize minimumSizeHint() const override { return QSize(200, 0); }

protected:
    // QAbstractButton calls this when a checkable button is clicked. Left empty, the click is
    // still emitted but does not flip the check, so the card keeps matching selected_ until
    // setState changes it.
    void nextCheckState() override { } // the screen decides the selection

private:
    // The border and background for the selected and available state, from `palette`.
    void colorSurface(const AppPalette& palette)
    {
        const bool selected = isChecked();
        const QColor border = selected ? palette.accent : palette.line;
        const QColor background = selected ? palette.tint(tintOf(mode_)).surface : palette.cardSurface;
        // The opacity effect covers only `faded`, so the border and background are blended toward
        // the page background here, by the same 0.5.
        if (!isEnabled()) {
            // The surface fades with the rest of the card.
            setBorderColor(lerpColor(border, palette.background, 0.5));
            setBackground(lerpColor(background, palette.background, 0.5));
            return;
        }
        // An enabled card that is not selected passes nullopt, which also removes the accent
        // border and tint left from an earlier selection.
        setBorderColor(selected ? std::optional<QColor>(border) : std::nullopt);
        setBackground(selected ? std::optional<QColor>(background) : std::nullopt);
    }

    InputSetup mode_;
    QLabel* label_;
    QLabel* description_;
    QLabel* tools_;
    CardCheck* check_;
    QGraphicsOpacityEffect* dim_;
};

} // namespace

// A saved choice counts as available even if the mode is not in `proven`, so returning users never
// find their own setting dimmed. With no hardware flags, nothing proven and touch saved, the
// result is keyboard and touch. An empty `current` matches neither comparison.
InputSetupSet availableInputSetups(const InputCapabilities& capabilities, const InputSetupSet& proven,
                                   const std::optional<InputSetup>& current)
{
    InputSetupSet modes{InputSetup::keyboard};
    if (capabilities.penHardware || proven.contains(InputSetup::pen) || current == InputSetup::pen)
        modes.insert(InputSetup::pen);
    if (capabilities.touchScreen || proven.contains(InputSetup::touch) || current == InputSetup::touch)
        modes.insert(InputSetup::touch);
    return modes;
}

// selected_ starts from the saved setup, which may be empty; then no card is checked and continue
// stays disabled until a mode is drawn or tapped.
InputSetupScreen::InputSetupScreen(ProviderContainer& container, bool again, QWidget* parent)
    : TranslatedScreen(parent)
    , container_(container)
    , again_(again)
    , selected_(container.read(inputSetupProvider))
{
    setObjectName(QStringLiteral("inputSetupScreen"));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    auto* page = new QWidget;
    auto* centring = new QHBoxLayout(page);
    centring->setContentsMargins(24, 24, 24, 24);
    auto* column = new QWidget;
    column->setMaximumWidth(900);
    centring->addWidget(column);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    if (again_) {
        auto* back = new ThemedButton(QString(), ThemedButton::Kind::text);
        back->setObjectName(QStringLiteral("input-setup-back"));
        back->setIconGlyph(glyphText(icons::arrowLeft));
        connect(back, &QAbstractButton::clicked, this, [this] {
            if (auto navigator = container_.read(navigatorProvider))
                navigator->pop();
        });
        layout->addWidget(back, 0, Qt::AlignLeft);
    } else {
        layout->addWidget(new AnimatedBrandBadge(64), 0, Qt::AlignHCenter);
        layout->addSpacing(4);
    }
    title_ = new QLabel;
    title_->setObjectName(QStringLiteral("input-setup-title"));
    subtitle_ = new QLabel;
    for (QLabel* label : {title_, subtitle_}) {
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignHCenter);
        layout->addWidget(label);
    }
    layout->addSpacing(8);
    padSlot_ = new QWidget;
    auto* padLayout = new QVBoxLayout(padSlot_);
    padLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(padSlot_);
    detectedLine_ = new QLabel;
    detectedLine_->setObjectName(QStringLiteral("input-setup-detected"));
    detectedLine_->setWordWrap(true);
    layout->addWidget(detectedLine_);

    cardBox_ = new QWidget;
    auto* cardLayout = new QBoxLayout(QBoxLayout::LeftToRight, cardBox_);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    for (InputSetup mode : {InputSetup::pen, InputSetup::keyboard, InputSetup::touch}) {
        auto* card = new InputSetupCard(mode);
        cards_[static_cast<int>(mode)] = card;
        cardLayout->addWidget(card, 1);
        // The mode is captured by value, so each card keeps reporting its own mode after the loop
        // has moved on.
        connect(card, &QAbstractButton::clicked, this, [this, mode] { selectCard(mode); });
    }
    layout->addWidget(cardBox_);
    layout->addSpacing(12);

    continue_ = new PillButton(QString());
    continue_->setObjectName(QStringLiteral("input-setup-confirm"));
    continue_->setHeight(48);
    continue_->setShadow(true);
    continue_->setMinimumWidth(220);
    // Nobody awaits this task, so an exception thrown while saving ends in the handler, where it
    // is logged.
    connect(continue_, &QAbstractButton::clicked, this, [this] {
        runDetached(finishInputSetup(), [](std::exception_ptr error) {
            LogOnlyErrorReporter().reportError(error, QString(), QStringLiteral("input_setup"));
        });
    });
    layout->addWidget(continue_, 0, Qt::AlignHCenter);
    caption_ = new QLabel;
    caption_->setAlignment(Qt::AlignHCenter);
    layout->addWidget(caption_);
    layout->addStretch(1);
    setSeeThroughScrollContent(scroll, page);
    // Must come after all the widgets above are created: rebuildPad ends in retranslate, which
    // writes to the labels, cards and button and checks only pad_ for null.
    rebuildPad();
    refresh();
}

// Swaps in an empty pad, which is how old strokes disappear; on the first call pad_ is null and
// the delete does nothing. Don't call it from a handler of the pad's detected signal, because it
// would delete the sender in the middle of its own emit. That is why pickInputSetup leaves the pad
// in place.
void InputSetupScreen::rebuildPad()
{
    delete pad_;
    pad_ = new InputTryPad(container_.read(tabletPenStateProvider));
    padSlot_->layout()->addWidget(pad_);
    connect(pad_, &InputTryPad::detected, this, &InputSetupScreen::pickInputSetup);
    // The new pad has no hint text until this call hands it one.
    retranslate();
}

void InputSetupScreen::pickInputSetup(InputSetup mode)
{
    // The pad reports every recognised press, so a second stroke with the same pointer stops here
    // instead of storing the proof again. The test is on lastDetected_, not selected_: if pen is
    // already the saved choice, the first pen stroke still gets marked as proven and shows the
    // detected line.
    if (lastDetected_ == mode)
        return;
    auto proven = container_.readNotifier(provenInputsProvider);
    runDetached(proven->markInputProven(mode), [](std::exception_ptr error) {
        LogOnlyErrorReporter().reportError(error, QString(), QStringLiteral("input_setup"));
    });
    // The proof is stored by a detached task, so provenInputsProvider may not list the mode yet
    // when refresh runs. Until it does, lastDetected_ keeps the card enabled, as refresh and
    // retranslate accept either source.
    lastDetected_ = mode;
    selected_ = mode;
    refresh();
}

void InputSetupScreen::selectCard(InputSetup mode)
{
    const InputSetupSet available =
        availableInputSetups({}, container_.read(provenInputsProvider), container_.read(inputSetupProvider));
    // A click on the selected card changes nothing and keeps the strokes on the pad.
    if (!available.contains(mode) || selected_ == mode)
        return;
    selected_ = mode;
    // Forgetting the detection lets the same pointer be recognised again. Draw with the pen, tap
    // the keyboard card, draw with the pen once more: without the reset pickInputSetup would
    // return early and the selection would stay on keyboard.
    lastDetected_.reset();
    rebuildPad();
    refresh();
}

// The body runs up to the first suspension as part of the click, so busy_ is set and the button
// disabled before a second click can start another save.
QCoro::Task<> InputSetupScreen::finishInputSetup()
{
    if (!selected_ || busy_)
        co_return;
    busy_ = true;
    refresh();
    // Everything needed after the wait is copied out of the screen first, since the screen may be
    // destroyed while the save is running.
    const InputSetup mode = *selected_;
    const bool again = again_;
    QPointer<InputSetupScreen> self(this);
    ProviderContainer* container = &container_; // outlives the screens it shows
    auto notifier = container->readNotifier(inputSetupProvider);
    auto saving = notifier->saveInputSetup(mode);
    co_await std::move(saving);
    // From here on `self` tells whether the screen still exists. If it is gone, the choice has
    // been saved but no navigation follows, so a user who has already left is not moved again.
    if (!self)
        co_return;
    auto router = container->read(navigatorProvider);
    if (!router)
        co_return;
    // Opened from settings, the screen returns to where it came from; on the first run it moves
    // on, and the welcome flag is read only after the save.
    if (again)
        router->pop();
    else
        router->go(container->read(welcomeSeenProvider) ? QStringLiteral("/home") : QStringLiteral("/welcome"));
}

// Call this after every change to selected_, lastDetected_ or busy_. The capabilities passed are
// empty, so pen and touch depend on proof, the saved choice or the current detection.
void InputSetupScreen::refresh()
{
    const InputSetupSet available =
        availableInputSetups({}, container_.read(provenInputsProvider), container_.read(inputSetupProvider));
    // cards_ is typed as QWidget because the card class is local to this source; the cast holds
    // since the constructor puts nothing else into the array.
    for (InputSetup mode : {InputSetup::pen, InputSetup::keyboard, InputSetup::touch})
        static_cast<InputSetupCard*>(cards_[static_cast<int>(mode)])
            ->setState(selected_ == mode, available.contains(mode) || lastDetected_ == mode);
    continue_->setEnabled(selected_.has_value() && !busy_);
    retranslate();
}

void InputSetupScreen::retranslate()
{
    const AppLocalizations* texts = findAppTexts(this);
    // Without texts there is nothing to show yet, so the labels keep what they have until a later
    // call finds them.
    if (!texts)
        return;
    const AppPalette& palette = appPaletteOf(this);
    // A width of 0 counts as not laid out and gets the large title. At 700 the title is 26, at 760
    // it is 32.
    const bool compact = width() > 0 && width() < 760;
    title_->setText(texts->inkInputSetupTitleComputer());
    styleCardLabel(title_, serifTitleStyle(palette, compact ? 26 : 32));
    subtitle_->setText(texts->inkInputSetupIntro());
    styleCardLabel(subtitle_, bodyTextStyle(palette, compact));
    if (pad_)
        pad_->setHint(texts->inkInputSetupTryHere());
    if (lastDetected_) {
        // Indexed by mode like the arrays in the card; the mouse text stands at the keyboard's
        // place, because an ordinary mouse press is recognised as keyboard.
        const QString lines[] = {texts->inkInputDetectedPen(), texts->inkInputDetectedMouse(),
                                 texts->inkInputDetectedTouch()};
        detectedLine_->setText(lines[static_cast<int>(*lastDetected_)]);
    }
    // With no detection the label keeps its old text but is hidden, so the stale line is never
    // seen.
    detectedLine_->setVisible(lastDetected_.has_value());
    styleCardLabel(detectedLine_, captionTextStyle(palette));
    const InputSetupSet available =
        availableInputSetups({}, container_.read(provenInputsProvider), container_.read(inputSetupProvider));
    // Must use the same availability rule as refresh, otherwise a dimmed card could list tools or
    // an enabled one show a reason.
    for (InputSetup mode : {InputSetup::pen, InputSetup::keyboard, InputSetup::touch})
        static_cast<InputSetupCard*>(cards_[static_cast<int>(mode)])
            ->retranslate(*texts, palette, available.contains(mode) || lastDetected_ == mode);
    continue_->setText(again_ ? texts->save() : texts->continueButton());
    continue_->setTrailingIcon(again_ ? 0 : icons::arrowRight);
    continue_->updateGeometry();
    caption_->setText(texts->inkInputSetupChangeLater());
    styleCardLabel(caption_, captionTextStyle(palette));
}

void InputSetupScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    auto* cards = static_cast<QBoxLayout*>(cardBox_->layout());
    // The limit matches the one for the compact title: at 759 the cards are stacked 8 apart, at
    // 760 they stand side by side 16 apart.
    const bool column = width() < 760;
    cards->setDirection(column ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    cards->setSpacing(column ? 8 : 16);
    // The title and subtitle styles depend on the width, so they are redone on each resize.
    retranslate();
}

} // namespace brivane
