/*
 * Builds the widgets of an oral exam: an intro card, cards for choosing a style, bubbles for
 * examiner and student, a closing report, and the bar where an answer is spoken or typed. They
 * hold no exam logic: data and callbacks come in from outside, and a click just runs a callback.
 * Cards and bubbles fix their texts and colours when constructed, so new data means a new widget.
 * The answer bar instead keeps a state and rebuilds its controls from it, sparing only the text
 * field. Widgets dropped on the way go through discardOralWidget, because a rebuild may start
 * inside a click on one of them.
 */
#include "app/study/oral_exam_views.h"

#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_scope.h"
#include "app/study/ask_ai_screen.h"
#include "app/study/study_output_views.h"
#include "app/ui/components/app_bar_button.h"
#include "app/ui/components/component_support.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/components/icon_tiles.h"
#include "app/ui/components/label_style.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/widgets/chips.h"
#include "platform/widgets/flow_layout.h"
#include "platform/widgets/themed_button.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace brivane {

namespace {

// Glyphs are named by their use here, not by their picture. kSourcesGlyph and kReviewGlyph share
// one icon but are separate names, so either can change without the other.
constexpr char32_t kSourcesGlyph = icons::bookOpen;
constexpr char32_t kDeepGlyph = icons::brain;
constexpr char32_t kBriefGlyph = icons::listChecks;
constexpr char32_t kMicGlyph = icons::mic;
constexpr char32_t kCheckGlyph = icons::circleCheck;
constexpr char32_t kReviewGlyph = icons::bookOpen;
constexpr char32_t kStopSendGlyph = icons::check;
constexpr char32_t kTypeGlyph = icons::keyboard;
constexpr char32_t kDownloadGlyph = icons::download;
constexpr char32_t kNewExamGlyph = icons::rotateCcw;
constexpr char32_t kFlagGlyph = icons::flag;
constexpr char32_t kSendGlyph = icons::send;
constexpr char32_t kSpeakerGlyph = icons::volume2;
constexpr char32_t kMutedGlyph = icons::volumeX;
constexpr char32_t kPlayGlyph = icons::play;
constexpr char32_t kPageGlyph = icons::fileText;
// Shared by the examiner's frame and the student's label, so both kinds of bubble keep the same
// corners.
constexpr int kBubbleRadius = 18;
constexpr int kAnswerLines = 5;
constexpr int kBigButtonHeight = 52;

// The tip doubles as the accessible name, since a glyph gives a screen reader nothing to say. The
// fixed 40 px square also matters to the send button, whose 20 px corner radius turns it into a
// circle.
QToolButton* tippedGlyphButton(char32_t glyph, const QString& tip, QWidget* parent)
{
    QToolButton* button = glyphButton(glyph, 20, parent);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setFixedSize(40, 40);
    return button;
}

char32_t styleGlyph(OralExamStyle style)
{
    switch (style) {
    case OralExamStyle::sources:
        return kSourcesGlyph;
    case OralExamStyle::deep:
        return kDeepGlyph;
    case OralExamStyle::brief:
        return kBriefGlyph;
    }
    // Reached only by a value outside the enumerators. The switch has no default branch, so a
    // compiler that checks enum switches can point out a style that was added but not handled; the
    // other switches below follow the same pattern.
    return kSourcesGlyph;
}

QString styleLabelText(const AppLocalizations& texts, OralExamStyle style)
{
    switch (style) {
    case OralExamStyle::sources:
        return texts.studyOralStyleMaterialOnly();
    case OralExamStyle::deep:
        return texts.studyOralStyleInDepth();
    case OralExamStyle::brief:
        return texts.studyOralStyleConcise();
    }
    return {};
}

QString styleDescription(const AppLocalizations& texts, OralExamStyle style)
{
    switch (style) {
    case OralExamStyle::sources:
        return texts.studyOralStyleMaterialOnlyHint();
    case OralExamStyle::deep:
        return texts.studyOralStyleInDepthHint();
    case OralExamStyle::brief:
        return texts.studyOralStyleConciseHint();
    }
    return {};
}

// Empties a layout in depth. Deleting a layout item leaves its widget alive, so each widget is
// discarded separately, and a nested layout is emptied first because deleting it would leave its
// widgets on screen. Spacers need nothing beyond the delete.
void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            discardOralWidget(widget);
        } else if (QLayout* inner = item->layout()) {
            clearLayout(inner);
        }
        // For a nested layout the item is the layout object itself, so this also frees the inner
        // layout, by now empty.
        delete item;
    }
}

} // namespace

