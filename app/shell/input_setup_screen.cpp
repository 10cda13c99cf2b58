/*
 * Lets the user choose between pen, keyboard and touch, either by clicking a card or by trying the
 * input on a pad that reports what it detected. Both ways set selected_ and end in refresh(),
 * which updates the cards and the confirm button and then calls retranslate() for texts and
 * colours. A detected mode is also recorded as proven, which makes its card available. Confirming
 * runs a coroutine that saves the choice and then navigates: back when the screen was opened
 * again, else onwards to the welcome or home page.
 */
#include "input_setup_screen.h"

#include "app/l10n/app_texts_scope.h"
#include "app/shell/app_state.h"
#include "app/shell/art/animated_marks.h"
#include "app/shell/error_reporting.h"
#include "app/shell/routes.h"
#include "app/shell/theme/app_fonts.h"
#include "app/shell/theme/app_theme.h"
#include "app/shell/theme/text_styles.h"
#include "platform/async/task_chain.h"
#include "platform/widgets/themed_button.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>

namespace brivane {

namespace {

QString glyph(char32_t code)
{
    return QString::fromUcs4(&code, 1);
}

void styleLabel(QLabel* label, const TextStyle& style)
{
    label->setFont(style.font());
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, style.color);
    // The name is written without alpha, so a translucent colour would come out opaque here.
    label->setPalette(colors);
    // Inside a button the theme's style sheet would give the label the button's text colour.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(style.color.name(QColor::HexRgb)));
}

// The switch has no default, so a compiler can warn when a new mode is not handled; touch leaves
// the switch and shares the final return.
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

QString iconOf(InputSetup mode)
{
    switch (mode) {
    case InputSetup::pen:
        return glyph(0xE1F9); // pen-tool
    case InputSetup::keyboard:
        return glyph(0xE284); // keyboard
    case InputSetup::touch:
        break;
    }
    return glyph(0xE1D7); // hand
}

// One of the three choices: a tinted icon tile, the label, a line on the mode and either the
// tools it offers or why it cannot be picked yet.
class InputSetupCard : public QAbstractButton {
public:
    InputSetupCard(InputSetup mode, QWidget* parent = nullptr)
        : QAbstractButton(parent)
        , mode_(mode)
        , label_(new QLabel)
        , description_(new QLabel)
        , tools_(new QLabel)
    {
        setObjectName(QStringLiteral("input-setup-") + inputSetupName(mode));
        setCursor(Qt::PointingHandCursor);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Without this flag the parent layout would not ask heightForWidth(), and wrapped texts
        // could be cut off.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(6);
        // Keeps the labels clear of the icon tile, which paintEvent() draws from 17 to 61: the
        // margin of 16 and these 52 make 68.
        column->addSpacing(52);
        for (QLabel* label : {label_, description_, tools_}) {
            label->setWordWrap(true);
            // Lets clicks on the texts through to the card, which is the button.
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            column->addWidget(label);
        }
        column->addStretch(1);
    }

    // A disabled button emits no clicks, so availability also decides whether the card can be
    // chosen.
    void setState(bool selected, bool available)
    {
        selected_ = selected;
        setEnabled(available);
        update();
    }

