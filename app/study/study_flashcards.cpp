/*
 * Runs a practice round over a deck of flashcards and holds the answer buttons and the review card
 * that other study views use as well. A session keeps the deck, the order of deck indexes to go
 * through, the position in that order and the indexes answered as hard. Flipping changes only the
 * card and what stands below it, while an answer reschedules the card, moves on, rebuilds the page
 * and then hands the whole deck to the owner. The flip card draws its turn from a picture of the
 * face and shows the live face only at rest.
 */
#include "app/study/study_flashcards.h"

#include "app/base/text_helpers.h"
#include "app/l10n/app_texts_scope.h"
#include "app/l10n/device_kind.h"
#include "app/study/practice_view.h"
#include "app/study/study_output_views.h"
#include "app/ui/art/animation_clock.h"
#include "app/ui/art/easing.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/components/label_style.h"
#include "app/ui/components/surfaces.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "platform/widgets/themed_button.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

namespace brivane {

namespace {

const QColor kDeckAccent(0x3D, 0x9A, 0xA1);
const QColor kTrophy(0xE8, 0xB0, 0x4A);
constexpr char32_t kTrophyGlyph = icons::trophy;
constexpr char32_t kLayersGlyph = icons::layers;
constexpr char32_t kCalendarGlyph = icons::calendarCheck;
constexpr char32_t kReplayGlyph = icons::rotateCcw;
constexpr char32_t kRestartGlyph = icons::refreshCcw;
constexpr int kFlipMs = 350;

// The theme's style sheet colours labels; an icon's own colour must win over it.
GlyphLook iconLook(QColor color)
{
    return {.color = color, .colorInStyleSheet = true, .alignment = Qt::AlignCenter};
}

QLabel* textLabel(const QString& text, const TextStyle& style, std::optional<QColor> color, QWidget* parent,
                  Qt::Alignment align = Qt::AlignCenter)
{
    QLabel* label = practiceLabel(text, style, color, parent);
    label->setAlignment(align);
    return label;
}

} // namespace

// A turn about the vertical axis through x = 0, seen from the given distance. A point x lands at
// x·cos / (1 - x·sin / distance), and y is divided by the same term. With a distance of 1000 and a
// turn of 30 degrees, x = 100 goes to 86.6 / 0.95, about 91, and x = -100 to -86.6 / 1.05, about
// -82, so one side looks nearer than the other.
QTransform yAxisTurn(double radians, double distance)
{
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    return QTransform(c, 0, -s / distance, 0, 1, 0, 0, 0, 1);
}

// ---- ReviewAnswerRow

ReviewAnswerRow::ReviewAnswerRow(std::function<int(ReviewAnswer)> daysFor, std::function<void(ReviewAnswer)> onAnswer,
                                 QWidget* parent)
    : TranslatedScreen(parent)
    , daysFor_(std::move(daysFor))
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    const ThemedButton::Kind kinds[3] = {ThemedButton::Kind::filled, ThemedButton::Kind::outlined,
                                         ThemedButton::Kind::outlined};
    for (int i = 0; i < 3; ++i) {
        buttons_[i] = new ThemedButton(QString(), kinds[i], this);
        // Narrow windows shrink the three columns alike; the labels are cut rather than widen the row.
        buttons_[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // With its width hint ignored a button could shrink to nothing; this stops it at 48.
        buttons_[i]->setMinimumWidth(48);
        days_[i] = new QLabel(this);
        days_[i]->setAlignment(Qt::AlignCenter);
        days_[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        grid->addWidget(buttons_[i], 0, i);
        grid->addWidget(days_[i], 1, i);
        grid->setColumnStretch(i, 1);
        // The column number is the answer: 0 easy, 1 unsure, 2 hard, in step with the labels in
        // retranslate. The callback may be empty, as in the review sheet, which connects to the
        // buttons itself.
        const auto answer = static_cast<ReviewAnswer>(i);
        connect(buttons_[i], &QAbstractButton::clicked, this, [onAnswer, answer] {
            if (onAnswer)
                onAnswer(answer);
        });
    }
    retranslate();
}

void ReviewAnswerRow::retranslate()
{
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    const AppTheme& theme = appThemeOrLight(this);
    const QString labels[3] = {texts->studyReviewEasy(), texts->studyReviewUnsure(), texts->studyReviewHard()};
    for (int i = 0; i < 3; ++i) {
        buttons_[i]->setText(labels[i]);
        // Without a daysFor_ function each answer shows one day.
        days_[i]->setText(texts->studyReviewNextIn(daysFor_ ? daysFor_(static_cast<ReviewAnswer>(i)) : 1));
        styleLabel(days_[i], theme.text.bodySmall, appPaletteOf(this).secondaryText);
    }
    buttons_[2]->setLabelColor(theme.scheme.error);
}

// ---- FlashcardFace

FlashcardFace::FlashcardFace(const QString& caption, const QString& text, const QString& hint, QWidget* extra,
                             QWidget* parent)
    : QWidget(parent)
{
    // Theme and palette are read from the parent, so a face needs its parent at construction and
    // not later.
    const AppTheme& theme = appThemeOrLight(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch();
    column->addWidget(textLabel(caption, theme.text.labelLarge, kDeckAccent, this));
    column->addSpacing(24);
    text_ = textLabel(text, theme.text.titleLarge, appPaletteOf(parent).title, this);
    column->addWidget(text_);
    if (!hint.isEmpty()) {
        column->addSpacing(24);
        column->addWidget(textLabel(hint, theme.text.bodySmall, appPaletteOf(parent).secondaryText, this));
    }
    // The extra widget changes hands here: it becomes a child of the face and is deleted with it.
    if (extra) {
        extra->setParent(this);
        column->addWidget(extra, 0, Qt::AlignHCenter);
    }
    column->addStretch();
}

// ---- FlashcardFlipCard

FlashcardFlipCard::FlashcardFlipCard(bool flipped, std::function<void()> onTap, FlashcardFace* front,
                                     FlashcardFace* back, QWidget* parent)
    : QWidget(parent)
    , onTap_(std::move(onTap))
    , front_(front)
    , back_(back)
    , angle_(flipped ? std::numbers::pi : 0)
    , flipped_(flipped)
{
    setObjectName(QStringLiteral("flashcardFlipCard"));
    setMinimumHeight(240);
    setCursor(Qt::PointingHandCursor);
    stack_ = new QStackedLayout(this);
    // These margins must agree with those in setAngle and with the picture's offset in paintEvent,
    // or the text would jump when the picture takes the place of the live face.
    stack_->setContentsMargins(24, 24, 24, 24);
    stack_->addWidget(front_);
    stack_->addWidget(back_);
    stack_->setCurrentWidget(showsBack() ? back_ : front_);
    // Each step of the animation goes through setAngle. When it ends, the picture is dropped and
    // the live face shown, as otherwise the two would be drawn over each other.
    turn_ = new QVariantAnimation(this);
    turn_->setEasingCurve(kEaseInOut.easingCurve());
    connect(turn_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setAngle(value.toDouble()); });
    connect(turn_, &QVariantAnimation::finished, this, [this] {
        picture_ = QPixmap();
        stack_->currentWidget()->show();
        update();
    });
}

FlashcardFlipCard::~FlashcardFlipCard()
{
    // Stops the turn while the members that its steps work on still exist.
    turn_->stop();
}

bool FlashcardFlipCard::showsBack() const
{
    // The back counts from just past a quarter turn; at exactly a quarter the front is still the
    // face.
    return angle_ > std::numbers::pi / 2;
}

// Starts from the angle the card has now, so a flip in the middle of a turn goes back from there
// without a jump. Turned back at 1.0 radian, the card runs from 1.0 to 0 and still takes the full
// duration.
void FlashcardFlipCard::setFlipped(bool flipped)
{
    if (flipped == flipped_)
        return;
    flipped_ = flipped;
    const double target = flipped ? std::numbers::pi : 0.0;
    turn_->stop();
    // No animation runs here, so its finished handler does not either, and its steps are done by
    // hand.
    if (animationsDisabled()) {
        setAngle(target);
        picture_ = QPixmap();
        stack_->currentWidget()->show();
        update();
        return;
    }
    turn_->setDuration(kFlipMs);
    turn_->setStartValue(angle_);
    turn_->setEndValue(target);
    turn_->start();
}

// Sets the angle and keeps face and picture in step with it. In a turn from front to back, the
// first step off 0 finds no picture and takes one of the front; the step past a quarter turn
// brings the back into the stack and takes its picture. The steps between only redraw.
void FlashcardFlipCard::setAngle(double angle)
{
    const bool wasBack = showsBack();
    angle_ = angle;
    const bool back = showsBack();
    if (back != wasBack || picture_.isNull()) {
        FlashcardFace* face = back ? back_ : front_;
        stack_->setCurrentWidget(face);
        const bool resting = angle_ == 0 || angle_ == std::numbers::pi;
        if (!resting) {
            // A face that was hidden in the stack may not have its size yet, so it is given the
            // room inside the margins and shown before the picture is taken.
            face->resize(rect().marginsRemoved(QMargins(24, 24, 24, 24)).size());
            face->show();
            picture_ = face->grab();
            pictureOfBack_ = back;
        }
    }
    const bool resting = angle_ == 0 || angle_ == std::numbers::pi;
    // While turning the picture stands in for the face, so that nothing live sits under a
    // transformed drawing.
    stack_->currentWidget()->setVisible(resting);
    update();
}

// Turns about the middle of the card: its centre is moved to the origin, turned and moved back, in
// that order. At the change of faces the drawn angle goes from a quarter turn to minus a quarter,
// edge-on both times, so the change is not seen. At 0 and at a half turn nothing is distorted.
QTransform FlashcardFlipCard::faceTransform() const
{
    // The back is turned a further half turn so that it reads the right way round.
    const double shown = showsBack() ? angle_ - std::numbers::pi : angle_;
    const QPointF centre = QRectF(rect()).center();
    QTransform transform;
    transform.translate(-centre.x(), -centre.y());
    transform *= yAxisTurn(shown);
    transform *= QTransform::fromTranslate(centre.x(), centre.y());
    return transform;
}

void FlashcardFlipCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(faceTransform());
    const AppPalette& palette = appPaletteOf(this);
    const AppTheme& theme = appThemeOrLight(this);
    const bool back = showsBack();
    QColor fill = back ? kDeckAccent : theme.scheme.surface;
    if (back)
        fill.setAlphaF(0.10);
    const double border = back ? 2 : 1;
    QPainterPath path;
    // The outline is drawn half to each side of its path, so the path lies half a border further
    // in; a border of 2 gives an inset of 1 and stays within the widget.
    path.addRoundedRect(QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2), 24, 24);
    // The back's tint is only a tenth opaque, so the surface colour is laid under it first.
    if (back)
        painter.fillPath(path, theme.scheme.surface);
    painter.fillPath(path, fill);
    painter.setPen(QPen(back ? kDeckAccent : palette.line, border));
    painter.drawPath(path);
    if (!picture_.isNull())
        painter.drawPixmap(QPointF(24, 24), picture_);
}

void FlashcardFlipCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Taps follow the drawing: a point outside the turned card misses it.
    bool invertible = false;
    // A card seen edge-on has no area and its transform no inverse; a tap at that moment does
    // nothing.
    const QTransform inverse = faceTransform().inverted(&invertible);
    if (invertible && rect().contains(inverse.map(event->position()).toPoint()) && onTap_)
        onTap_();
}

// ---- FlashcardSession

FlashcardSession::FlashcardSession(QList<Flashcard> cards, QWidget* header,
                                   std::function<void(const SourceRef&)> onOpenSource,
                                   std::function<void(QList<Flashcard>)> onCardsChanged, AppClock clock,
                                   QWidget* parent)
    : PracticeView(parent)
    , onOpenSource_(std::move(onOpenSource))
    , onCardsChanged_(std::move(onCardsChanged))
    , clock_(std::move(clock))
    , deck_(std::move(cards))
{
    setObjectName(QStringLiteral("flashcardSession"));
    setFocusPolicy(Qt::StrongFocus);
    // A first round holds only the cards due now. With none due order_ is empty, and rebuild shows
    // the page that says so.
    order_ = dueCardIndexes(deck_, clock_ ? clock_() : QDateTime::currentDateTime());
    // The page must be set up before rebuild, which puts its view there. If no texts can be found
    // yet, rebuild does nothing and a later retranslate builds the page.
    setUpPage(header);
    rebuild();
}

