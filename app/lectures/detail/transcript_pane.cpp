/*
 * Draws a transcript as one custom-painted surface and surrounds it with status widgets that
 * follow three watched providers. Transcript updates go through showTranscript, which finds the
 * current line and hands the rows to the view; progress and queue updates are stored and end in
 * rebuildStatus, which derives what is visible from the stored state. Player positions go through
 * setPosition to the view's highlight, while taps come back as a row index and leave as that row's
 * start time. The view caches word widths and row tops, which have to be dropped whenever the
 * texts or the fonts change.
 */
#include "app/lectures/detail/transcript_pane.h"

#include "app/base/app_state.h"
#include "app/l10n/app_texts_scope.h"
#include "app/lectures/recorder_flows.h"
#include "app/lectures/recordings_repository.h"
#include "app/lectures/speech_model_settings.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/components/label_style.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_palette.h"
#include "app/ui/theme/app_theme.h"
#include "platform/providers/provider_container.h"
#include "platform/providers/provider_subscription.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace brivane {

using std::chrono::microseconds;

// Binary search for the first segment that starts after the position, so the segments must be
// sorted by start. With starts 0, 4 and 9 s and position 4 s, mid 1 is not after it and low
// becomes 2; mid 2 is after it and high becomes 2, which gives index 1.
int findTranscriptSegmentAt(const std::vector<TranscriptSegment>& segments, microseconds position)
{
    size_t low = 0;
    size_t high = segments.size();
    while (low < high) {
        const size_t mid = (low + high) / 2;
        if (position < segments[mid].start)
            high = mid;
        else
            low = mid + 1;
    }
    // low now counts the segments that have started, so none started, or an empty list, gives -1.
    return int(low) - 1;
}

bool cloudTranscriptionUsable(const TranscriptionState& state, bool transcriberConfigured)
{
    return state.cloudEnabled && state.cloudPause == CloudTranscriptionPause::none && transcriberConfigured;
}

namespace {

// Times in the compact form keep two digits of minutes below ten minutes: 05:32.
QString lineTime(microseconds start, TranscriptPaneForm form)
{
    const QString time = formatPlaybackPosition(start);
    if (form == TranscriptPaneForm::compact && start < std::chrono::minutes(10))
        return QStringLiteral("0") + time;
    return time;
}

} // namespace

TranscriptLinesView::TranscriptLinesView(TranscriptPaneForm form, std::function<void(int)> onTap, QWidget* parent)
    : QWidget(parent)
    , form_(form)
    , onTap_(std::move(onTap))
    , textMetrics_(QFont())
{
    setObjectName(QStringLiteral("transcriptLines"));
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Sets the fonts and line heights that the first height question measures with.
    restyle();
}

QMargins TranscriptLinesView::rowMargins() const
{
    return form_ == TranscriptPaneForm::full ? QMargins(16, 8, 16, 8) : QMargins(8, 10, 8, 10);
}

int TranscriptLinesView::surfacePadding() const
{
    return form_ == TranscriptPaneForm::full ? 4 : 0;
}

int TranscriptLinesView::textWidth(int width) const
{
    const QMargins margins = rowMargins();
    // In the full form a width of 360 leaves 360 - 16 - 16 - 56 = 272 for the text. The floor of 1
    // keeps the wrap width positive while the view is still very narrow.
    return std::max(1, width - margins.left() - margins.right() - kTimeColumn);
}