    // Sets the texts and their colours and keeps the palette for paintEvent(). Availability is
    // passed in because it changes both the last line and the strength of the colours.
    void retranslate(const AppLocalizations& t, const AppPalette& palette, bool available)
    {
        const QString names[] = {t.inkInputPenTitle(), t.inkInputKeyboardTitle(), t.inkInputTouchTitle()};
        const QString lines[] = {t.inkInputPenDescription(), t.inkInputKeyboardDescription(),
                                 t.inkInputTouchDescription()};
        // The mode serves as an index, so both arrays must follow the enum's order of pen,
        // keyboard, touch.
        const int index = static_cast<int>(mode_);
        label_->setText(names[index]);
        description_->setText(lines[index]);
        if (available) {
            QStringList tools;
            // The keyboard mode offers the same tools except the pen.
            if (mode_ != InputSetup::keyboard)
                tools << t.inkToolPen();
            tools << t.inkToolText() << t.inkToolHighlighter() << t.inkToolEraser() << t.inkToolLasso();
            tools_->setText(tools.join(QStringLiteral(" · ")));
        } else {
            // Only pen and touch can get here, since availableInputSetups() includes the keyboard
            // in every result.
            tools_->setText(mode_ == InputSetup::touch ? t.inkInputNoTouchOnMac() : t.inkInputNoTabletFound());
        }
        // An unavailable card is drawn at half strength, its texts too.
        const auto dim = [&](QColor c) {
            const QColor b = palette.background;
            return available ? c : QColor((c.red() + b.red()) / 2, (c.green() + b.green()) / 2, (c.blue() + b.blue()) / 2);
        };
        TextStyle title = bodyTextStyle(palette);
        title.weight = 600;
        title.color = dim(title.color);
        styleLabel(label_, title);
        TextStyle line = bodyTextStyle(palette, true);
        line.color = dim(palette.secondaryText);
        styleLabel(description_, line);
        TextStyle small = captionTextStyle(palette);
        small.color = dim(available ? palette.tint(tintOf(mode_)).chipText : palette.caption);
        styleLabel(tools_, small);
        palette_ = palette;
    }

    QSize sizeHint() const override { return layout()->sizeHint().expandedTo(QSize(220, 180)); }
    // Wrapped texts need their height for the width the row gives the card.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }
    // Three cards at this minimum with two gaps of 16 need 632, or 680 with the page margins, so
    // the row still fits at 760, where resizeEvent() switches from column to row.
    QSize minimumSizeHint() const override { return QSize(200, 0); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled())
            painter.setOpacity(0.5);
        // A full pixel on each side leaves room for the 2 wide outline of a selected card, which
        // would otherwise be cut at the edge.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        const TintSwatch& tint = palette_.tint(tintOf(mode_));
        painter.setPen(QPen(selected_ ? palette_.accent : palette_.line, selected_ ? 2.0 : 1.0));
        painter.setBrush(selected_ ? tint.surface : palette_.cardSurface);
        painter.drawRoundedRect(box, 18, 18);

        const QRectF tile(17, 17, 44, 44);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint.tile);
        painter.drawRoundedRect(tile, 12, 12);
        QFont icon(fonts::lucide);
        icon.setPixelSize(22);
        painter.setFont(icon);
        painter.setPen(tint.icon);
        painter.drawText(tile, Qt::AlignCenter, iconOf(mode_));
        if (selected_) {
            const QRectF check(box.right() - 36, 16, 22, 22);
            painter.setBrush(palette_.accent);
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(check);
            icon.setPixelSize(14);
            painter.setFont(icon);
            painter.setPen(palette_.onPrimary);
            painter.drawText(check, Qt::AlignCenter, glyph(0xE06C)); // check
        }
    }

private:
    InputSetup mode_;
    QLabel* label_;
    QLabel* description_;
    QLabel* tools_;
    bool selected_ = false;
    // A starting value so that painting works before the first retranslate() delivers the real
    // palette.
    AppPalette palette_ = appPaletteOf(static_cast<const AppTheme*>(nullptr));
};

} // namespace

// The keyboard is in every result. Pen and touch each need one of three reasons: the hardware was
// reported, the input was proven, or it is the current choice. With no hardware, touch proven and
// pen as the current choice, all three are available. An empty current choice equals no mode and
// adds nothing.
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