QList<int> FlashcardSession::allIndexes() const
{
    QList<int> all;
    for (int i = 0; i < deck_.size(); ++i)
        all.append(i);
    return all;
}

// Does nothing once the round is over, when no card is left to turn.
void FlashcardSession::flip()
{
    if (position_ >= order_.size())
        return;
    flipped_ = !flipped_;
    // The card turns in place; only what stands under it changes.
    if (card_)
        card_->setFlipped(flipped_);
    fillBelowCard();
}

// Reschedules the current card and goes on to the next. order_ holds indexes into the deck: with
// order_ 1, 4 and position_ 1, the answer goes to card 4 of deck_. hard_ collects such deck
// indexes too, so it can serve as the order of the next round.
void FlashcardSession::answerFlashcard(ReviewAnswer answer)
{
    if (position_ >= order_.size())
        return;
    const int index = order_[position_];
    deck_[index] = reviewFlashcard(deck_[index], answer, clock_ ? clock_() : QDateTime::currentDateTime());
    if (answer == ReviewAnswer::hard)
        hard_.append(index);
    ++position_;
    flipped_ = false;
    rebuild();
    // Told last, when the session already stands at the next card, so an owner that reacts at once
    // finds it in a settled state.
    if (onCardsChanged_)
        onCardsChanged_(deck_);
}