// Takes colours over on each call, but drops the cached measures only when a font or line height
// differs, so a mere change of colour costs one repaint and no new wrapping.
void TranscriptLinesView::restyle()
{
    const AppTheme& theme = appThemeOrLight(this);
    const TextStyle& time = theme.text.labelMedium;
    const TextStyle text =
        form_ == TranscriptPaneForm::full ? theme.text.bodyLarge : theme.text.bodyMedium.withLineHeight(1.45);
    const QFont timeFont = time.font();
    const QFont textFont = text.font();
    // Rounded up to whole pixels, because row tops are integers and a line must not reach into the
    // next one.
    const int timeLine = int(std::ceil(time.lineSpacing()));
    const int textLine = int(std::ceil(text.lineSpacing()));
    timeColor_ = theme.scheme.secondary;
    textColor_ = theme.scheme.onSurface;
    highlight_ = withAlpha(theme.scheme.secondaryContainer, 0.6);
    card_ = theme.scheme.surfaceContainer;
    // Only new measures lay the rows out again.
    if (timeFont != timeFont_ || textFont != textFont_ || timeLine != timeLine_ || textLine != textLine_) {
        timeFont_ = timeFont;
        textFont_ = textFont;
        timeLine_ = timeLine;
        textLine_ = textLine;
        textMetrics_ = QFontMetricsF(textFont_);
        spaceWidth_ = textMetrics_.horizontalAdvance(QLatin1Char(' '));
        // These widths were measured in the old font, and the row tops were built from them, so
        // both caches go together.
        wordWidths_.clear();
        forgetLayouts();
        updateGeometry();
    }
    update();
}

void TranscriptLinesView::setSegments(const std::vector<TranscriptSegment>& segments)
{
    // The cached widths point into the texts they measured.
    wordWidths_.clear();
    // Replacing the texts can free the characters the cached keys view, so the cache has to be
    // empty before this assignment.
    segments_ = segments;
    // The old index means nothing among the new rows; the owner sets the current row again
    // afterwards.
    current_ = -1;
    forgetLayouts();
    updateGeometry();
    update();
}

void TranscriptLinesView::forgetLayouts()
{
    layouts_.clear();
}

// Measures each distinct word once per font. The key is a view and owns no characters, so pass
// only words that lie inside the texts of segments_, never a temporary string.
qreal TranscriptLinesView::wordWidth(QStringView word) const
{
    const auto found = wordWidths_.constFind(word);
    if (found != wordWidths_.constEnd())
        return *found;
    const qreal width = textMetrics_.horizontalAdvance(word.toString());
    wordWidths_.insert(word, width);
    return width;
}

// Fills `lines` with start and length pairs into the text. With a width of 100, words of 40 and a
// space of 4, "aa bb cc" puts two words on the first line (84) and breaks before the third (128),
// giving (0, 5) and (6, 2).
void TranscriptLinesView::wrap(const QString& text, int width, std::vector<std::pair<int, int>>& lines) const
{
    // Greedy breaks at white space, as a wrapping label makes them; a word wider than the line
    // stands on a line of its own.
    lines.clear();
    const int size = int(text.size());
    int lineStart = -1;
    int lineEnd = 0;
    qreal lineWidth = 0;
    int at = 0;
    while (at < size) {
        while (at < size && text[at].isSpace()) {
            // A newline closes the line that is open. With none open it does nothing, so blank
            // lines inside a text and newlines at its start take no height.
            if (text[at] == u'\n' && lineStart >= 0) {
                lines.emplace_back(lineStart, lineEnd - lineStart);
                lineStart = -1;
            }
            ++at;
        }
        if (at >= size)
            break;
        int end = at;
        while (end < size && !text[end].isSpace())
            ++end;
        const qreal word = wordWidth(QStringView(text).mid(at, end - at));
        // The first word is taken without comparing it to the width, so a word that is too wide
        // still moves the loop on.
        if (lineStart < 0) {
            lineStart = at;
            lineWidth = word;
        } else if (lineWidth + spaceWidth_ + word <= width) {
            lineWidth += spaceWidth_ + word;
        } else {
            // The line ends at its last word, which leaves the white space at the break out of
            // both lines.
            lines.emplace_back(lineStart, lineEnd - lineStart);
            lineStart = at;
            lineWidth = word;
        }
        lineEnd = end;
        at = end;
    }
    if (lineStart >= 0)
        lines.emplace_back(lineStart, lineEnd - lineStart);
    // A blank text still counts as one empty line, so its row keeps a height and can be tapped.
    if (lines.empty())
        lines.emplace_back(0, 0);
}

