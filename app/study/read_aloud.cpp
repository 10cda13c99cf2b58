/*
 * Cuts a material into speakable chunks and runs the bar that reads them one after another. The
 * controls lead to readFrom, pause or stop, which change the state and call refresh to redraw the
 * bar from it. readFrom starts a detached coroutine that speaks chunk by chunk and moves the index
 * along. The coroutine and the controls share the generation counter: a loop goes on only while
 * the number it was started with is still the current one.
 */
#include "app/study/read_aloud.h"

#include "app/ai/speech_service.h"
#include "app/base/app_state.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_scope.h"
#include "app/ui/components/component_support.h"
#include "app/ui/components/fit_text.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/components/label_style.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/themed_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QToolButton>

#include <algorithm>

namespace brivane {

namespace {

// Lucide glyphs.
constexpr char32_t kHeadphonesGlyph = icons::headphones;
constexpr char32_t kPreviousGlyph = icons::skipBack;
constexpr char32_t kPlayGlyph = icons::play;
constexpr char32_t kPauseGlyph = icons::pause;
constexpr char32_t kNextGlyph = icons::skipForward;
constexpr char32_t kStopGlyph = icons::square;

// Gives a piece a closing mark so that joined pieces stay separate sentences. The text is trimmed
// first, so "Cells " becomes "Cells." and "Why: " becomes "Why:".
QString endedPiece(const QString& text)
{
    const QString piece = text.trimmed();
    static const QString kEnds = QStringLiteral(".!?…:;");
    if (!piece.isEmpty() && kEnds.contains(piece.back()))
        return piece;
    return piece + u'.';
}

QToolButton* controlButton(char32_t glyph, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(glyphText(glyph));
    button->setFont(components::iconFont(20));
    button->setAutoRaise(true);
    button->setFixedSize(40, 40);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// For a kind other than summary, a section titled "Cells" with the points "Small" and "Alive!"
// gives the chunk "Cells. Small. Alive!". The number counts every section, so a fallback title
// matches the section's place in the document.
QStringList readAloudChunks(const AppLocalizations& texts, const StudyDoc& doc)
{
    QStringList chunks;
    int number = 0;
    for (const StudySection& section : doc.content.sections) {
        ++number;
        if (doc.kind == AiOutputKind::summary) {
            // A summary section without points would give an empty chunk, which would still count
            // as a paragraph in the progress text.
            if (section.points.isEmpty())
                continue;
            QStringList points;
            for (const SourceRef& point : section.points)
                points.append(point.t);
            chunks.append(points.join(u' '));
            continue;
        }
        QStringList pieces{endedPiece(section.title.value_or(texts.studyPartNumber(number)))};
        for (const SourceRef& point : section.points)
            pieces.append(endedPiece(point.t));
        chunks.append(pieces.join(u' '));
    }
    return chunks;
}

// Cuts the region off either spelling, so "it_IT" and "it-IT" both give "it".
QString readAloudLanguage(const QString& localeName)
{
    const QString code = localeName.section(u'_', 0, 0).section(u'-', 0, 0);
    const QLocale locale(code);
    // QLocale falls back to the C locale for a code it doesn't know, and its name would be "C".
    // The code itself is passed on in lower case instead.
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return code.toLower();
    return locale.name().section(u'_', 0, 0);
}

ReadAloudBar::ReadAloudBar(ProviderContainer& scope, QStringList chunks, QWidget* parent)
    : TranslatedScreen(parent)
    , scope_(&scope)
    , speech_(scope.read(speechServiceProvider))
    , language_(readAloudLanguage(scope.read(appLocaleProvider)))
    , chunks_(std::move(chunks))
{
    setObjectName(QStringLiteral("readAloudBar"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(16, 6, 16, 6);
    outer->setSpacing(0);

    // Two rows share the bar and refresh shows one at a time: this one offers listening, the other
    // holds the controls while a reading is active or paused.
    idleRow_ = new QWidget(this);
    auto* idle = new QHBoxLayout(idleRow_);
    idle->setContentsMargins(0, 0, 0, 0);
    listen_ = new ThemedButton(QString(), ThemedButton::Kind::text, idleRow_);
    listen_->setObjectName(QStringLiteral("readAloudListen"));
    listen_->setIconGlyph(glyphText(kHeadphonesGlyph));
    connect(listen_, &QAbstractButton::clicked, this, [this] { listen(); });
    idle->addWidget(listen_);
    idle->addStretch(1);
    outer->addWidget(idleRow_);

    activeRow_ = new QWidget(this);
    auto* row = new QHBoxLayout(activeRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    headphones_ = new QLabel(glyphText(kHeadphonesGlyph), activeRow_);
    headphones_->setFont(components::iconFont(20));
    row->addWidget(headphones_);
    row->addSpacing(6);
    // Shrinks down to 85 % before it is cut.
    progress_ = new FitLineText(QString(), {}, 0.85, activeRow_);
    progress_->setObjectName(QStringLiteral("readAloudProgress"));
    row->addWidget(progress_, 1);
    previous_ = controlButton(kPreviousGlyph, activeRow_);
    previous_->setObjectName(QStringLiteral("readAloudPrevious"));
    connect(previous_, &QToolButton::clicked, this, [this] { skip(-1); });
    playPause_ = controlButton(kPlayGlyph, activeRow_);
    playPause_->setObjectName(QStringLiteral("readAloudPlayPause"));
    // Decided at the click from the current state, so one button serves both actions.
    connect(playPause_, &QToolButton::clicked, this, [this] { speaking_ ? pause() : play(); });
    next_ = controlButton(kNextGlyph, activeRow_);
    next_->setObjectName(QStringLiteral("readAloudNext"));
    connect(next_, &QToolButton::clicked, this, [this] { skip(1); });
    stop_ = controlButton(kStopGlyph, activeRow_);
    stop_->setObjectName(QStringLiteral("readAloudStop"));
    connect(stop_, &QToolButton::clicked, this, [this] { stop(); });
    for (QToolButton* button : {previous_, playPause_, next_, stop_})
        row->addWidget(button);
    outer->addWidget(activeRow_, 1);

    // The service answers at once; a device without a voice gets no bar at all.
    available_ = speech_ && speech_->isAvailable();
    // Comes last, because it touches both rows and their buttons and reads available_.
    refresh();
}

ReadAloudBar::~ReadAloudBar()
{
    // The QPointer held by a loop is cleared only later, in the base class destructor. Until then
    // the raised generation is what ends a loop that wakes while the voice is being stopped.
    ++generation_;
    if (speaking_)
        speech_->stop();
}

void ReadAloudBar::setChunks(QStringList chunks)
{
    chunks_ = std::move(chunks);
    // With the index at 4, a new list of 4 chunks ends the reading, while one of 5 lets it go on.
    // The refresh below is needed in both cases, as the count shown and the next button depend on
    // the new list.
    if (active_ && index_ >= chunks_.size())
        stop();
    refresh();
}

// Starts reading at a chunk, clamped to the list; listen, play and skip all come through here. A
// chunk is spoken from its beginning, so play after a pause repeats the paragraph that was
// interrupted.
void ReadAloudBar::readFrom(int start)
{
    if (chunks_.isEmpty())
        return;
    // Reading on without a voice would only move the paragraph count in silence.
    if (!speech_->speaksLanguage(language_)) {
        stop();
        if (const AppLocalizations* texts = findAppTexts(this))
            showAppMessage(scope_, this, texts->studyReadAloudNoVoice());
        return;
    }
    // The new number retires earlier loops. The state is set before the loop starts because the
    // loop takes its first index from the bar.
    const int generation = ++generation_;
    active_ = true;
    speaking_ = true;
    index_ = std::clamp(start, 0, static_cast<int>(chunks_.size()) - 1);
    refresh();
    runDetached(readLoop(QPointer<ReadAloudBar>(this), generation));
}

// Static and given a QPointer, since the bar may be destroyed while the loop waits for the speech
// to end. The service, language and chunks are held as locals so that the loop doesn't need the
// bar for them after a wait.
QCoro::Task<> ReadAloudBar::readLoop(QPointer<ReadAloudBar> bar, int generation)
{
    // What the loop speaks is fixed when it starts; a change of chunks stops or restarts it.
    const std::shared_ptr<SpeechService> speech = bar->speech_;
    const QString language = bar->language_;
    const QStringList chunks = bar->chunks_;
    for (int j = bar->index_; j < chunks.size(); ++j) {
        // Runs again after each awaited chunk. A null pointer means the bar is gone, another
        // generation means a control was used; in both cases the state is no longer this loop's to
        // change.
        if (!bar || bar->generation_ != generation)
            co_return;
        bar->index_ = j;
        bar->refresh();
        co_await speech->speak(chunks[j], language);
    }
    // Checked once more because the last chunk was awaited too. Without this, a pause during the
    // last paragraph would be overwritten by the idle state below.
    if (!bar || bar->generation_ != generation)
        co_return;
    bar->active_ = false;
    bar->speaking_ = false;
    bar->index_ = 0;
    bar->refresh();
}

// Keeps active_ and index_, so the controls stay visible and play resumes at the same paragraph.
// The generation goes up first, or the loop could take the end of the speech as its cue for the
// next chunk.
void ReadAloudBar::pause()
{
    ++generation_;
    speech_->stop();
    speaking_ = false;
    refresh();
}

// Unlike pause, this forgets the position and brings back the listen row.
void ReadAloudBar::stop()
{
    ++generation_;
    speech_->stop();
    active_ = false;
    speaking_ = false;
    index_ = 0;
    refresh();
}

// Moves by delta paragraphs and reads from there, even when the bar was paused. The target is
// worked out first and kept within the list: from index 0, a step of -1 stays at 0.
void ReadAloudBar::skip(int delta)
{
    if (chunks_.isEmpty())
        return;
    const int target = std::clamp(index_ + delta, 0, static_cast<int>(chunks_.size()) - 1);
    ++generation_;
    // The stop is immediate, so reading the target can follow at once.
    speech_->stop();
    readFrom(target);
}

// Brings every widget in line with the state fields, so it has to follow each change to them.
void ReadAloudBar::refresh()
{
    // Without a voice or anything to read the bar takes no room. (A bar without a parent would
    // become a window of its own when shown.)
    const bool shown = available_ && !chunks_.isEmpty();
    if (!shown)
        hide();
    else if (parentWidget())
        show();
    idleRow_->setVisible(!active_);
    activeRow_->setVisible(active_);
    const int count = static_cast<int>(chunks_.size());
    previous_->setEnabled(index_ >= 1);
    // For an empty list the count less one is -1, so the button is disabled there as well.
    next_->setEnabled(index_ < count - 1);
    playPause_->setText(glyphText(speaking_ ? kPauseGlyph : kPlayGlyph));
    retranslate();
}

void ReadAloudBar::retranslate()
{
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    const AppPalette& palette = appPaletteOf(this);
    listen_->setText(texts->studyListen());
    // The index counts from 0 and the text from 1: index 2 of 5 chunks is shown as paragraph 3 of
    // 5.
    progress_->setText(texts->studyParagraphOf(index_ + 1, static_cast<int>(chunks_.size())));
    progress_->setTextStyle(labelTextStyle(this));
    headphones_->setStyleSheet(QStringLiteral("color: %1;").arg(palette.accent.name()));
    previous_->setToolTip(texts->studyPreviousParagraph());
    next_->setToolTip(texts->studyNextParagraph());
    stop_->setToolTip(texts->studyStopReading());
    playPause_->setToolTip(speaking_ ? texts->studyReadPause() : texts->lecturePlay());
    // The buttons show only icon glyphs, so a screen reader needs the tooltip as their name. This
    // has to follow the tooltips set above.
    for (QToolButton* button : {previous_, next_, stop_, playPause_})
        button->setAccessibleName(button->toolTip());
    // The play or pause button is the tonal one.
    playPause_->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border-radius: 20px; }")
                                  .arg(palette.secondarySoft.name(), palette.onSoft.name()));
    for (QToolButton* button : {previous_, next_, stop_})
        button->setStyleSheet(QStringLiteral("QToolButton { color: %1; } QToolButton:disabled { color: %2; }")
                                  .arg(palette.title.name(), palette.line.name()));
}

void ReadAloudBar::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // A one-pixel line along the top edge sets the bar off from what is above it.
    painter.fillRect(QRect(0, 0, width(), 1), appPaletteOf(this).line);
    TranslatedScreen::paintEvent(event);
}

} // namespace brivane