// Takes a widget off the screen at once but frees it later. A rebuild can be set off by a click on
// the very button being removed, and deleting that button while it is still emitting its signal
// would crash. Hiding comes first because a widget without a parent counts as a window of its own.
void discardOralWidget(QWidget* widget)
{
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

AppTint oralVerdictTint(OralVerdict verdict)
{
    switch (verdict) {
    case OralVerdict::good:
        return AppTint::mint;
    case OralVerdict::partial:
        return AppTint::peach;
    case OralVerdict::wrong:
        return AppTint::rose;
    case OralVerdict::skipped:
        return AppTint::lavender;
    }
    return AppTint::lavender;
}

QString oralVerdictLabel(const AppLocalizations& texts, OralVerdict verdict)
{
    switch (verdict) {
    case OralVerdict::good:
        return texts.studyOralVerdictRight();
    case OralVerdict::partial:
        return texts.studyOralVerdictAlmost();
    case OralVerdict::wrong:
        return texts.studyOralVerdictNeedsReview();
    case OralVerdict::skipped:
        return texts.studyOralVerdictNotAnswered();
    }
    return {};
}

// Three bands with the limits at 6 and 8: a 5 is peach, 6 and 7 are sky, 8 and above are mint. The
// score is not clamped, so a value outside the scale falls into the nearest end band.
AppTint oralScoreTint(int score)
{
    if (score < 6)
        return AppTint::peach;
    if (score < 8)
        return AppTint::sky;
    return AppTint::mint;
}

// Counts decimal megabytes, a million bytes each, rounded to the nearest whole: 147,600,000 bytes
// reads "148 MB". Anything below half a million bytes reads "0 MB".
QString oralModelSizeText(qint64 bytes)
{
    return QString::number(std::llround(static_cast<double>(bytes) / 1'000'000.0)) + QStringLiteral(" MB");
}

// Rounds down, so that 100 appears only when the download is complete: 0.996 gives 99, where
// normal rounding would already say 100. Values outside 0 to 1 are clamped first.
int oralDownloadPercent(double progress)
{
    return static_cast<int>(std::floor(std::clamp(progress, 0.0, 1.0) * 100.0));
}

OralIntroCard::OralIntroCard(QWidget* parent)
    : SurfaceCard(nullptr, parent)
{
    setObjectName(QStringLiteral("oralIntroCard"));
    setShadow(true);
    // A button keeps to its own width and height; the card wraps its texts on a narrow window
    // instead, and grows as tall as the wrapped lines need.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setPadding(16);
    // Texts and colours are looked up through the parent, as the card itself is still being
    // constructed. The palette lookup falls back to the card when there is no parent.
    const AppLocalizations& texts = appTextsOrEnglish(parent);
    const AppPalette& palette = appPaletteOf(parent ? parent : this);
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    auto* tile = new TintIconTile(kMicGlyph, AppTint::orchid, 40, content);
    tile->setFixedSize(40, 40);
    row->addWidget(tile, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    auto* title = plainWrappedLabel(texts.studyOralTagline(), content);
    styleLabel(title, labelTextStyle(palette), palette.title);
    auto* body = plainWrappedLabel(texts.studyOralIntro(), content);
    styleLabel(body, smallTextStyle(palette), palette.secondaryText);
    column->addWidget(title);
    column->addWidget(body);
    row->addLayout(column, 1);
    setContent(content);
}

// One selectable style. The selected look is fixed here: a tap does not change the card, it only
// runs onTap, so whoever owns the cards has to create them again to show a new choice.
OralStyleCard::OralStyleCard(OralExamStyle style, bool selected, std::function<void()> onTap, QWidget* parent)
    : QFrame(parent)
    , style_(style)
    , selected_(selected)
    , onTap_(std::move(onTap))
{
    // Must be set before the style sheet below, which uses the object name as its selector. That
    // selector also limits the border to the card and keeps it off the labels inside, which are
    // frames too.
    setObjectName(QStringLiteral("oralStyle-") + enumName(oralExamStyleNames, style));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    const AppLocalizations& texts = appTextsOrEnglish(parent);
    const AppPalette& palette = appPaletteOf(parent ? parent : this);
    setAccessibleName(styleLabelText(texts, style));
    setAccessibleDescription(styleDescription(texts, style));
    setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: %3px solid %4; border-radius: 14px; }")
                      .arg(objectName(), palette.cardSurface.name())
                      .arg(selected ? 2 : 1)
                      .arg(selected ? palette.primary.name() : palette.line.name()));
    auto* row = new QHBoxLayout(this);
    // Makes up for the thicker border of a selected card: 2 + 15 and 1 + 16 both come to 17 px, so
    // the glyph and texts do not shift sideways when the selection moves.
    row->setContentsMargins(selected ? 15 : 16, 12, 16, 12);
    row->setSpacing(14);
    row->addWidget(
        glyphLabel(styleGlyph(style), 22, this, {.color = palette.secondaryText, .alignment = Qt::AlignCenter}));
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* title = plainWrappedLabel(styleLabelText(texts, style), this);
    styleLabel(title, labelTextStyle(palette), palette.title);
    auto* subtitle = plainWrappedLabel(styleDescription(texts, style), this);
    styleLabel(subtitle, smallTextStyle(palette), palette.secondaryText);
    column->addWidget(title);
    column->addWidget(subtitle);
    row->addLayout(column, 1);
    if (selected) {
        auto* check = glyphLabel(kCheckGlyph, 20, this, {.color = palette.primary, .alignment = Qt::AlignCenter});
        check->setObjectName(QStringLiteral("oralStyleCheck"));
        row->addWidget(check);
    }
}

// The single way in for both mouse and keyboard. A card without a handler ignores the tap.
void OralStyleCard::tap()
{
    if (onTap_)
        onTap_();
}

void OralStyleCard::mouseReleaseEvent(QMouseEvent* event)
{
    // Acts on release, and only inside the card, so a press can still be called off by dragging
    // away before letting go. The event is accepted before the tap and not touched afterwards,
    // because the handler may replace this card.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        tap();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void OralStyleCard::keyPressEvent(QKeyEvent* event)
{
    // Gives the focused card the keys of a button, since a plain frame has no keyboard action.
    // Return and the keypad's Enter are separate key codes in Qt, so both are listed.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        tap();
        return;
    }
    QFrame::keyPressEvent(event);
}