// The indexes are taken by value because the caller may pass hard_ itself, which is cleared here;
// a reference would leave the new round empty.
void FlashcardSession::restartFlashcardSession(QList<int> indexes)
{
    order_ = std::move(indexes);
    hard_.clear();
    position_ = 0;
    flipped_ = false;
    rebuild();
}

void FlashcardSession::retranslate()
{
    // Position, order and flipped side are members, so the page comes back in the new language at
    // the same card and on the same side.
    rebuild();
}

void FlashcardSession::keyPressEvent(QKeyEvent* event)
{
    // The keypad modifier is let through so that the digits and Enter of the keypad work too.
    // Other modifiers, and every key after the end of the round, go to the base class.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (!plain || position_ >= order_.size()) {
        PracticeView::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        flip();
        return;
    case Qt::Key_1:
    case Qt::Key_2:
    case Qt::Key_3:
        // 1, 2 and 3 stand for easy, unsure and hard and count only once the answer is visible;
        // before that they go to the base class. The distance from Key_1 gives the answer, so 3
        // gives 2, which is hard.
        if (flipped_) {
            answerFlashcard(static_cast<ReviewAnswer>(event->key() - Qt::Key_1));
            return;
        }
        break;
    default:
        break;
    }
    PracticeView::keyPressEvent(event);
}