// Returns the row tops for a width, wrapping all segments only when that width is not cached. The
// reference points into layouts_: a later call with another width may erase or move the entry, so
// use it before asking again.
const TranscriptLinesView::Layout& TranscriptLinesView::layoutFor(int width) const
{
    for (const Layout& layout : layouts_)
        if (layout.width == width)
            return layout;
    // The box layouts ask for a few widths in turn: keep the last ones.
    if (layouts_.size() >= 3)
        layouts_.erase(layouts_.begin());
    Layout layout;
    layout.width = width;
    layout.tops.reserve(segments_.size() + 1);
    const QMargins margins = rowMargins();
    const int text = textWidth(width);
    std::vector<std::pair<int, int>> lines;
    int top = surfacePadding();
    for (const TranscriptSegment& segment : segments_) {
        layout.tops.push_back(top);
        wrap(segment.text, text, lines);
        // A full row with two text lines of 20 and a time line of 16 takes 8 + max(16, 40) + 8 =
        // 56, so after a first top of 4 the next is 60. The time line counts when it is taller
        // than the text.
        top += margins.top() + std::max(timeLine_, int(lines.size()) * textLine_) + margins.bottom();
    }
    // The end of the last row, so that the height of row i is tops[i + 1] - tops[i] for the last
    // row too.
    layout.tops.push_back(top);
    layouts_.push_back(std::move(layout));
    return layouts_.back();
}

int TranscriptLinesView::heightForWidth(int width) const
{
    if (segments_.empty())
        return 0;
    // The tops already begin below the upper padding; this adds the lower one.
    return layoutFor(width).tops.back() + surfacePadding();
}

QSize TranscriptLinesView::sizeHint() const
{
    // A view that has no width yet is measured at 320.
    const int width = this->width() > 0 ? this->width() : 320;
    return QSize(kTimeColumn + 64, heightForWidth(width));
}

QSize TranscriptLinesView::minimumSizeHint() const
{
    return QSize(kTimeColumn + 32, 0);
}

QRect TranscriptLinesView::rowRect(int index) const
{
    // The current row is -1 when nothing is heard; the empty box returned for it lets setCurrent
    // skip the repaint.
    if (index < 0 || size_t(index) >= segments_.size())
        return {};
    const Layout& layout = layoutFor(width());
    return QRect(0, layout.tops[size_t(index)], width(), layout.tops[size_t(index) + 1] - layout.tops[size_t(index)]);
}

int TranscriptLinesView::rowAt(int y) const
{
    if (segments_.empty())
        return -1;
    const Layout& layout = layoutFor(width());
    // The first top beyond y belongs to the row after the one wanted. With tops 4, 60 and 96, y 60
    // finds 96 and gives row 1; y 3 lies in the padding and y 96 past the end, and both give -1.
    const auto after = std::upper_bound(layout.tops.begin(), layout.tops.end(), y);
    if (after == layout.tops.begin() || after == layout.tops.end())
        return -1;
    return int(after - layout.tops.begin()) - 1;
}

void TranscriptLinesView::setCurrent(int index)
{
    if (index == current_)
        return;
    // Only the row that was heard and the row now heard draw again.
    if (const QRect old = rowRect(current_); !old.isEmpty())
        update(old);
    // Changed between the two updates, since the old box has to be looked up with the old index.
    current_ = index;
    if (const QRect now = rowRect(current_); !now.isEmpty())
        update(now);
}