// Shows one examiner turn, made of feedback on the last answer, the next question, or both. An
// opening turn without feedback shows just the question, and a turn with an empty question shows
// just the feedback. The number and the total are used only in the question's heading.
OralExaminerBubble::OralExaminerBubble(const OralExaminerReply& reply, int number, int questions,
                                       std::function<void(const SourceRef&)> openRef, std::function<void()> report,
                                       std::function<void()> readAloud, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("oralExaminerBubble"));
    const AppLocalizations& texts = appTextsOrEnglish(parent);
    const AppPalette& palette = appPaletteOf(parent ? parent : this);
    const AppTheme& theme = appThemeOrLight(parent ? parent : this);
    auto* line = new QHBoxLayout(this);
    // The 32 px on the right are mirrored by 32 px on the left of the student's bubble, which sets
    // the two speakers apart. The 16 px below separate one turn from the next.
    line->setContentsMargins(0, 0, 32, 16);
    auto* bubble = new QFrame(this);
    bubble->setObjectName(QStringLiteral("oralExaminerFrame"));
    bubble->setStyleSheet(
        QStringLiteral("QFrame#oralExaminerFrame { background: %1; border: 1px solid %2; border-radius: %3px; }")
            .arg(palette.cardSurface.name(), palette.line.name())
            .arg(kBubbleRadius));
    line->addWidget(bubble, 1);
    auto* column = new QVBoxLayout(bubble);
    column->setContentsMargins(16, 12, 16, 8);
    column->setSpacing(0);

    // Verdict and references belong to the feedback: when it is empty neither is shown, even if
    // the reply carries them.
    if (!reply.feedback.isEmpty()) {
        if (reply.verdict) {
            const TintSwatch& tint = palette.tint(oralVerdictTint(*reply.verdict));
            verdict_ = new QLabel(oralVerdictLabel(texts, *reply.verdict), bubble);
            verdict_->setObjectName(QStringLiteral("oralVerdict"));
            styleLabel(verdict_, theme.text.labelMedium, tint.chipText);
            // setStyleSheet replaces the whole sheet, so the chip's rule is appended to what
            // styleLabel has already set. This has to stay after the styleLabel call.
            verdict_->setStyleSheet(verdict_->styleSheet() +
                                    QStringLiteral(" QLabel { background: %1; color: %2; border-radius: 8px;"
                                                   " padding: 3px 10px; }")
                                        .arg(tint.chip.name(), tint.chipText.name()));
            column->addWidget(verdict_, 0, Qt::AlignLeft);
            column->addSpacing(8);
        }
        auto* feedback = plainWrappedLabel(reply.feedback, bubble);
        feedback->setObjectName(QStringLiteral("oralFeedback"));
        feedback->setTextInteractionFlags(Qt::TextSelectableByMouse);
        styleLabel(feedback, theme.text.bodyLarge, palette.title);
        column->addWidget(feedback);
        // Labels are worked out before any widget is made. A reference without a label is dropped,
        // and if none is left the row is not created, so no empty gap appears under the feedback.
        QList<std::pair<SourceRef, QString>> chips;
        for (const SourceRef& ref : reply.refs)
            if (const std::optional<QString> label = askReferenceLabel(texts, ref))
                chips.append({ref, *label});
        if (!chips.isEmpty()) {
            auto* refs = new QWidget(bubble);
            auto* flow = new FlowLayout(refs, 8, 4);
            flow->setContentsMargins(0, 8, 0, 0);
            for (const auto& [ref, label] : chips) {
                auto* chip = new ChipButton(label, refs);
                chip->setObjectName(QStringLiteral("oralReference"));
                // A reference with a position in `at` gets the play glyph, one without it the page
                // glyph.
                chip->setIconGlyph(glyphText(ref.at ? kPlayGlyph : kPageGlyph));
                chip->setToolTip(ref.t);
                chip->setCheckable(false);
                // Copies the reference into the handler, because the list it comes from is gone
                // once the constructor returns, while the chip can be clicked much later.
                connect(chip, &QAbstractButton::clicked, this, [openRef, ref = ref] {
                    if (openRef)
                        openRef(ref);
                });
                flow->addWidget(chip);
                refs_.append(chip);
            }
            column->addWidget(refs);
        }
        // The line separates feedback from question, so it is made only when both are present;
        // divider_ is not assigned otherwise.
        if (!reply.question.isEmpty()) {
            divider_ = new QFrame(bubble);
            divider_->setObjectName(QStringLiteral("oralDivider"));
            divider_->setFixedHeight(1);
            divider_->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(palette.line.name()));
            column->addSpacing(12);
            column->addWidget(divider_);
            column->addSpacing(12);
        }
    }
    if (!reply.question.isEmpty()) {
        heading_ = plainWrappedLabel(texts.studyOralQuestionOf(number, questions), bubble);
        heading_->setObjectName(QStringLiteral("oralQuestionHeading"));
        styleLabel(heading_, smallTextStyle(palette), palette.secondaryText);
        column->addWidget(heading_);
        column->addSpacing(4);
        auto* question = plainWrappedLabel(reply.question, bubble);
        question->setObjectName(QStringLiteral("oralQuestion"));
        question->setTextInteractionFlags(Qt::TextSelectableByMouse);
        styleLabel(question, theme.text.titleMedium, palette.title);
        column->addWidget(question);
    }
    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(0, 4, 0, 0);
    actions->addStretch(1);
    // Without a callback there is no listen button at all, which is why its handler calls
    // readAloud without a check. The report button is made in every case and checks its callback
    // on the click instead.
    if (readAloud) {
        listen_ = new ThemedButton(texts.studyOralListenAgain(), ThemedButton::Kind::text, bubble);
        listen_->setObjectName(QStringLiteral("oralListen"));
        listen_->setIconGlyph(glyphText(kSpeakerGlyph));
        connect(listen_, &QAbstractButton::clicked, this, [readAloud] { readAloud(); });
        actions->addWidget(listen_);
    }
    report_ = tippedGlyphButton(kFlagGlyph, texts.aiReportAnswer(), bubble);
    report_->setObjectName(QStringLiteral("oralReport"));
    connect(report_, &QToolButton::clicked, this, [report] {
        if (report)
            report();
    });
    actions->addWidget(report_);
    column->addLayout(actions);
}