InputSetupScreen::InputSetupScreen(ProviderContainer& container, bool again, QWidget* parent)
    : TranslatedScreen(parent)
    , container_(container)
    , again_(again)
    , selected_(container.read(inputSetupProvider))
{
    // The screen starts with the stored choice selected, if there is one, so it can be confirmed
    // without a click.
    setObjectName(QStringLiteral("inputSetupScreen"));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* centring = new QHBoxLayout(page);
    centring->setContentsMargins(24, 24, 24, 24);
    auto* column = new QWidget;
    column->setMaximumWidth(900);
    centring->addWidget(column);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    // When opened again the screen offers a way back; otherwise it shows the brand badge and can
    // be left only by confirming, as far as its own controls go.
    if (again_) {
        auto* back = new ThemedButton(QString(), ThemedButton::Kind::text);
        back->setObjectName(QStringLiteral("input-setup-back"));
        back->setIconGlyph(glyph(0xE048)); // arrow-left
        connect(back, &QAbstractButton::clicked, this, [this] { container_.read(appRouterProvider)->pop(); });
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
        // The slot is the mode's enum value, and refresh() and retranslate() look the card up the
        // same way.
        cards_[static_cast<int>(mode)] = card;
        cardLayout->addWidget(card, 1);
        connect(card, &QAbstractButton::clicked, this, [this, mode] { selectCard(mode); });
    }
    layout->addWidget(cardBox_);
    layout->addSpacing(12);

    continue_ = new ThemedButton(QString(), ThemedButton::Kind::filled);
    continue_->setObjectName(QStringLiteral("input-setup-confirm"));
    continue_->setMinimumHeight(48);
    connect(continue_, &QAbstractButton::clicked, this, [this] {
        // Nothing awaits the coroutine, so an exception from saving would have no receiver; the
        // handler writes it to the log.
        runDetached(finishInputSetup(), [](std::exception_ptr error) {
            LogOnlyErrorReporter().reportError(error, QString(), QStringLiteral("input_setup"));
        });
    });
    layout->addWidget(continue_, 0, Qt::AlignHCenter);
    caption_ = new QLabel;
    caption_->setAlignment(Qt::AlignHCenter);
    layout->addWidget(caption_);
    layout->addStretch(1);
    scroll->setWidget(page);
    page->setAutoFillBackground(false); // setWidget turns it on; the theme's background shows
    // These calls come last because they end in retranslate(), which uses the labels, cards and
    // button created above.
    rebuildPad();
    refresh();
}

// Replaces the try pad with a new one, which drops whatever the old one held. Deleting a widget
// also takes it out of its layout. The new pad has no hint yet, so retranslate() has to follow.
void InputSetupScreen::rebuildPad()
{
    delete pad_;
    pad_ = new InputTryPad;
    padSlot_->layout()->addWidget(pad_);
    connect(pad_, &InputTryPad::detected, this, &InputSetupScreen::pickInputSetup);
    retranslate();
}

// Handles a detection by the pad. A repeat of the last mode is ignored, so further strokes with
// the same input do not record it again. The pad is kept here, unlike in selectCard(): it is the
// sender of the signal being handled and must not be deleted meanwhile.
void InputSetupScreen::pickInputSetup(InputSetup mode)
{
    if (lastDetected_ == mode)
        return;
    auto proven = container_.readNotifier(provenInputsProvider);
    runDetached(proven->markInputProven(mode), [](std::exception_ptr error) {
        LogOnlyErrorReporter().reportError(error, QString(), QStringLiteral("input_setup"));
    });
    // Recording the proof runs detached and may not be finished when refresh() reads the proven
    // inputs. lastDetected_ covers that time, because refresh() and retranslate() also count the
    // detected mode as available.
    lastDetected_ = mode;
    selected_ = mode;
    refresh();
}

// Handles a click on a card. Choosing by hand clears the last detection, which hides its line and
// lets the fresh pad report the same mode again.
void InputSetupScreen::selectCard(InputSetup mode)
{
    const InputSetupSet available =
        availableInputSetups({}, container_.read(provenInputsProvider), container_.read(inputSetupProvider));
    if (!available.contains(mode) || selected_ == mode)
        return;
    selected_ = mode;
    lastDetected_.reset();
    rebuildPad();
    refresh();
}

