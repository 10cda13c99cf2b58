#include "app/lectures/detail/transcript_pane.h"

#include "app/base/app_state.h"
#include "app/l10n/app_texts_scope.h"
#include "app/lectures/recorder_flows.h"
#include "app/lectures/recordings_repository.h"
#include "app/lectures/speech_model_settings.h"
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
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace brivane {

using std::chrono::microseconds;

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

TranscriptLine::TranscriptLine(const TranscriptSegment& segment, TranscriptPaneForm form, std::function<void()> onTap,
                               QWidget* parent)
    : QFrame(parent)
    , form_(form)
    , onTap_(std::move(onTap))
{
    setObjectName(QStringLiteral("transcriptLine"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    if (form == TranscriptPaneForm::full)
        row->setContentsMargins(16, 8, 16, 8);
    else
        row->setContentsMargins(8, 10, 8, 10);
    row->setSpacing(0);
    time_ = new QLabel(lineTime(segment.start, form));
    time_->setFixedWidth(56);
    time_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text_ = new QLabel(segment.text);
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row->addWidget(time_, 0, Qt::AlignTop);
    row->addWidget(text_, 1);
    restyle();
}

void TranscriptLine::restyle()
{
    const AppTheme& theme = appThemeOrLight(this);
    styleLabel(time_, theme.text.labelMedium, theme.scheme.secondary);
    styleLabel(text_, form_ == TranscriptPaneForm::full ? theme.text.bodyLarge : theme.text.bodyMedium,
               theme.scheme.onSurface);
}

void TranscriptLine::setCurrent(bool current)
{
    if (current_ == current)
        return;
    current_ = current;
    update();
}

void TranscriptLine::paintEvent(QPaintEvent* event)
{
    if (current_) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(appThemeOrLight(this).scheme.secondaryContainer, 0.6));
        const double radius = form_ == TranscriptPaneForm::compact ? 8.0 : 0.0;
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
    }
    QFrame::paintEvent(event);
}

void TranscriptLine::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_)
        onTap_();
    QFrame::mouseReleaseEvent(event);
}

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
    if (form_ == TranscriptPaneForm::full) {
        auto* headingRow = new QHBoxLayout;
        heading_ = new QLabel;
        heading_->setObjectName(QStringLiteral("transcriptHeading"));
        copy_ = new QToolButton;
        copy_->setObjectName(QStringLiteral("transcriptCopyAll"));
        copy_->setAutoRaise(true);
        copy_->setText(glyphText(0xe09e)); // copy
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
    surface_ = new QFrame;
    surface_->setObjectName(QStringLiteral("transcriptLines"));
    linesLayout_ = new QVBoxLayout(surface_);
    linesLayout_->setContentsMargins(0, form_ == TranscriptPaneForm::full ? 4 : 0, 0,
                                     form_ == TranscriptPaneForm::full ? 4 : 0);
    linesLayout_->setSpacing(0);
    column->addSpacing(8);
    column->addWidget(surface_);

    keepWhileAlive(this,
                   scope_.listen(
                       watchTranscriptProvider(recordingId_),
                       [this](const auto&, const AsyncValue<std::vector<TranscriptSegment>>& next) {
                           if (next.hasValue())
                               showTranscript(*next.valueOrNull());
                       },
                       true));
    keepWhileAlive(this,
                   scope_.listen(
                       watchTranscriptProgressProvider(recordingId_),
                       [this](const auto&, const AsyncValue<TranscriptProgress>& next) {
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
    currentIndex_ = findTranscriptSegmentAt(segments_, position_);
    rebuildLines();
    rebuildStatus();
}

void TranscriptPane::setPosition(microseconds position)
{
    position_ = position;
    const int index = findTranscriptSegmentAt(segments_, position);
    if (index == currentIndex_)
        return;
    if (currentIndex_ >= 0 && size_t(currentIndex_) < lines_.size())
        lines_[size_t(currentIndex_)]->setCurrent(false);
    currentIndex_ = index;
    if (index >= 0 && size_t(index) < lines_.size())
        lines_[size_t(index)]->setCurrent(true);
}

void TranscriptPane::copyAll()
{
    QStringList texts;
    for (const TranscriptSegment& segment : segments_)
        texts.append(segment.text);
    QApplication::clipboard()->setText(texts.join(u'\n'));
    if (const AppLocalizations* texts = findAppTexts(this))
        showAppMessage(&scope_, this, texts->lectureTextCopied(), 4000);
}

void TranscriptPane::rebuildLines()
{
    ++rebuilds_;
    for (TranscriptLine* line : lines_)
        delete line;
    lines_.clear();
    for (size_t i = 0; i < segments_.size(); ++i) {
        const microseconds start = segments_[i].start;
        auto* line = new TranscriptLine(segments_[i], form_, [this, start] {
            if (onTap_)
                onTap_(start);
        });
        line->setCurrent(int(i) == currentIndex_);
        linesLayout_->addWidget(line);
        // Made outside the window, the line took the default theme: now it is inside.
        line->restyle();
        lines_.push_back(line);
    }
    surface_->setVisible(!segments_.empty());
}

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
        showBanner = queue_->modelState != SpeechModelState::ready && !cloudTranscriptionUsable(*queue_, transcriber);
        if (showBanner)
            banner_->showState(*queue_);
    }
    banner_->setVisible(showBanner);

    const bool known = progress_.has_value();
    const int total = known ? progress_->total : 0;
    const int transcribed = known ? progress_->transcribed : 0;
    const bool done = total >= 1 && transcribed >= total;
    const bool showProgress = known && total > 0 && !done;
    const bool paused = showProgress && queue_ && queue_->interrupted && queue_->modelState == SpeechModelState::ready;
    progressText_->setVisible(showProgress);
    progressBar_->setVisible(showProgress && !paused);
    if (showProgress && texts) {
        progressText_->setText(paused ? texts->lectureTranscriptionPaused()
                                      : texts->lectureTranscribingParts(transcribed, total));
        styleLabel(progressText_, theme.text.bodyMedium, theme.scheme.onSurfaceVariant);
        progressBar_->setRange(0, total);
        progressBar_->setValue(transcribed);
    }
    noSpeech_->setVisible(segments_.empty() && done);
    if (texts) {
        noSpeech_->setText(texts->lectureNoSpeechRecognized());
        styleLabel(noSpeech_, theme.text.bodyMedium, theme.scheme.onSurfaceVariant);
    }
    const QColor card = theme.scheme.surfaceContainer;
    const QString sheet = form_ == TranscriptPaneForm::full
        ? QStringLiteral("#transcriptLines { background: %1; border-radius: 18px; }").arg(card.name(QColor::HexArgb))
        : QString();
    // A new sheet polishes the lines again and takes their colours: only when it differs.
    if (surface_->styleSheet() != sheet) {
        surface_->setStyleSheet(sheet);
        for (TranscriptLine* line : lines_)
            line->restyle();
    }
}

void TranscriptPane::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::ParentChange) {
        rebuildStatus();
        for (TranscriptLine* line : lines_)
            line->restyle();
    }
    QWidget::changeEvent(event);
}

} // namespace brivane