// Shows the student's answer on the right-hand side. An answer of nothing but spaces or line
// breaks counts as blank and gets a stock text; any other answer is shown exactly as given,
// without trimming.
OralAnswerBubble::OralAnswerBubble(const QString& answer, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("oralAnswerBubble"));
    const AppLocalizations& texts = appTextsOrEnglish(parent);
    const AppPalette& palette = appPaletteOf(parent ? parent : this);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(32, 0, 0, 16);
    line->addStretch(1);
    const bool blank = answer.trimmed().isEmpty();
    label_ = plainWrappedLabel(blank ? texts.studyOralNoAnswer() : answer, this);
    label_->setObjectName(QStringLiteral("oralAnswerText"));
    label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    styleLabel(label_, bodyTextStyle(palette), palette.onSoft);
    // Italics mark the stock text as a remark, so it cannot be mistaken for the student's own
    // words.
    if (blank) {
        QFont font = label_->font();
        font.setItalic(true);
        label_->setFont(font);
    }
    label_->setStyleSheet(label_->styleSheet() +
                          QStringLiteral(" QLabel { background: %1; color: %2; border-radius: %3px;"
                                         " padding: 10px 14px; }")
                              .arg(palette.secondarySoft.name(), palette.onSoft.name())
                              .arg(kBubbleRadius));
    line->addWidget(label_);
}

// A wrapping label asks for little width: it gets its one-line width, up to what the row has.
void OralAnswerBubble::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The font from the style sheet takes effect when the label is polished. Measuring before that
    // would use the default font and give a wrong width.
    label_->ensurePolished();
    // The 36 covers the 28 px of side padding set in the constructor, with 8 px to spare so that
    // rounding does not force a wrap. In a 400 px row the room is 368: a text 200 px wide gets
    // 236, and one 900 px wide gets 368 and wraps.
    const int oneLine = label_->fontMetrics().horizontalAdvance(label_->text()) + 36;
    const int room = std::max(0, width() - 32);
    // Set only on a change, since a new minimum width asks for another layout pass, and this runs
    // in the middle of one.
    if (label_->minimumWidth() != std::min(oneLine, room))
        label_->setMinimumWidth(std::min(oneLine, room));
}

// A busy ring beside a line of text. The answer bar below uses it while a spoken answer is being
// transcribed.
OralWaitingRow::OralWaitingRow(const QString& text, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("oralWaitingRow"));
    const AppPalette& palette = appPaletteOf(parent ? parent : this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 16);
    row->setSpacing(16);
    row->addWidget(new StudyBusyRing(18, this));
    label_ = plainWrappedLabel(text, this);
    styleLabel(label_, smallTextStyle(palette), palette.secondaryText);
    row->addWidget(label_, 1);
}