// Builds the page from the session's state: the current card, or the closing page when none is
// left.
void FlashcardSession::rebuild()
{
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    const auto [view, column] = replaceView();
    // These pointers belong to the view just replaced. They are cleared first because each kind of
    // page sets only some of them.
    card_ = nullptr;
    below_ = nullptr;
    showAnswer_ = nullptr;
    answers_ = nullptr;
    repeatHard_ = nullptr;
    startOver_ = nullptr;
    status_ = nullptr;

    const AppTheme& theme = appThemeOrLight(this);
    const AppPalette& palette = appPaletteOf(this);
    const std::optional<QDate> next = earliestCardDue(deck_);
    // Null when no card has a next date; the callers then leave the line out. Noon only fills the
    // time that the formatter's QDateTime needs.
    const auto nextLine = [&]() -> QLabel* {
        if (!next)
            return nullptr;
        return textLabel(texts->studyNextReview(DateTexts(*texts).formatMediumDate(QDateTime(*next, QTime(12, 0)))),
                         theme.text.bodyMedium, palette.secondaryText, view);
    };

    // Two cases end here: an empty order means that nothing was due, and a position past the end
    // that the round is finished. ended tells them apart.
    if (order_.isEmpty() || position_ >= order_.size()) {
        const bool ended = !order_.isEmpty();
        auto* box = new QWidget;
        auto* inner = new QVBoxLayout(box);
        inner->setSpacing(8);
        if (!ended) {
            inner->addWidget(glyphLabel(kCalendarGlyph, 40, box, iconLook(kDeckAccent)));
            status_ = textLabel(texts->studyReviewAllDoneToday(), theme.text.titleMedium, palette.title, box);
            inner->addWidget(status_);
            if (QLabel* line = nextLine())
                inner->addWidget(line);
        } else {
            inner->addWidget(glyphLabel(hard_.isEmpty() ? kTrophyGlyph : kLayersGlyph, 40, box,
                                        iconLook(hard_.isEmpty() ? kTrophy : kDeckAccent)));
            inner->addWidget(
                textLabel(texts->studyFlashcardRoundFinished(), theme.text.titleMedium, palette.title, box));
            // With hard answers the page tells how many cards are known and offers those missed
            // again; without them it shows the next date.
            if (!hard_.isEmpty()) {
                status_ =
                    textLabel(texts->studyFlashcardsKnown(countLearnedCards(deck_), static_cast<int>(deck_.size())),
                              theme.text.bodyMedium, palette.secondaryText, box);
                inner->addWidget(status_);
            } else {
                status_ = textLabel(texts->studyFlashcardAllKnown(), theme.text.bodyMedium, palette.secondaryText, box);
                inner->addWidget(status_);
                if (QLabel* line = nextLine())
                    inner->addWidget(line);
            }
        }
        auto* card = new SurfaceCard(box, view);
        card->setPadding(24);
        column->addWidget(card);
        if (ended && !hard_.isEmpty()) {
            repeatHard_ = new ThemedButton(texts->studyFlashcardReviewMissed(static_cast<int>(hard_.size())),
                                           ThemedButton::Kind::filled, view);
            repeatHard_->setIconGlyph(glyphText(kReplayGlyph));
            connect(repeatHard_, &QAbstractButton::clicked, this, [this] { restartFlashcardSession(hard_); });
            column->addWidget(repeatHard_);
        }
        // Offered in both cases. It goes through the whole deck, due or not.
        startOver_ = new ThemedButton(texts->studyFlashcardReviewAll(), ThemedButton::Kind::outlined, view);
        startOver_->setIconGlyph(glyphText(kRestartGlyph));
        connect(startOver_, &QAbstractButton::clicked, this, [this] { restartFlashcardSession(allIndexes()); });
        column->addWidget(startOver_);
        return;
    }

    auto* counters = new QHBoxLayout;
    counters->addWidget(textLabel(texts->studyFlashcardProgress(position_ + 1, static_cast<int>(order_.size())),
                                  theme.text.labelLarge, palette.title, view, Qt::AlignLeft | Qt::AlignVCenter));
    counters->addStretch();
    counters->addWidget(textLabel(texts->studyFlashcardsKnown(countLearnedCards(deck_), static_cast<int>(deck_.size())),
                                  theme.text.bodySmall, palette.secondaryText, view,
                                  Qt::AlignRight | Qt::AlignVCenter));
    column->addLayout(counters);
    // Counts the cards already answered: at the third of four the position is 2 and the bar stands
    // at 0.5. The order is not empty here, so the division holds.
    column->addWidget(practiceProgressBar(static_cast<double>(position_) / static_cast<double>(order_.size()),
                                          kDeckAccent, palette, view));

    const Flashcard& shown = deck_[order_[position_]];
    auto* front = new FlashcardFace(texts->studyCardQuestionLabel(), shown.f,
                                    currentDeviceKind(this) == DeviceKind::computer ? texts->studyFlashcardClickToFlip()
                                                                                    : texts->studyFlashcardTapToFlip(),
                                    nullptr, view);
    // Only a card with a source gets the button, and only on its back.
    QWidget* extra = nullptr;
    if (shown.w)
        extra = new OpenSourceButton(*shown.w, onOpenSource_, view);
    auto* back = new FlashcardFace(texts->studyCardAnswerLabel(), shown.b, QString(), extra, view);
    // Made with the current side, so after a change of language a flipped card stands on its back
    // at once, without turning.
    card_ = new FlashcardFlipCard(
        flipped_, [this] { flip(); }, front, back, view);
    column->addWidget(card_);
    // A box of its own, so that flip can change what is in it and leave the turning card alone.
    below_ = new QWidget(view);
    auto* belowLayout = new QVBoxLayout(below_);
    belowLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(below_);
    fillBelowCard();
}

