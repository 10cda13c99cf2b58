/*
 * Builds the compact player panel and redraws it from the playback controller. The controls act on
 * the controller, whose change signals all lead to refresh; that one method rewrites the strip,
 * slider, labels, play button and tooltips. Showing the panel or changing its style refreshes it
 * too. The panel keeps no playback state of its own, only the seed for its bars, and holds the
 * controller by reference, so the controller must outlive it.
 */
#include "app/lectures/player/lecture_player_panel.h"

#include "app/l10n/app_texts_scope.h"
#include "app/lectures/player/lecture_playback.h"
#include "app/lectures/player/player_controls.h"
#include "app/lectures/recorder_flows.h"
#include "app/ui/art/art_painter.h"
#include "app/ui/art/decorations.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/components/label_style.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/async/task_chain.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace brivane {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// The id is folded in one UTF-16 unit at a time, so the order of the characters matters as well as
// their values.
std::int64_t recordingBarsSeed(const QString& recordingId)
{
    // FNV-1a over the UTF-16 units: stable across runs, unlike the process-seeded qHash.
    std::uint64_t hash = 1469598103934665603ull;
    for (const QChar unit : recordingId) {
        hash ^= unit.unicode();
        // The arithmetic is unsigned on purpose: overflow wraps modulo 2^64, where a signed
        // product would be undefined.
        hash *= 1099511628211ull;
    }
    // Clearing the top bit keeps the seed non-negative as a signed number.
    return std::int64_t(hash & 0x7fffffffffffffffull);
}

// Both times are cut to whole milliseconds: 2.5 s of 10 s gives 2500 / 10000 = 0.25. A length
// under 1 ms counts as zero and returns early, which also keeps the division valid.
double playedFraction(microseconds shown, microseconds length)
{
    const auto total = std::chrono::duration_cast<milliseconds>(length).count();
    if (total <= 0)
        return 0;
    const auto at = std::clamp<std::int64_t>(std::chrono::duration_cast<milliseconds>(shown).count(), 0, total);
    return double(at) / double(total);
}

LecturePlayerPanel::LecturePlayerPanel(LecturePlaybackController& controller, const QString& recordingId,
                                       QWidget* trailing, QWidget* parent)
    : QWidget(parent)
    , controller_(controller)
    , seed_(recordingBarsSeed(recordingId))
{
    setObjectName(QStringLiteral("lecturePlayerPanel"));
    // Widgets and inner layouts are created without a parent; adding them to this column hands
    // them to the panel, which then deletes them.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    strip_ = new PainterView;
    strip_->setObjectName(QStringLiteral("playbackBarStrip"));
    strip_->setFixedHeight(40);
    strip_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(strip_);
    column->addSpacing(10);
    slider_ = new QSlider(Qt::Horizontal);
    slider_->setObjectName(QStringLiteral("panelSlider"));
    slider_->setFixedHeight(24);
    column->addWidget(slider_);
    auto* times = new QHBoxLayout;
    position_ = new QLabel;
    position_->setObjectName(QStringLiteral("panelPosition"));
    length_ = new QLabel;
    length_->setObjectName(QStringLiteral("panelLength"));
    times->addWidget(position_);
    times->addStretch();
    times->addWidget(length_);
    column->addLayout(times);
    column->addSpacing(10);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(0);
    speed_ = new PlaybackSpeedChip;
    back_ = new SkipTenButton(SkipTenButton::Direction::back);
    play_ = new QToolButton;
    play_->setObjectName(QStringLiteral("panelPlay"));
    play_->setFixedSize(54, 54);
    QFont icons(fonts::lucide);
    icons.setPixelSize(30);
    play_->setFont(icons);
    play_->setCursor(Qt::PointingHandCursor);
    forward_ = new SkipTenButton(SkipTenButton::Direction::forward);
    controls->addStretch();
    // A stretch before the first control and after each one spaces the row evenly: five controls
    // get six stretches, and without a trailing one four get five. The list type is spelled out
    // because the pointers have different types.
    for (QWidget* control : std::initializer_list<QWidget*>{speed_, back_, play_, forward_, trailing}) {
        if (!control)
            continue;
        controls->addWidget(control);
        controls->addStretch();
    }
    column->addLayout(controls);

    connectPlaybackControls(this, controller_, speed_, back_, play_, forward_, slider_);
    // One slot serves all four signals, so a change in any part of the state redraws the whole
    // panel.
    for (auto signal : {&LecturePlaybackController::positionChanged, &LecturePlaybackController::playingChanged,
                        &LecturePlaybackController::speedChanged, &LecturePlaybackController::dragChanged})
        connect(&controller_, signal, this, &LecturePlayerPanel::refresh);
    // Gives the widgets valid contents before the first signal; showEvent repeats it with the
    // window's theme.
    refresh();
}

void LecturePlayerPanel::refresh()
{
    const AppTheme& theme = appThemeOrLight(this);
    const microseconds shown = controller_.shownPosition();
    const microseconds length = controller_.total();
    // The played bars take the panel's label colour, the rest the slider's, faded.
    QColor remaining = theme.scheme.primary;
    remaining.setAlphaF(0.45);
    // The painter is replaced on every refresh, but the seed stays the same, so only the played
    // part and the colours change.
    strip_->setPainter(
        std::make_shared<WaveformBarsPainter>(seed_, playedFraction(shown, length), theme.scheme.onSurface, remaining));

    showPlaybackPosition(controller_, slider_, position_, length_);
    const TextStyle caption = captionTextStyle(this).withSize(12.5);
    styleLabel(position_, caption);
    styleLabel(length_, caption);

    play_->setText(glyphText(controller_.playing() ? icons::pause : icons::play));
    const QString sheet =
        QStringLiteral("QToolButton { background: %1; color: %2; border: none; border-radius: 27px; }")
            .arg(theme.scheme.primary.name(), theme.scheme.onPrimary.name());
    // Refresh runs on every position change, so the sheet is set only when its colours differ,
    // sparing a restyle each time.
    if (play_->styleSheet() != sheet)
        play_->setStyleSheet(sheet);

    const AppLocalizations* texts = findAppTexts(this);
    showPlaybackSpeed(controller_, speed_, texts);
    // Before the texts can be found the tooltips are left as they are.
    if (texts) {
        speed_->setToolTip(texts->lectureSpeed());
        setPlaybackTips(*texts, controller_.playing(), back_, play_, forward_);
    }
    // The chip paints with theme colours looked up in its paintEvent, so it is asked to repaint
    // even when its text is unchanged.
    speed_->update();
}

void LecturePlayerPanel::showEvent(QShowEvent* event)
{
    // The theme and texts are known once the panel is inside the window.
    refresh();
    QWidget::showEvent(event);
}

void LecturePlayerPanel::changeEvent(QEvent* event)
{
    if (restylesPlayer(event))
        refresh();
    QWidget::changeEvent(event);
}

} // namespace brivane