// Presents the finished exam from top to bottom: grade, summary, strengths, points to review, then
// the buttons. Any of the three callbacks may be empty; its button is still shown and simply does
// nothing.
OralReportCard::OralReportCard(const OralExamReport& report, std::function<void()> onReport,
                               std::function<void()> onRestart, std::function<void()> onClose, QWidget* parent)
    : SurfaceCard(nullptr, parent)
{
    setObjectName(QStringLiteral("oralReportCard"));
    setShadow(true);
    // A button keeps to its own width and height; the card wraps its texts on a narrow window
    // instead, and grows as tall as the wrapped lines need.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setPadding(18);
    const AppLocalizations& texts = appTextsOrEnglish(parent);
    const AppPalette& palette = appPaletteOf(parent ? parent : this);
    const AppTheme& theme = appThemeOrLight(parent ? parent : this);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* top = new QHBoxLayout;
    auto* title = plainWrappedLabel(texts.studyOralHowItWent(), content);
    styleLabel(title, serifTitleStyle(palette, 20), palette.title);
    top->addWidget(title, 1);
    auto* flag = tippedGlyphButton(kFlagGlyph, texts.aiReportAnswer(), content);
    flag->setObjectName(QStringLiteral("oralReportFlag"));
    connect(flag, &QToolButton::clicked, this, [onReport] {
        if (onReport)
            onReport();
    });
    top->addWidget(flag);
    column->addLayout(top);

    // One tint serves both the circle's background and its number, so the colour band from
    // oralScoreTint stays consistent with the score shown.
    const TintSwatch& tint = palette.tint(oralScoreTint(report.score));
    auto* scoreRow = new QHBoxLayout;
    scoreRow->setSpacing(14);
    circle_ = new QLabel(QString::number(report.score), content);
    circle_->setObjectName(QStringLiteral("oralScoreCircle"));
    // The fixed 72 px square and the 36 px corner radius in the style sheet belong together: half
    // the side makes a circle, so change both or neither.
    circle_->setFixedSize(72, 72);
    circle_->setAlignment(Qt::AlignCenter);
    styleLabel(circle_, theme.text.titleLarge.withSize(26).withWeight(QFont::Bold), tint.chipText);
    circle_->setStyleSheet(circle_->styleSheet() +
                           QStringLiteral(" QLabel { background: %1; color: %2; border-radius: 36px; }")
                               .arg(tint.chip.name(), tint.chipText.name()));
    scoreRow->addWidget(circle_);
    auto* scoreColumn = new QVBoxLayout;
    scoreColumn->setSpacing(2);
    auto* caption = plainWrappedLabel(texts.studyOralIndicativeGrade(), content);
    styleLabel(caption, captionTextStyle(palette), palette.caption);
    scoreText_ = new QLabel(QString::number(report.score) + QStringLiteral("/10"), content);
    scoreText_->setObjectName(QStringLiteral("oralScoreText"));
    styleLabel(scoreText_, theme.text.titleMedium, palette.title);
    // Equal stretches above and below keep the caption and the grade centred against the taller
    // circle.
    scoreColumn->addStretch(1);
    scoreColumn->addWidget(caption);
    scoreColumn->addWidget(scoreText_);
    scoreColumn->addStretch(1);
    scoreRow->addLayout(scoreColumn, 1);
    column->addLayout(scoreRow);

    auto* summary = plainWrappedLabel(report.summary, content);
    summary->setObjectName(QStringLiteral("oralReportSummary"));
    summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    styleLabel(summary, bodyTextStyle(palette), palette.title);
    column->addWidget(summary);

    // Adds a heading with one glyph row for each item, or nothing at all for an empty list, so no
    // heading stands alone. It captures locals by reference, which is fine because it is called
    // only within this constructor.
    const auto section = [&](const QString& heading, const QStringList& items, char32_t glyph, const char* name) {
        if (items.isEmpty())
            return;
        auto* box = new QWidget(content);
        box->setObjectName(QString::fromLatin1(name));
        auto* lines = new QVBoxLayout(box);
        lines->setContentsMargins(0, 4, 0, 0);
        lines->setSpacing(6);
        auto* head = plainWrappedLabel(heading, box);
        styleLabel(head, labelTextStyle(palette), palette.title);
        lines->addWidget(head);
        for (const QString& item : items) {
            auto* row = new QHBoxLayout;
            row->setSpacing(10);
            auto* icon = glyphLabel(glyph, 18, box, {.color = palette.accent, .alignment = Qt::AlignCenter});
            icon->setFixedWidth(20);
            // Aligned to the top so the glyph stays beside the first line when a long item wraps.
            row->addWidget(icon, 0, Qt::AlignTop);
            auto* text = plainWrappedLabel(item, box);
            styleLabel(text, bodyTextStyle(palette), palette.title);
            row->addWidget(text, 1);
            lines->addLayout(row);
        }
        column->addWidget(box);
    };
    section(texts.studyOralStrengths(), report.strengths, kCheckGlyph, "oralStrengths");
    section(texts.studyOralToReview(), report.review, kReviewGlyph, "oralReview");

    auto* buttons = new QWidget(content);
    auto* flow = new FlowLayout(buttons, 8, 8);
    flow->setContentsMargins(0, 4, 0, 0);
    close_ = new ThemedButton(texts.close(), ThemedButton::Kind::text, buttons);
    close_->setObjectName(QStringLiteral("oralReportClose"));
    connect(close_, &QAbstractButton::clicked, this, [onClose] {
        if (onClose)
            onClose();
    });
    restart_ = new ThemedButton(texts.studyOralStartOver(), ThemedButton::Kind::filled, buttons);
    restart_->setObjectName(QStringLiteral("oralRestart"));
    restart_->setIconGlyph(glyphText(kNewExamGlyph));
    connect(restart_, &QAbstractButton::clicked, this, [onRestart] {
        if (onRestart)
            onRestart();
    });
    flow->addWidget(close_);
    flow->addWidget(restart_);
    auto* end = new QHBoxLayout;
    // Takes up the spare width, which pushes the buttons to the right edge.
    end->addStretch(1);
    end->addWidget(buttons);
    column->addLayout(end);
    setContent(content);
}

// A text field that grows with its content and holds at most kOralAnswerLimit characters. Typing,
// pasting and input methods are each checked before they insert; enforceLimit catches whatever
// arrives by another way, such as setPlainText.
OralAnswerField::OralAnswerField(QWidget* parent)
    : GrowingTextField(kAnswerLines, parent)
{
    setObjectName(QStringLiteral("oralAnswerField"));
    // The cut comes first so that the height is fitted to the text that remains. enforceLimit
    // blocks signals while it cuts, so this handler does not run a second time for that change.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        enforceLimit();
        fitHeight();
    });
    fitHeight();
}

