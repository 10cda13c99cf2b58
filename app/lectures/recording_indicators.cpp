/*
 * Shows a running recording in three widgets and draws the level meter that the live screen feeds.
 * The screen, the status strip and the notebook button each listen to recorderServiceProvider, and
 * a change of state leads to their own refresh(), which reads the state again and rewrites texts,
 * icons and visibility. Clicks go the other way: they start recorder tasks detached or open the
 * live screen, and leave the labels alone. No widget here stores the recorder's state, so each
 * handler must read it afresh.
 */
#include "app/lectures/recording_indicators.h"

#include "app/base/navigator.h"
#include "app/base/text_helpers.h"
#include "app/l10n/app_texts_scope.h"
#include "app/lectures/recorder_flows.h"
#include "app/lectures/recording_hooks.h"
#include "app/ui/art/animated_marks.h"
#include "app/ui/art/animation_clock.h"
#include "app/ui/components/app_bar_button.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/components/label_style.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/providers/provider_subscription.h"
#include "platform/widgets/flow_layout.h"
#include "platform/widgets/see_through_scroll.h"
#include "platform/widgets/themed_button.h"
#include "platform/widgets/toolkit_labels.h"

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace brivane {

namespace {

// The lowest height of a bar in pixels, so a silent meter still shows a row of stubs; both height
// lists also start from it.
constexpr double kMinimumBar = 4.0;
constexpr int kBarWidth = 4;
// The gap lies on both sides of a bar, so one bar takes 4 + 2 * 2 = 8 pixels and neighbours stand
// 4 pixels apart.
constexpr int kBarGap = 2;

// Returns the state by value. A caller that keeps the pointer from activeRecording() must first
// hold this result in a local, or the pointer outlives what it points into.
RecorderState recorderState(ProviderContainer* scope)
{
    return scope->read(recorderServiceProvider);
}

} // namespace

// One animation from 0 to 1 serves every level change: it gives only the fraction of the way,
// while from_ and targetHeight() give the two ends.
RecordingLevelMeter::RecordingLevelMeter(int bars, int height, QWidget* parent)
    : QWidget(parent)
    , bars_(bars)
    , height_(height)
    , from_(size_t(bars), kMinimumBar)
    , shown_(size_t(bars), kMinimumBar)
{
    setObjectName(QStringLiteral("levelMeter"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    motion_.setDuration(150);
    motion_.setStartValue(0.0);
    motion_.setEndValue(1.0);
    // Each step mixes the start height and the target: from 10 to 42, the value 0.5 gives 26. The
    // target is worked out anew from level_ and active_, so both must be set before the motion
    // starts.
    connect(&motion_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double t = value.toDouble();
        for (int i = 0; i < bars_; ++i)
            shown_[size_t(i)] = from_[size_t(i)] + (targetHeight(i) - from_[size_t(i)]) * t;
        update();
    });
}

// Scales the full height by the level and by an arch over the bars. With 24 bars, height 56 and
// level 1, bar 0 gets about 22 pixels and bar 11 about 55.9; at level 0.1 bar 0 would get 2.2 and
// is raised to the minimum of 4.
double RecordingLevelMeter::targetHeight(int index) const
{
    // The clamp keeps a level above 1 from drawing bars taller than the widget. An inactive meter
    // counts as level 0, so its bars sink to the minimum.
    const double level = active_ ? std::clamp(level_, 0.0, 1.0) : 0.0;
    // The half step puts each bar at the middle of its share of the arch, which makes the first
    // and last bar equally high.
    const double shape = 0.35 + 0.65 * std::sin((index + 0.5) * std::numbers::pi / bars_);
    return std::max(kMinimumBar, height_ * level * shape);
}

void RecordingLevelMeter::setLevel(double level, bool active)
{
    // The live screen calls this on each refresh, also when only the time has moved on. Returning
    // here lets a running motion finish instead of starting over.
    if (level == level_ && active == active_)
        return;
    // The new motion starts from the heights now on screen, not from the old target, so a change
    // in mid-motion does not jump. The copy must come before start(), because the steps overwrite
    // shown_.
    from_ = shown_;
    level_ = level;
    active_ = active;
    motion_.stop();
    // With animations off the bars take their final heights at once. from_ may stay behind, since
    // the next change copies shown_ again.
    if (animationsDisabled()) {
        for (int i = 0; i < bars_; ++i)
            shown_[size_t(i)] = targetHeight(i);
        update();
        return;
    }
    motion_.start();
}

// With 24 bars this is 24 * 8 = 192 pixels wide. The fixed size policy makes a layout keep exactly
// this size.
QSize RecordingLevelMeter::sizeHint() const
{
    return {bars_ * (kBarWidth + 2 * kBarGap), height_};
}

void RecordingLevelMeter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The colours are looked up at each paint, so a repaint is enough to follow a new theme.
    const AppColorScheme& scheme = appThemeOrLight(this).scheme;
    painter.setPen(Qt::NoPen);
    // The colour changes with active_ at the next paint, while the heights still glide to their
    // new values.
    painter.setBrush(active_ ? scheme.secondary : scheme.outlineVariant);
    const double left = (width() - sizeHint().width()) / 2.0;
    for (int i = 0; i < bars_; ++i) {
        const double h = shown_[size_t(i)];
        // At the hinted width left is 0, so bar 0 starts at x = 2 and bar 1 at x = 10. Bars grow
        // from the middle line: a height of 4 in a 56 pixel widget starts at y = 26.
        const QRectF bar(left + i * (kBarWidth + 2 * kBarGap) + kBarGap, (height() - h) / 2.0, kBarWidth, h);
        painter.drawRoundedRect(bar, 2, 2);
    }
}

// Builds the widgets once and leaves their texts empty; refresh() at the end fills them. Widgets
// made without a parent get one when they or their layout are added.
LiveRecordingScreen::LiveRecordingScreen(ProviderContainer& scope, QWidget* parent)
    : QWidget(parent)
    , scope_(&scope)
{
    setObjectName(QStringLiteral("liveRecordingScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QWidget;
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 12, 24, 8);
    back_ = appBarBackButton(QStringLiteral("en"), bar);
    // The navigator is looked up at the click, and without one the button does nothing.
    connect(back_, &QToolButton::clicked, this, [this] {
        if (auto router = scope_->read(navigatorProvider))
            router->pop();
    });
    title_ = new QLabel;
    title_->setObjectName(QStringLiteral("liveTitle"));
    barRow->addWidget(back_);
    barRow->addSpacing(8);
    barRow->addWidget(title_, 1);
    layout->addWidget(bar);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget;
    auto* pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(24, 24, 24, 24);
    body_ = new QWidget;
    // Keeps the column from stretching past 520 pixels on a wide window.
    body_->setMaximumWidth(520);
    pageLayout->addWidget(body_);
    setSeeThroughScrollContent(scroll, page);
    layout->addWidget(scroll, 1);

    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* statusRow = new QHBoxLayout;
    dot_ = new PulsingDot(false, 12);
    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("liveStatus"));
    statusRow->addStretch();
    statusRow->addWidget(dot_);
    statusRow->addSpacing(8);
    statusRow->addWidget(status_);
    statusRow->addStretch();
    column->addLayout(statusRow);
    column->addSpacing(16);
    elapsed_ = new QLabel;
    elapsed_->setObjectName(QStringLiteral("liveElapsed"));
    elapsed_->setAlignment(Qt::AlignCenter);
    column->addWidget(elapsed_);
    column->addSpacing(16);
    meter_ = new RecordingLevelMeter(24, 56);
    column->addWidget(meter_, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    marks_ = new QLabel;
    marks_->setObjectName(QStringLiteral("liveMarks"));
    marks_->setAlignment(Qt::AlignCenter);
    column->addWidget(marks_);
    column->addSpacing(32);
    // The buttons keep their whole labels: on a narrow window they wrap onto centred rows.
    auto* buttons = new FlowLayout(nullptr, 16, 16);
    buttons->setCentred(true);
    mark_ = new ThemedButton(QString(), ThemedButton::Kind::outlined);
    mark_->setObjectName(QStringLiteral("liveMark"));
    mark_->setIconGlyph(glyphText(icons::bookmarkPlus));
    pause_ = new ThemedButton(QString(), ThemedButton::Kind::filled);
    pause_->setObjectName(QStringLiteral("livePause"));
    stop_ = new ThemedButton(QString(), ThemedButton::Kind::filled);
    stop_->setObjectName(QStringLiteral("liveStop"));
    stop_->setIconGlyph(glyphText(icons::square));
    buttons->addWidget(mark_);
    buttons->addWidget(pause_);
    buttons->addWidget(stop_);
    column->addLayout(buttons);
    openNotebook_ = new ThemedButton(QString(), ThemedButton::Kind::text);
    openNotebook_->setObjectName(QStringLiteral("liveOpenNotebook"));
    openNotebook_->setIconGlyph(glyphText(icons::bookOpen));
    column->addSpacing(24);
    column->addWidget(openNotebook_, 0, Qt::AlignHCenter);
    column->addSpacing(24);
    hint_ = new QLabel;
    hint_->setWordWrap(true);
    hint_->setAlignment(Qt::AlignCenter);
    column->addWidget(hint_);
    column->addStretch();

    connect(mark_, &QPushButton::clicked, this, [this] { runDetached(addMarkWithNotice(this, scope_)); });
    // The state at the moment of the click decides between pause and resume, not the label, which
    // shows the state of the last refresh.
    connect(pause_, &QPushButton::clicked, this, [this] {
        const RecorderState state = recorderState(scope_); // the pointer below points into it
        const RecorderActive* active = activeRecording(state);
        std::shared_ptr<RecorderService> recorder = scope_->readNotifier(recorderServiceProvider);
        if (active && active->paused)
            runDetached(recorder->resume());
        else
            runDetached(recorder->pause());
    });
    connect(stop_, &QPushButton::clicked, this, [this] { runDetached(stopLiveRecordingScreen(this, scope_)); });
    // The notebook and the hook are both checked again at the click, because either may have
    // changed since refresh() last set the button's visibility.
    connect(openNotebook_, &QPushButton::clicked, this, [this] {
        const RecorderState state = recorderState(scope_); // the pointer below points into it
        const RecorderActive* active = activeRecording(state);
        const std::optional<OpenNotebookHook> hook = scope_->read(openNotebookHookProvider);
        if (active && active->notebookId && hook)
            (*hook)(this, *active->notebookId);
    });
    // The callback uses this, so the subscription is tied to the widget's lifetime. It ignores the
    // state it is handed, as refresh() reads the current one itself.
    keepWhileAlive(this,
                   scope_->listen(
                       recorderServiceProvider, [this](const auto&, const RecorderState&) { refresh(); }, false));
    refresh();
}

LiveRecordingScreen::~LiveRecordingScreen() = default;

// Texts and label colours are set as plain values, so a new language or palette reaches them only
// through another refresh().
void LiveRecordingScreen::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        refresh();
    QWidget::changeEvent(event);
}

void LiveRecordingScreen::refresh()
{
    const RecorderState state = recorderState(scope_);
    const RecorderActive* active = activeRecording(state);
    // Without a recording the whole column disappears and only the bar with the back button
    // remains.
    body_->setVisible(active != nullptr);
    const AppLocalizations* texts = findAppTexts(this);
    const AppTheme& theme = appThemeOrLight(this);
    const AppPalette& palette = appPaletteOf(this);
    // Set before the early return below, because the back button stays in view without a
    // recording. It also replaces the English label given in the constructor.
    if (texts)
        back_->setToolTip(toolkitLabelsFor(QLocale(texts->localeName())).back);
    styleLabel(title_, theme.appBarTitle, palette.title);
    // From here on both the recording and the texts are needed. The labels further down keep their
    // last content, which is hidden with body_ once the recording is gone.
    if (!active || !texts) {
        title_->clear();
        return;
    }
    title_->setText(active->title);
    dot_->setPaused(active->paused);
    status_->setText(active->paused ? texts->lecturePaused() : texts->lectureRecording());
    styleLabel(status_, theme.text.titleMedium);
    elapsed_->setText(formatPlaybackPosition(active->elapsed));
    styleLabel(elapsed_, theme.text.displayLarge.withFamily(fonts::figtree).withWeight(700));
    // A paused recording makes the meter inactive, so its bars sink whatever level was last
    // reported.
    meter_->setLevel(active->level, !active->paused);
    marks_->setText(texts->lectureMarkedMomentsCount(active->markCount));
    styleLabel(marks_, theme.text.bodyMedium, theme.scheme.onSurfaceVariant);
    mark_->setText(texts->lectureMarkMoment());
    // Text and icon name what the next click will do, the opposite of the status line above: a
    // paused recording offers to resume.
    pause_->setText(active->paused ? texts->lectureResume() : texts->lecturePause());
    pause_->setIconGlyph(glyphText(active->paused ? icons::mic : icons::pause));
    stop_->setText(texts->lectureStopAndSave());
    stop_->setFillColor(theme.scheme.secondary);
    stop_->setLabelColor(theme.scheme.onSecondary);
    openNotebook_->setText(texts->lectureOpenNotebook());
    // Shown only when the recording belongs to a notebook and a hook exists to open it, the same
    // conditions the click handler tests.
    openNotebook_->setVisible(active->notebookId && scope_->read(openNotebookHookProvider).has_value());
    hint_->setText(texts->lectureRecordingContinuesHint());
    styleLabel(hint_, theme.text.bodySmall, theme.scheme.onSurfaceVariant);
}

RecordingStatusBar::RecordingStatusBar(ProviderContainer& scope, QWidget* parent)
    : QFrame(parent)
    , scope_(&scope)
{
    setObjectName(QStringLiteral("recordingStatusBar"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    dot_ = new PulsingDot(false, 10);
    text_ = new QLabel;
    text_->setObjectName(QStringLiteral("recordingStatusText"));
    text_->setWordWrap(true);
    chevron_ = new QLabel(glyphText(icons::material::chevronRight));
    // The chevron is a character of the icon font and needs that font to show as an arrow.
    QFont icons(fonts::materialIcons);
    icons.setPixelSize(20);
    chevron_->setFont(icons);
    row->addWidget(dot_);
    row->addSpacing(8);
    row->addWidget(text_, 1);
    row->addWidget(chevron_);
    keepWhileAlive(this,
                   scope_->listen(
                       recorderServiceProvider, [this](const auto&, const RecorderState&) { refresh(); }, false));
    refresh();
}

// After a recording ends this still gives the last text, because refresh() hides the strip and
// returns before changing the label.
QString RecordingStatusBar::text() const
{
    return text_->text();
}

void RecordingStatusBar::refresh()
{
    const RecorderState state = recorderState(scope_); // the pointer below points into it
    const RecorderActive* active = activeRecording(state);
    const AppLocalizations* texts = findAppTexts(this);
    // The strip hides itself, so its owner need not follow the recorder.
    setVisible(active != nullptr);
    if (!active || !texts)
        return;
    const QString elapsed = formatPlaybackPosition(active->elapsed);
    // The paused text has no place for the time, so it is joined on here; the running text takes
    // the time as an argument.
    text_->setText(active->paused ? texts->lecturePaused() + QStringLiteral(" · ") + elapsed
                                  : texts->lectureRecordingElapsed(elapsed));
    // The rule below names this object by the id set in the constructor. QLabel is a QFrame too,
    // so a plain QFrame rule would also paint the labels.
    const AppTheme& theme = appThemeOrLight(this);
    // A new style sheet changes the palette, which comes back here: set it only when it differs.
    const QString sheet =
        QStringLiteral("QFrame#recordingStatusBar { background: %1; }").arg(theme.scheme.inverseSurface.name());
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
    styleLabel(text_, theme.text.labelLarge, theme.scheme.onInverseSurface);
    // Only the text colour is replaced in a copy of the palette; the icon font set in the
    // constructor stays as it is.
    QPalette colors = chevron_->palette();
    colors.setColor(QPalette::WindowText, theme.scheme.onInverseSurface);
    chevron_->setPalette(colors);
    dot_->setPaused(active->paused);
}

// Acts on release and only inside the strip, so a press can be cancelled by dragging out. Position
// and rect() are both in the widget's own coordinates.
void RecordingStatusBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        openLiveRecording(scope_);
    QFrame::mouseReleaseEvent(event);
}

void RecordingStatusBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        refresh();
    QFrame::changeEvent(event);
}

// The title comes as a function and is asked for at the click, so a notebook renamed meanwhile
// gives its new title.
NotebookRecordButton::NotebookRecordButton(ProviderContainer& scope, QString notebookId,
                                           std::function<QString()> notebookTitle, QWidget* parent)
    : QWidget(parent)
    , scope_(&scope)
    , notebookId_(std::move(notebookId))
    , notebookTitle_(std::move(notebookTitle))
{
    setObjectName(QStringLiteral("notebookRecordButton"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    mic_ = appBarButton(glyphText(icons::material::micNone), QString(), this);
    mic_->setObjectName(QStringLiteral("recordMic"));
    chip_ = new QToolButton(this);
    chip_->setObjectName(QStringLiteral("recordChip"));
    chip_->setAutoRaise(true);
    chip_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // A layout on the button itself places the dot inside the chip; the stretch after it holds it
    // at the left edge.
    auto* chipRow = new QHBoxLayout(chip_);
    chipRow->setContentsMargins(4, 0, 4, 0);
    dot_ = new PulsingDot(false, 10, systemAnimationClock(), chip_);
    chipRow->addWidget(dot_);
    chipRow->addStretch();
    row->addWidget(mic_);
    row->addWidget(chip_);
    connect(chip_, &QToolButton::clicked, this, [this] { openLiveRecording(scope_); });
    connect(mic_, &QToolButton::clicked, this, [this] {
        // Checked again at the click: if a recording already runs, it is opened instead of a
        // second one being started.
        if (activeRecording(recorderState(scope_))) {
            openLiveRecording(scope_);
            return;
        }
        const AppLocalizations* texts = findAppTexts(this);
        const QString day = texts ? DateTexts(*texts).formatMonthDay(QDateTime::currentDateTime()) : QString();
        RecordingStartRequest request;
        const QString title = notebookTitle_ ? notebookTitle_() : QString();
        // A title "Biology" and a day "May 4" give "Biology · May 4"; without texts there is no
        // day and the title stands alone.
        request.title = day.isEmpty() ? title : title + QStringLiteral(" · ") + day;
        request.notebookId = notebookId_;
        request.askDetails = false;
        request.openLive = false;
        runDetached(startRecordingFromScreen(this, scope_, request));
    });
    keepWhileAlive(this,
                   scope_->listen(
                       recorderServiceProvider, [this](const auto&, const RecorderState&) { refresh(); }, false));
    refresh();
}

void NotebookRecordButton::refresh()
{
    const RecorderState state = recorderState(scope_); // the pointer below points into it
    const RecorderActive* active = activeRecording(state);
    const AppLocalizations* texts = findAppTexts(this);
    // The two buttons have opposite conditions, so exactly one of them is meant to show at a time.
    mic_->setVisible(!active);
    chip_->setVisible(active != nullptr);
    if (texts) {
        mic_->setToolTip(texts->lectureRecordLecture());
        chip_->setToolTip(texts->lectureShowRecording());
    }
    if (!active)
        return;
    dot_->setPaused(active->paused);
    // The six spaces leave room for the dot, which lies over the left end of the chip's text.
    chip_->setText(QStringLiteral("      ") + formatPlaybackPosition(active->elapsed));
}

} // namespace brivane