void TranscriptLinesView::paintEvent(QPaintEvent* event)
{
    paintedRows_ = 0;
    if (segments_.empty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (form_ == TranscriptPaneForm::full) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(card_);
        painter.drawRoundedRect(QRectF(rect()), 18, 18);
    }
    // This reference holds for the whole paint, because nothing below asks for another layout.
    const Layout& layout = layoutFor(width());
    // The rows under the exposed parts, each once: a highlight drawn twice would be darker.
    std::vector<size_t> rows;
    for (const QRect& exposed : event->region()) {
        const auto after = std::upper_bound(layout.tops.begin(), layout.tops.end(), exposed.top());
        // Starts at the row that contains the upper edge, or at row 0 when the edge is in the
        // padding above. An edge below the last row gives the row count, and the loop does not
        // run.
        size_t index = after == layout.tops.begin() ? 0 : size_t(after - layout.tops.begin()) - 1;
        // QRect::bottom() is the last pixel inside the box, so a row that starts exactly there is
        // exposed too.
        for (; index < segments_.size() && layout.tops[index] <= exposed.bottom(); ++index)
            rows.push_back(index);
    }
    // Sorted first, because std::unique only removes equal neighbours.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    paintedRows_ = int(rows.size());
    const QMargins margins = rowMargins();
    const int text = textWidth(width());
    const QFontMetricsF timeMetrics(timeFont_);
    std::vector<std::pair<int, int>> lines;
    for (const size_t index : rows) {
        const QRect box(0, layout.tops[index], width(), layout.tops[index + 1] - layout.tops[index]);
        // Drawn before the texts so that they lie on top of the translucent colour.
        if (int(index) == current_) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(highlight_);
            const double radius = form_ == TranscriptPaneForm::compact ? 8.0 : 0.0;
            painter.drawRoundedRect(QRectF(box), radius, radius);
        }
        const TranscriptSegment& segment = segments_[index];
        const qreal top = box.top() + margins.top();
        painter.setFont(timeFont_);
        painter.setPen(timeColor_);
        // drawText takes the baseline, not the top. With a line of 16, a font height of 14 and an
        // ascent of 11, the baseline lies 1 + 11 = 12 below the row's text top.
        painter.drawText(QPointF(margins.left(), top + (timeLine_ - timeMetrics.height()) / 2 + timeMetrics.ascent()),
                         lineTime(segment.start, form_));
        painter.setFont(textFont_);
        painter.setPen(textColor_);
        // Wraps again at the width layoutFor used, so the lines fill exactly the height reserved
        // for them; the word widths come from the cache.
        wrap(segment.text, text, lines);
        const qreal x = margins.left() + kTimeColumn;
        const qreal lead = (textLine_ - textMetrics_.height()) / 2 + textMetrics_.ascent();
        for (size_t l = 0; l < lines.size(); ++l)
            painter.drawText(QPointF(x, top + qreal(l) * textLine_ + lead),
                             segment.text.mid(lines[l].first, lines[l].second));
    }
}

void TranscriptLinesView::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that is dragged off the view and released outside does not count as a tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) {
        const int index = rowAt(event->position().toPoint().y());
        if (index >= 0)
            onTap_(index);
    }
    QWidget::mouseReleaseEvent(event);
}