// Tells how many characters may still be inserted. Selected text counts as free because the
// insertion replaces it: with the limit reached and five characters selected, the result is 5. It
// can fall below zero while the text is too long, so callers that cut with it clamp it to zero
// first.
qsizetype OralAnswerField::room() const
{
    const QTextCursor cursor = textCursor();
    const qsizetype selected = cursor.selectionEnd() - cursor.selectionStart();
    // characterCount includes the closing paragraph mark that even an empty document has, hence
    // the minus one.
    return kOralAnswerLimit - (document()->characterCount() - 1) + selected;
}

void OralAnswerField::keyPressEvent(QKeyEvent* event)
{
    // Comes before the length check, so that sending with Enter still works when the field is
    // full.
    if (submitOnEnter(event))
        return;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Qt reports Enter as a carriage return, which is not printable, so it is replaced by the line
    // break that it will insert.
    const QString text = enter ? QStringLiteral("\n") : event->text();
    // Tells inserting keys from the others. Backspace also carries text, but a control character,
    // so it does not count as inserting and still works in a full field, as do arrows and
    // shortcuts.
    const bool inserts = !text.isEmpty() && (enter || text.at(0).isPrint());
    if (inserts && text.size() > room()) {
        event->accept();
        return;
    }
    const bool sentenceStart = inserts && !enter && text.at(0).isLetter();
    GrowingTextField::keyPressEvent(event);
    // Runs after the base class has inserted the letter, because the check reads the text before
    // the cursor.
    if (sentenceStart)
        capitaliseSentenceStart();
}

// Handles paste and drop. Just the plain text is taken, and one that is too long is cut to fit
// rather than refused: with room for 10, the first 10 characters go in.
void OralAnswerField::insertFromMimeData(const QMimeData* source)
{
    if (!source || !source->hasText())
        return;
    const QString text = source->text().left(std::max<qsizetype>(0, room()));
    if (!text.isEmpty())
        insertPlainText(text);
}

// Covers text composed by an input method, which does not pass through keyPressEvent. It therefore
// gets the limit here, but not the automatic capital.
void OralAnswerField::inputMethodEvent(QInputMethodEvent* event)
{
    if (event->commitString().size() > room()) {
        // An event's commit string cannot be cut in the original, so a new event is built. It
        // carries over the preedit text and its attributes, so that a composition still in
        // progress is displayed as before.
        QInputMethodEvent trimmed(event->preeditString(), event->attributes());
        trimmed.setCommitString(event->commitString().left(std::max<qsizetype>(0, room())));
        QPlainTextEdit::inputMethodEvent(&trimmed);
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

// A letter typed at the start of a sentence becomes a capital, as a phone keyboard does.
void OralAnswerField::capitaliseSentenceStart()
{
    QTextCursor cursor = textCursor();
    const int position = cursor.position();
    const QString text = toPlainText();
    if (position < 1 || position > text.size())
        return;
    const QChar typed = text.at(position - 1);
    if (!typed.isLower())
        return;
    // Looks for the last character that is not a space. In "Yes. n" the letter is at 5, the search
    // starts at the space at 4 and stops at the full stop at 3.
    int before = position - 2;
    while (before >= 0 && text.at(before) == QLatin1Char(' '))
        --before;
    // A sentence starts at the beginning of the text, after a line break, or after . ! or ?
    // followed by at least one space. The space is required so that "3.n" or a web address keeps
    // its small letter.
    const bool starts = before < 0 || text.at(before) == QLatin1Char('\n') ||
        (before < position - 2 && QStringLiteral(".!?").contains(text.at(before)));
    if (!starts)
        return;
    // Selects the typed letter so that insertText replaces it. QChar::toUpper gives exactly one
    // character, so the length stays the same and the limit still holds.
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor);
    cursor.insertText(typed.toUpper());
}

// Text set from outside (an answer put back) is cut to the limit as well.
void OralAnswerField::enforceLimit()
{
    if (document()->characterCount() - 1 <= kOralAnswerLimit)
        return;
    // Without the blocker, setPlainText would emit textChanged and call this method again from
    // within itself.
    const QSignalBlocker blocker(this);
    setPlainText(toPlainText().left(kOralAnswerLimit));
    // setPlainText puts the cursor at the start, so it is moved to the end, where the student
    // would go on writing. The undo history is lost with the cut.
    moveCursor(QTextCursor::End);
}

void OralAnswerField::showEvent(QShowEvent* event)
{
    QPlainTextEdit::showEvent(event);
    fitHeight();
}

void OralAnswerField::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    // Both can change the height of a line, and with it the height that the same text needs.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitHeight();
}