QCoro::Task<> InputSetupScreen::finishInputSetup()
{
    // Without a choice there is nothing to save, and busy_ stops a second click from starting
    // another save.
    if (!selected_ || busy_)
        co_return;
    busy_ = true;
    refresh();
    // Everything needed after the wait is copied out first, since the screen may be destroyed
    // while saving. The copy also fixes the mode, as the cards can still be clicked during that
    // time.
    const InputSetup mode = *selected_;
    const bool again = again_;
    QPointer<InputSetupScreen> self(this);
    ProviderContainer* container = &container_; // outlives the screens it shows
    auto notifier = container->readNotifier(inputSetupProvider);
    auto saving = notifier->saveInputSetup(mode);
    co_await std::move(saving);
    // The screen has gone while saving, so navigating now would act on whatever page the user has
    // moved to.
    if (!self)
        co_return;
    auto router = container->read(appRouterProvider);
    if (again)
        router->pop();
    else
        router->go(container->read(welcomeSeenProvider) ? QStringLiteral("/home") : QStringLiteral("/welcome"));
}

// Has to follow every change of selected_, lastDetected_ or busy_. It sets the cards' state and
// the confirm button, and then has retranslate() bring texts and colours into line.
void InputSetupScreen::refresh()
{
    const InputSetupSet available =
        availableInputSetups({}, container_.read(provenInputsProvider), container_.read(inputSetupProvider));
    for (InputSetup mode : {InputSetup::pen, InputSetup::keyboard, InputSetup::touch})
        static_cast<InputSetupCard*>(cards_[static_cast<int>(mode)])
            ->setState(selected_ == mode, available.contains(mode) || lastDetected_ == mode);
    continue_->setEnabled(selected_.has_value() && !busy_);
    retranslate();
}

void InputSetupScreen::retranslate()
{
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    const AppPalette& palette = appPaletteOf(this);
    // The same 760 decides in resizeEvent() between column and row, so smaller titles and stacked
    // cards come together. A width of 0 counts as not compact.
    const bool compact = width() > 0 && width() < 760;
    title_->setText(texts->inkInputSetupTitleComputer());
    styleLabel(title_, serifTitleStyle(palette, compact ? 26 : 32));
    subtitle_->setText(texts->inkInputSetupIntro());
    styleLabel(subtitle_, bodyTextStyle(palette, compact));
    if (pad_)
        pad_->setHint(texts->inkInputSetupTryHere());
    if (lastDetected_) {
        // Ordered like the enum; the keyboard mode is the one reported for a mouse.
        const QString lines[] = {texts->inkInputDetectedPen(), texts->inkInputDetectedMouse(),
                                 texts->inkInputDetectedTouch()};
        detectedLine_->setText(lines[static_cast<int>(*lastDetected_)]);
    }
    // With nothing detected the label may still hold an earlier text, so it is hidden rather than
    // cleared.
    detectedLine_->setVisible(lastDetected_.has_value());
    styleLabel(detectedLine_, captionTextStyle(palette));
    const InputSetupSet available =
        availableInputSetups({}, container_.read(provenInputsProvider), container_.read(inputSetupProvider));
    // Availability must be worked out as in refresh(), or a card could be enabled while its text
    // says it is unavailable.
    for (InputSetup mode : {InputSetup::pen, InputSetup::keyboard, InputSetup::touch})
        static_cast<InputSetupCard*>(cards_[static_cast<int>(mode)])
            ->retranslate(*texts, palette, available.contains(mode) || lastDetected_ == mode);
    continue_->setText(again_ ? texts->save() : texts->continueButton());
    if (!again_)
        continue_->setIconGlyph(glyph(0xE049)); // arrow-right
    caption_->setText(texts->inkInputSetupChangeLater());
    styleLabel(caption_, captionTextStyle(palette));
}

void InputSetupScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    auto* cards = static_cast<QBoxLayout*>(cardBox_->layout());
    const bool column = width() < 760;
    // Turning the existing layout keeps the cards and their connections. The cast relies on the
    // constructor having given cardBox_ a QBoxLayout.
    cards->setDirection(column ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    cards->setSpacing(column ? 8 : 16);
    // The title and subtitle styles depend on the width, so they are set again after a resize.
    retranslate();
}

} // namespace brivane