// Creates the child widgets before it starts listening, because the callbacks use the banner, the
// labels and the view straight away.
TranscriptPane::TranscriptPane(ProviderContainer& scope, QString recordingId, TranscriptPaneForm form,
                               std::function<void(microseconds)> onTap, QWidget* parent)
    : QWidget(parent)
    , scope_(scope)
    , recordingId_(std::move(recordingId))
    , form_(form)
    , onTap_(std::move(onTap))
{
    setObjectName(QStringLiteral("transcriptPane"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // In the compact form heading_ and copy_ stay null; rebuildStatus tests heading_ before it
    // touches either.
    if (form_ == TranscriptPaneForm::full) {
        auto* headingRow = new QHBoxLayout;
        heading_ = new QLabel;
        heading_->setObjectName(QStringLiteral("transcriptHeading"));
        copy_ = new QToolButton;
        copy_->setObjectName(QStringLiteral("transcriptCopyAll"));
        copy_->setAutoRaise(true);
        copy_->setText(glyphText(icons::copy));
        QFont icons(fonts::lucide);
        icons.setPixelSize(20);
        copy_->setFont(icons);
        connect(copy_, &QToolButton::clicked, this, [this] { copyAll(); });
        headingRow->addWidget(heading_, 1);
        headingRow->addWidget(copy_);
        column->addLayout(headingRow);
        column->addSpacing(8);
    }
    banner_ = new SpeechModelBanner(scope_);
    column->addWidget(banner_);
    progressText_ = new QLabel;
    progressText_->setObjectName(QStringLiteral("transcriptProgress"));
    progressText_->setWordWrap(true);
    column->addWidget(progressText_);
    progressBar_ = new QProgressBar;
    progressBar_->setTextVisible(false);
    progressBar_->setFixedHeight(4);
    column->addSpacing(4);
    column->addWidget(progressBar_);
    noSpeech_ = new QLabel;
    noSpeech_->setObjectName(QStringLiteral("transcriptNoSpeech"));
    noSpeech_->setWordWrap(true);
    column->addWidget(noSpeech_);
    view_ = new TranscriptLinesView(form_, [this](int index) {
        // The view holds its own copy of the rows, so the index is checked against the pane's list
        // before it is turned into a time.
        if (onTap_ && index >= 0 && size_t(index) < segments_.size())
            onTap_(segments_[size_t(index)].start);
    });
    view_->hide();
    column->addSpacing(8);
    column->addWidget(view_);

    keepWhileAlive(this,
                   scope_.listen(
                       watchTranscriptProvider(recordingId_),
                       [this](const auto&, const AsyncValue<std::vector<TranscriptSegment>>& next) {
                           // An update without a value leaves the lines already shown in place.
                           if (next.hasValue())
                               showTranscript(*next.valueOrNull());
                       },
                       true));
    keepWhileAlive(this,
                   scope_.listen(
                       watchTranscriptProgressProvider(recordingId_),
                       [this](const auto&, const AsyncValue<TranscriptProgress>& next) {
                           // Here a missing value is stored as well, which hides the progress text
                           // and bar until a count is known.
                           progress_ = next.valueOrNull();
                           rebuildStatus();
                       },
                       true));
    keepWhileAlive(this,
                   scope_.listen(
                       transcriptionQueueProvider,
                       [this](const auto&, const TranscriptionState& next) {
                           queue_ = next;
                           rebuildStatus();
                       },
                       true));
    rebuildStatus();
}

TranscriptPane::~TranscriptPane() = default;

void TranscriptPane::showTranscript(std::vector<TranscriptSegment> segments)
{
    segments_ = std::move(segments);
    // Looks up the stored position among the new rows, so the highlight survives lines arriving
    // during playback. This must come before rebuildLines, which passes the index on to the view.
    currentIndex_ = findTranscriptSegmentAt(segments_, position_);
    rebuildLines();
    rebuildStatus();
}

void TranscriptPane::setPosition(microseconds position)
{
    // Kept even when the line stays the same, since a transcript that arrives later is searched
    // with it.
    position_ = position;
    const int index = findTranscriptSegmentAt(segments_, position);
    if (index == currentIndex_)
        return;
    currentIndex_ = index;
    view_->setCurrent(index);
}

// Leaves a request behind and tries it from the event loop, after pending layout work. The timer
// is bound to the pane and does not fire once the pane is gone.
void TranscriptPane::revealPosition(microseconds position)
{
    setPosition(position);
    revealPending_ = true;
    QTimer::singleShot(0, this, [this] { revealIfPending(); });
}

void TranscriptPane::revealIfPending()
{
    // Without a current line or a visible view the request stays pending; rebuildLines and
    // showEvent try it again.
    if (!revealPending_ || currentIndex_ < 0 || !view_->isVisible())
        return;
    QScrollArea* area = nullptr;
    for (QWidget* up = parentWidget(); up && !area; up = up->parentWidget())
        area = qobject_cast<QScrollArea*>(up);
    // Cleared before the scroll area is tested, so a pane outside any scroll area drops the
    // request instead of repeating it.
    revealPending_ = false;
    if (!area || !area->widget())
        return;
    // Rows that have just arrived may not have been laid out; activating the layout now gives the
    // view its final place and width before the row is measured.
    if (QLayout* layout = area->widget()->layout())
        layout->activate();
    const QRect row = view_->rowRect(currentIndex_);
    const QPoint centre = view_->mapTo(area->widget(), row.center());
    // Keeps at least a third of the viewport free above and below the line's centre where the
    // scroll range allows it: a viewport of 600 and a row of 56 give a margin of 200.
    area->ensureVisible(0, centre.y(), 0, std::max(row.height(), area->viewport()->height() / 3));
}

void TranscriptPane::copyAll()
{
    QStringList texts;
    for (const TranscriptSegment& segment : segments_)
        texts.append(segment.text);
    // The clipboard is filled even when no app texts are found; in that case just the message is
    // left out.
    QApplication::clipboard()->setText(texts.join(u'\n'));
    if (const AppLocalizations* texts = findAppTexts(this))
        showAppMessage(&scope_, this, texts->lectureTextCopied(), 4000);
}

void TranscriptPane::rebuildLines()
{
    ++rebuilds_;
    view_->setSegments(segments_);
    // Has to follow setSegments, which resets the view's current row to -1.
    view_->setCurrent(currentIndex_);
    view_->setVisible(!segments_.empty());
    if (revealPending_)
        QTimer::singleShot(0, this, [this] { revealIfPending(); });
}

// Can be called at any time and in any order with the updates, since it works from stored state
// alone. Without app texts it still decides what is visible and leaves the wording to a later
// call.
void TranscriptPane::rebuildStatus()
{
    const AppLocalizations* texts = findAppTexts(this);
    const AppTheme& theme = appThemeOrLight(this);
    if (heading_ && texts) {
        heading_->setText(texts->lectureTranscript());
        styleLabel(heading_, theme.text.titleMedium);
        copy_->setToolTip(texts->lectureCopyTranscript());
        copy_->setVisible(!segments_.empty());
    }
    const bool transcriber = bool(scope_.read(cloudTranscriberProvider));
    bool showBanner = false;
    if (queue_) {
        // The banner appears when both ways to transcribe are closed: the speech model is not
        // ready and the online one is not usable. Until the queue's state is known it stays
        // hidden.
        showBanner = queue_->modelState != SpeechModelState::ready && !cloudTranscriptionUsable(*queue_, transcriber);
        if (showBanner)
            banner_->showState(*queue_);
    }
    banner_->setVisible(showBanner);

    const bool known = progress_.has_value();
    const int total = known ? progress_->total : 0;
    const int transcribed = known ? progress_->transcribed : 0;
    // 3 of 8 is not done and 8 of 8 is. 0 of 0 is not done either, so a recording without counted
    // parts is not reported as having no speech.
    const bool done = total >= 1 && transcribed >= total;
    // With no model and no online transcriber nothing transcribes: a count and a bar that cannot
    // move would say otherwise. The banner says what is missing.
    const bool showProgress = known && total > 0 && !done && !showBanner;
    // An interrupted queue counts as paused when the model is ready; the text then says so in
    // place of the count, and the bar is hidden.
    const bool paused = showProgress && queue_ && queue_->interrupted && queue_->modelState == SpeechModelState::ready;
    progressText_->setVisible(showProgress);
    progressBar_->setVisible(showProgress && !paused);
    if (showProgress && texts) {
        progressText_->setText(paused ? texts->lectureTranscriptionPaused()
                                      : texts->lectureTranscribingParts(transcribed, total));
        styleLabel(progressText_, theme.text.bodyMedium, theme.scheme.onSurfaceVariant);
        // The total is above 0 here. A range of 0 to 0 would turn the bar into a busy indicator.
        progressBar_->setRange(0, total);
        progressBar_->setValue(transcribed);
    }
    // Waits until every part is transcribed, because an empty list before that only means that no
    // lines have come yet.
    noSpeech_->setVisible(segments_.empty() && done);
    if (texts) {
        noSpeech_->setText(texts->lectureNoSpeechRecognized());
        styleLabel(noSpeech_, theme.text.bodyMedium, theme.scheme.onSurfaceVariant);
    }
}

void TranscriptPane::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::ParentChange) {
        // A new language, palette or parent can change the texts or the theme found from here, so
        // labels and rows are both styled again.
        rebuildStatus();
        view_->restyle();
    }
    QWidget::changeEvent(event);
}

void TranscriptPane::showEvent(QShowEvent* event)
{
    // Built before its page was in the window, the pane knew neither the window's texts nor its
    // theme: now it does.
    rebuildStatus();
    view_->restyle();
    QWidget::showEvent(event);
    // A request made while the pane was hidden could not scroll; it is tried again once the event
    // loop runs.
    if (revealPending_)
        QTimer::singleShot(0, this, [this] { revealIfPending(); });
}

} // namespace brivane