OralAnswerBar::OralAnswerBar(OralAnswerBarActions actions, QWidget* parent)
    : QWidget(parent)
    , actions_(std::move(actions))
{
    setObjectName(QStringLiteral("oralAnswerBar"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    outer->addWidget(separator);
    auto* holder = new QWidget(this);
    auto* centring = new QHBoxLayout(holder);
    centring->setContentsMargins(16, 8, 16, 12);
    // On a wide window the controls stop growing at 760 px, while the separator above still spans
    // the full width.
    band_ = new QWidget(holder);
    band_->setMaximumWidth(760);
    centring->addWidget(band_);
    outer->addWidget(holder);
    column_ = new QVBoxLayout(band_);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(8);

    // The field outlives every rebuild: its text and focus are the student's.
    fieldRow_ = new QWidget(band_);
    auto* fieldLine = new QHBoxLayout(fieldRow_);
    fieldLine->setContentsMargins(0, 0, 0, 0);
    fieldLine->setSpacing(8);
    field_ = new OralAnswerField(fieldRow_);
    // Enter in the field and the send button run the same action. It is read from actions_ at the
    // moment of sending.
    field_->onSubmit = [this] {
        if (actions_.sendTyped)
            actions_.sendTyped();
    };
    fieldLine->addWidget(field_, 1);
    fieldRow_->hide();
    // Must come last, as rebuild uses the field, its row and the column without checking them.
    rebuild();
}

// Each call rebuilds the controls, even if just the level or the download progress has changed.
// Pointers to the bar's buttons and progress bars must therefore not be kept across a call.
void OralAnswerBar::setState(const OralAnswerBarState& state)
{
    state_ = state;
    rebuild();
}

void OralAnswerBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Texts and colours are written into the controls when they are made, so a new language or
    // palette needs new controls.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        rebuild();
}

void OralAnswerBar::rebuild()
{
    // The field row stays; everything else is made again for the new state.
    auto* fieldLine = static_cast<QHBoxLayout*>(fieldRow_->layout());
    // Removes the buttons that the last state put beside the field. It runs backwards because
    // takeAt moves later items down, and a forward loop would skip one after each removal.
    for (int i = fieldLine->count() - 1; i >= 0; --i) {
        QLayoutItem* item = fieldLine->itemAt(i);
        if (item->widget() == field_)
            continue;
        fieldLine->takeAt(i);
        if (QWidget* widget = item->widget())
            discardOralWidget(widget);
        delete item;
    }
    // The row has to leave the column before it is cleared; otherwise clearLayout would discard
    // it, and the field and the typed answer with it.
    column_->removeWidget(fieldRow_);
    clearLayout(column_);
    // The old controls are on their way to deletion, so every pointer is reset. After the rebuild,
    // a pointer that is not null means that this control exists in the current state.
    stopReading_ = nullptr;
    level_ = nullptr;
    finish_ = nullptr;
    voiceToggle_ = nullptr;
    send_ = nullptr;
    skip_ = nullptr;
    voice_ = nullptr;
    type_ = nullptr;
    download_ = nullptr;
    downloadBar_ = nullptr;
    message_ = nullptr;
    fieldRow_->hide();

    const AppLocalizations& texts = appTextsOrEnglish(this);
    const AppPalette& palette = appPaletteOf(this);
    field_->setPlaceholderText(texts.studyOralYourAnswer());
    // Wraps an action for a click, ignoring an empty one. It keeps its own copy, so the handler
    // does not depend on the reference passed in.
    const auto run = [](const std::function<void()>& action) {
        return [action] {
            if (action)
                action();
        };
    };

    // The one part that is added to the others: there is no return here, so the stop button sits
    // above whatever the state shows below. The branches that follow exclude each other, and the
    // first match wins: transcribing, listening, typing, missing model, then the normal buttons.
    if (state_.speaking) {
        stopReading_ = new ThemedButton(texts.studyOralStopVoice(), ThemedButton::Kind::text, band_);
        stopReading_->setObjectName(QStringLiteral("oralStopReading"));
        stopReading_->setIconGlyph(glyphText(kMutedGlyph));
        connect(stopReading_, &QAbstractButton::clicked, this, run(actions_.stopSpeaking));
        column_->addWidget(stopReading_, 0, Qt::AlignHCenter);
    }

    if (state_.transcribing) {
        column_->addWidget(new OralWaitingRow(texts.studyOralTranscribing(), band_));
        return;
    }
    if (state_.listening) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(glyphLabel(kMicGlyph, 20, band_, {.color = palette.accent, .alignment = Qt::AlignCenter}));
        auto* listening = plainWrappedLabel(texts.studyOralListening(), band_);
        styleLabel(listening, labelTextStyle(palette), palette.title);
        row->addWidget(listening, 1);
        column_->addLayout(row);
        level_ = new QProgressBar(band_);
        level_->setObjectName(QStringLiteral("oralLevel"));
        level_->setRange(0, 1000);
        level_->setTextVisible(false);
        level_->setFixedHeight(6);
        // The lower bound of 0.02 keeps a sliver of the bar visible in silence: level 0 gives 20
        // of 1000, and 0.5 gives 500.
        level_->setValue(static_cast<int>(std::lround(std::clamp(state_.level, 0.02, 1.0) * 1000)));
        column_->addWidget(level_);
        finish_ = new ThemedButton(texts.studyOralDone(), ThemedButton::Kind::filled, band_);
        finish_->setObjectName(QStringLiteral("oralFinishAnswer"));
        finish_->setIconGlyph(glyphText(kStopSendGlyph));
        finish_->setFixedHeight(kBigButtonHeight);
        connect(finish_, &QAbstractButton::clicked, this, run(actions_.finishSpokenAnswer));
        column_->addWidget(finish_);
        return;
    }
    // Without voice the field is shown even if typing was not chosen, because it is the only way
    // left to answer.
    if (state_.typing || state_.readiness == VoiceAnswerReadiness::unavailable) {
        // The microphone button leads back to speaking, so it is left out when voice is
        // unavailable.
        if (state_.readiness != VoiceAnswerReadiness::unavailable) {
            voiceToggle_ = tippedGlyphButton(kMicGlyph, texts.studyOralAnswer(), fieldRow_);
            voiceToggle_->setObjectName(QStringLiteral("oralVoiceToggle"));
            connect(voiceToggle_, &QToolButton::clicked, this, [this] {
                if (actions_.setTyping)
                    actions_.setTyping(false);
            });
            // Aligned to the bottom, so the buttons stay level with the last line as the field
            // grows.
            fieldLine->addWidget(voiceToggle_, 0, Qt::AlignBottom);
        }
        send_ = tippedGlyphButton(kSendGlyph, texts.studyOralSend(), fieldRow_);
        send_->setObjectName(QStringLiteral("oralSend"));
        send_->setAutoRaise(false);
        send_->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border: none;"
                                            " border-radius: 20px; }")
                                 .arg(palette.primary.name(), palette.onPrimary.name()));
        connect(send_, &QToolButton::clicked, this, run(actions_.sendTyped));
        fieldLine->addWidget(send_, 0, Qt::AlignBottom);
        column_->addWidget(fieldRow_);
        fieldRow_->show();
        return;
    }
    // Voice needs a model that is not there yet. The message gives its size, or says that the
    // download failed; in that case the same download button serves to try again.
    if (state_.readiness == VoiceAnswerReadiness::needsModel) {
        message_ = plainWrappedLabel(state_.downloadFailed
                                         ? texts.studyOralModelDownloadFailed()
                                         : texts.studyOralModelNeeded(oralModelSizeText(state_.downloadSize)),
                                     band_);
        message_->setObjectName(QStringLiteral("oralModelMessage"));
        styleLabel(message_, bodyTextStyle(palette), palette.title);
        column_->addWidget(message_);
        // A progress value means that a download is running. The bar and the percentage then take
        // the place of the buttons, so a second download cannot be started from here.
        if (state_.downloadProgress) {
            downloadBar_ = new QProgressBar(band_);
            downloadBar_->setObjectName(QStringLiteral("oralDownloadProgress"));
            downloadBar_->setRange(0, 1000);
            downloadBar_->setTextVisible(false);
            downloadBar_->setFixedHeight(6);
            // The bar moves in thousandths while the text shows whole per cent: 0.425 sets the bar
            // to 425 and the text to 42.
            downloadBar_->setValue(
                static_cast<int>(std::lround(std::clamp(*state_.downloadProgress, 0.0, 1.0) * 1000)));
            column_->addWidget(downloadBar_);
            auto* percent = plainWrappedLabel(
                texts.studyOralModelDownloading(oralDownloadPercent(*state_.downloadProgress)), band_);
            percent->setObjectName(QStringLiteral("oralDownloadPercent"));
            styleLabel(percent, smallTextStyle(palette), palette.secondaryText);
            column_->addWidget(percent);
            return;
        }
        auto* buttons = new QWidget(band_);
        auto* flow = new FlowLayout(buttons, 8, 8);
        flow->setContentsMargins(0, 0, 0, 0);
        type_ = new ThemedButton(texts.studyOralWrite(), ThemedButton::Kind::text, buttons);
        type_->setObjectName(QStringLiteral("oralType"));
        type_->setIconGlyph(glyphText(kTypeGlyph));
        connect(type_, &QAbstractButton::clicked, this, [this] {
            if (actions_.setTyping)
                actions_.setTyping(true);
        });
        download_ = new ThemedButton(texts.studyOralDownloadModel(), ThemedButton::Kind::filled, buttons);
        download_->setObjectName(QStringLiteral("oralDownload"));
        download_->setIconGlyph(glyphText(kDownloadGlyph));
        connect(download_, &QAbstractButton::clicked, this, run(actions_.downloadModel));
        flow->addWidget(type_);
        flow->addWidget(download_);
        auto* end = new QHBoxLayout;
        end->addStretch(1);
        end->addWidget(buttons);
        column_->addLayout(end);
        return;
    }
    // Ready, or busy: the microphone button itself says why it cannot record.
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    skip_ = new ThemedButton(texts.studyOralDontKnow(), ThemedButton::Kind::text, band_);
    skip_->setObjectName(QStringLiteral("oralSkip"));
    connect(skip_, &QAbstractButton::clicked, this, run(actions_.skip));
    voice_ = new ThemedButton(texts.studyOralAnswer(), ThemedButton::Kind::filled, band_);
    voice_->setObjectName(QStringLiteral("oralVoice"));
    voice_->setIconGlyph(glyphText(kMicGlyph));
    voice_->setFixedHeight(kBigButtonHeight);
    connect(voice_, &QAbstractButton::clicked, this, run(actions_.startSpokenAnswer));
    type_ = new ThemedButton(texts.studyOralWrite(), ThemedButton::Kind::text, band_);
    // Shares its object name with the button in the missing-model branch. The two cannot exist
    // together, as that branch returns before this point.
    type_->setObjectName(QStringLiteral("oralType"));
    type_->setIconGlyph(glyphText(kTypeGlyph));
    connect(type_, &QAbstractButton::clicked, this, [this] {
        if (actions_.setTyping)
            actions_.setTyping(true);
    });
    row->addWidget(skip_);
    // The stretch gives the microphone button all the spare width, making it the main control
    // between the two text buttons.
    row->addWidget(voice_, 1);
    row->addWidget(type_);
    column_->addLayout(row);
}

} // namespace brivane