// Shows the button that reveals the answer, or the row of three answers once the card is flipped.
// rebuild and flip both call it.
void FlashcardSession::fillBelowCard()
{
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts || !below_ || position_ >= order_.size())
        return;
    // Read before the old widgets are hidden, because hiding the one with the keyboard focus takes
    // the focus away from it.
    const bool keyboard = keyboardWithin(this);
    for (QWidget* old : {static_cast<QWidget*>(showAnswer_), static_cast<QWidget*>(answers_)}) {
        if (old) {
            old->hide();
            // Deleted later and not at once, as this can run inside the click of the very button
            // being removed. Hiding it first takes it off the page straight away.
            old->deleteLater();
        }
    }
    keepKeyboard(this, keyboard);
    showAnswer_ = nullptr;
    answers_ = nullptr;
    if (!flipped_) {
        showAnswer_ = new ThemedButton(texts->studyFlashcardShowAnswer(), ThemedButton::Kind::outlined, below_);
        showAnswer_->setFillColor(appPaletteOf(this).secondarySoft);
        connect(showAnswer_, &QAbstractButton::clicked, this, [this] { flip(); });
        below_->layout()->addWidget(showAnswer_);
    } else {
        // The step is copied into the function below, so the days shown do not depend on the deck
        // or the position afterwards.
        const int step = deck_[order_[position_]].x;
        answers_ = new ReviewAnswerRow([step](ReviewAnswer answer) { return nextReviewStep(step, answer).days; },
                                       [this](ReviewAnswer answer) { answerFlashcard(answer); }, below_);
        below_->layout()->addWidget(answers_);
    }
}

// ---- MaterialReviewCard

MaterialReviewCard::MaterialReviewCard(std::optional<ReviewSchedule> review, std::function<int(ReviewAnswer)> daysFor,
                                       std::function<void(ReviewAnswer)> onAnswer, QWidget* parent)
    : TranslatedScreen(parent)
    , review_(std::move(review))
{
    setObjectName(QStringLiteral("materialReviewCard"));
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    title_ = new QLabel(box);
    dates_ = new QLabel(box);
    dates_->setWordWrap(true);
    // A material never reviewed has no dates, and the hidden line leaves no gap in the column.
    dates_->setVisible(review_.has_value());
    question_ = new QLabel(box);
    question_->setWordWrap(true);
    row_ = new ReviewAnswerRow(std::move(daysFor), std::move(onAnswer), box);
    column->addWidget(title_);
    column->addWidget(dates_);
    column->addWidget(question_);
    column->addWidget(row_);
    auto* card = new SurfaceCard(box, this);
    card->setPadding(16);
    card->setShadow(true);
    // Its wrapped lines must not hold the reading view wider than a narrow window.
    card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    retranslate();
}

// Renews the title, dates and question. The answer row is a TranslatedScreen of its own and sets
// its labels itself.
void MaterialReviewCard::retranslate()
{
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    const AppTheme& theme = appThemeOrLight(this);
    const AppPalette& palette = appPaletteOf(this);
    title_->setText(texts->studyReviewTodayTitle());
    styleLabel(title_, theme.text.titleMedium, palette.title);
    if (review_) {
        const DateTexts dates(*texts);
        dates_->setText(texts->studyReviewLast(dates.formatMediumDate(QDateTime(review_->l, QTime(12, 0)))) +
                        QStringLiteral(" · ") +
                        texts->studyNextReview(dates.formatMediumDate(QDateTime(review_->d, QTime(12, 0)))));
        styleLabel(dates_, theme.text.bodySmall, palette.secondaryText);
    }
    question_->setText(texts->studyReviewAskHowItWent());
    styleLabel(question_, theme.text.bodyMedium, palette.title);
}

} // namespace brivane
