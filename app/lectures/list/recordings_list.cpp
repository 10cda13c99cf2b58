/*
 * Builds the lectures list as Qt widgets and holds the text rules its rows use: matching titles to
 * subjects, shortening names and choosing a detail line that fits. RecordingsList::setContent
 * discards the old body and makes a banner, rows or the empty view from one content value, handing
 * each row closures that call back with the recording's id. A row turns mouse and menu input into
 * those closures and defers taps to the event loop. The banner reads the recorder provider and
 * refreshes whenever that changes. Colours and texts are applied again on show and change events.
 */
#include "app/lectures/list/recordings_list.h"

#include "app/base/navigator.h"
#include "app/base/text_helpers.h"
#include "app/l10n/app_texts_scope.h"
#include "app/lectures/recorder_flows.h"
#include "app/library/subject_icons.h"
#include "app/ui/art/animated_marks.h"
#include "app/ui/components/app_bar_button.h"
#include "app/ui/components/controls.h"
#include "app/ui/components/fit_text.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/components/icon_tiles.h"
#include "app/ui/components/label_style.h"
#include "app/ui/components/screen_header.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/providers/provider_subscription.h"
#include "platform/widgets/see_through_scroll.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace brivane {

using std::chrono::microseconds;

// Both vectors keep the order of the subjects given, so an index from matchFolded can be used
// directly on that same vector. The lengths are taken from the names as stored, because folding
// need not keep a name's length.
FoldedSubjectNames::FoldedSubjectNames(const std::vector<SubjectLabel>& subjects)
{
    folded_.reserve(subjects.size());
    lengths_.reserve(subjects.size());
    for (const SubjectLabel& subject : subjects) {
        folded_.push_back(foldDiacritics(subject.name));
        lengths_.push_back(subject.name.size());
    }
}

// One pass that remembers the best index so far. With "Math" and "Mathematics" as subjects, the
// text "mathematics 3" first matches index 0 with length 4, then index 1 replaces it with length
// 11.
int FoldedSubjectNames::matchFolded(const QString& foldedText) const
{
    int best = -1;
    for (size_t i = 0; i < folded_.size(); ++i) {
        // Comparing with <= keeps the earlier of two equally long names. The empty check is needed
        // because QString::contains finds an empty string in every text. Both tests also spare the
        // text search for names that could not win.
        if (folded_[i].isEmpty() || (best >= 0 && lengths_[i] <= lengths_[size_t(best)]))
            continue;
        if (foldedText.contains(folded_[i]))
            best = int(i);
    }
    return best;
}

// Folds all the names again on each call, so for many titles against the same subjects keep one
// FoldedSubjectNames and call matchFolded instead.
std::optional<SubjectLabel> matchNamedItemInText(const QString& text, const std::vector<SubjectLabel>& subjects)
{
    const int index = FoldedSubjectNames(subjects).matchFolded(foldDiacritics(text));
    return index < 0 ? std::nullopt : std::optional<SubjectLabel>(subjects[size_t(index)]);
}

QString formatMinutesText(const AppLocalizations& texts, microseconds duration)
{
    // The cast truncates: 119 seconds give 1 minute, and 59 seconds give 0 and so fall through to
    // the playback position.
    const qint64 minutes = std::chrono::duration_cast<std::chrono::minutes>(duration).count();
    if (minutes >= 1)
        return texts.lectureDurationMinutes(int(minutes));
    return formatPlaybackPosition(duration);
}

QString subjectChipLabel(const QString& name)
{
    // Static, so the pattern is compiled once and not for each chip.
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QStringList words = name.trimmed().split(space, Qt::SkipEmptyParts);
    // Words are counted in the trimmed name, but the length is that of the name as given, outer
    // spaces included. "Organic Chemistry" has 17 characters and becomes "Organic"; "Linear
    // Algebra" has 14 and stays whole, as does a single long word.
    if (words.size() >= 2 && name.size() >= 15)
        return words.first();
    return name;
}

// The order matters, since FittingCandidatesLine takes the first entry that fits. The list has two
// or three entries, so a row's detail line has at least one text to fall back on.
QStringList recordingDetailCandidates(const AppLocalizations& texts, const Recording& recording, const QDate& today)
{
    const DateTexts dates(texts.localeName());
    const QString dot = QStringLiteral(" · ");
    const QString minutes = formatMinutesText(texts, recording.duration);
    const QString time = dates.formatTimeOfDay(recording.createdAt);
    const QString shortDate = dates.formatMonthDay(recording.createdAt);
    QStringList candidates{dates.formatMediumDate(recording.createdAt) + dot + time + dot + minutes};
    // For a recording of December 2024 seen in January 2025 this middle entry is left out, and the
    // line goes from the long date straight to the short date with the minutes.
    if (recording.createdAt.date().year() == today.year())
        candidates.append(shortDate + dot + time + dot + minutes);
    candidates.append(shortDate + dot + minutes);
    return candidates;
}

namespace {

constexpr char32_t kCheckGlyph = icons::check;
constexpr char32_t kMenuGlyph = icons::ellipsisVertical;
constexpr char32_t kMicGlyph = icons::mic;
constexpr char32_t kPauseGlyph = icons::pause;
constexpr char32_t kStopGlyph = icons::square;

// The card colour moved a tenth of the way to the accent; selected rows and the live banner share
// it.
QColor selectedSurface(const AppPalette& palette)
{
    return lerpColor(palette.cardSurface, palette.accent, 0.10);
}

// The row's leading square: the subject's icon tile, or a check on the accent when ticked.
class LeadingTile : public QWidget {
public:
    // The two looks are made in different ways: unticked, a child icon tile fills the square;
    // ticked, there is no child and paintEvent draws the check. The state is fixed at
    // construction, so a change of tick needs a new tile.
    LeadingTile(char32_t icon, QColor colour, bool ticked, QWidget* parent)
        : QWidget(parent)
        , ticked_(ticked)
    {
        setFixedSize(54, 54);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        if (!ticked)
            layout->addWidget(new ColorIconTile(icon, colour, 54));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!ticked_)
            return;
        const AppPalette& palette = appPaletteOf(&appThemeOrLight(this));
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath square;
        square.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(square, palette.accent);
        QFont icons(fonts::lucide);
        icons.setPixelSize(26);
        painter.setFont(icons);
        painter.setPen(palette.onPrimary);
        painter.drawText(rect(), Qt::AlignCenter, glyphText(kCheckGlyph));
    }

private:
    bool ticked_;
};

} // namespace

FittingCandidatesLine::FittingCandidatesLine(QWidget* parent)
    : QWidget(parent)
{
    // Ignored makes the layout disregard the text's width, so a long candidate cannot push the row
    // wider. The line takes the width it is given and picks its text to suit.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void FittingCandidatesLine::setCandidates(QStringList candidates, double size)
{
    candidates_ = std::move(candidates);
    size_ = size;
    // The height hint depends on the font size, so the layout has to ask for it again; update
    // alone would only repaint at the old height.
    updateGeometry();
    update();
}

// Gives the last index when no candidate fits, which paintEvent then scales down, and -1 when
// there are no candidates at all.
int FittingCandidatesLine::candidateFor(int width) const
{
    const TextStyle style = captionTextStyle(this).withSize(size_);
    for (int i = 0; i < candidates_.size(); ++i)
        if (measureTextWidth(this, candidates_[i], style) <= width)
            return i;
    return int(candidates_.size()) - 1;
}

QSize FittingCandidatesLine::sizeHint() const
{
    const TextStyle style = captionTextStyle(this).withSize(size_);
    return {0, QFontMetrics(style.font()).height() + 2};
}

void FittingCandidatesLine::paintEvent(QPaintEvent*)
{
    const int index = candidateFor(width());
    if (index < 0)
        return;
    TextStyle style = captionTextStyle(this).withSize(size_);
    const double natural = measureTextWidth(this, candidates_[index], style);
    if (natural > width() && natural > 0)
        style = style.withSize(size_ * width() / natural);
    QPainter painter(this);
    painter.setFont(style.font());
    painter.setPen(style.color);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, candidates_[index]);
}

// The optional tick carries three states: absent means the list is not selecting, false means
// selecting but not ticked, true means ticked. It decides here which controls exist, so a row
// cannot switch modes later and has to be built again.
RecordingListRow::RecordingListRow(const Recording& recording, std::optional<SubjectLabel> subject, bool highlighted,
                                   std::optional<bool> ticked, Actions actions, QWidget* parent)
    : QFrame(parent)
    , recording_(recording)
    , subject_(std::move(subject))
    , highlighted_(highlighted)
    , ticked_(ticked)
    , actions_(std::move(actions))
{
    setObjectName(QStringLiteral("recordingRow"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 20, 4, 20);
    row->setSpacing(0);
    // Without a subject the title stands in for the name when the icon is looked up, while the
    // colour falls back to the fixed one for no subject.
    const QString iconName = subject_ ? subject_->name : recording_.title;
    const QColor colour = QColor::fromRgba(subject_ ? subject_->colour : kNoSubjectColour);
    leading_ = new LeadingTile(subjectIconForName(iconName), colour, isTicked(), this);
    row->addWidget(leading_, 0, Qt::AlignVCenter);
    row->addSpacing(18);
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    title_ = new FitLineText(recording_.title, {}, 0.85);
    title_->setObjectName(QStringLiteral("recordingRowTitle"));
    details_ = new FittingCandidatesLine;
    details_->setObjectName(QStringLiteral("recordingRowDetails"));
    column->addWidget(title_);
    column->addWidget(details_);
    row->addLayout(column, 1);
    // While selecting there is neither a play nor a menu button. play_ and menu_ then stay null,
    // and code that uses them has to check first.
    if (ticked_) {
        row->addSpacing(12);
    } else {
        play_ = new QToolButton;
        play_->setObjectName(QStringLiteral("recordingRowPlay"));
        play_->setFixedSize(40, 40);
        play_->setText(glyphText(icons::material::playArrow));
        QFont icons(fonts::materialIcons);
        icons.setPixelSize(24);
        play_->setFont(icons);
        play_->setCursor(Qt::PointingHandCursor);
        connect(play_, &QToolButton::clicked, this, [this] {
            if (actions_.onPlay)
                actions_.onPlay();
        });
        row->addSpacing(8);
        row->addWidget(play_, 0, Qt::AlignVCenter);
        menu_ = new HeaderIconButton;
        menu_->setObjectName(QStringLiteral("recordingRowMenu"));
        menu_->setGlyph(kMenuGlyph);
        connect(menu_, &QAbstractButton::clicked, this, [this] {
            QMenu* menu = makeMenu();
            // Each click makes a new menu whose parent is the row; without this attribute the
            // closed menus would pile up until the row itself is deleted.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(menu_->mapToGlobal(QPoint(0, menu_->height())));
        });
        row->addWidget(menu_, 0, Qt::AlignVCenter);
    }
    // Started by a left press and stopped by any release, so it fires only when the button is held
    // for the full 500 ms.
    longPress_ = new QTimer(this);
    longPress_->setSingleShot(true);
    longPress_->setInterval(500);
    connect(longPress_, &QTimer::timeout, this, [this] {
        // Set before the action runs, so that the release ending this press is not taken as a tap
        // too. Otherwise a long press would select the row and the tap could undo it at once.
        longPressed_ = true;
        if (actions_.onSelect)
            actions_.onSelect();
    });
    restyle();
}

// The caller decides how the menu is shown and when it is deleted; failing that, it goes with the
// row. If no texts are found, it comes back without entries.
QMenu* RecordingListRow::makeMenu()
{
    auto* menu = new QMenu(this);
    if (const AppLocalizations* texts = findAppTexts(this)) {
        menu->addAction(texts->lectureOpen(), this, [this] {
            if (actions_.onOpen)
                actions_.onOpen();
        });
        menu->addAction(texts->select(), this, [this] {
            if (actions_.onSelect)
                actions_.onSelect();
        });
    }
    return menu;
}

// Runs from the constructor and again on show, language and palette changes, so it must be
// repeatable. Without texts the details and tooltips stay as they are, while the title style and
// colours are still applied.
void RecordingListRow::restyle()
{
    const AppTheme& theme = appThemeOrLight(this);
    const AppPalette& palette = appPaletteOf(&theme);
    title_->setTextStyle(serifTitleStyle(this, 16.0));
    if (const AppLocalizations* texts = findAppTexts(this)) {
        // The candidates depend on today's date, so they are worked out again here and not kept
        // from construction.
        details_->setCandidates(recordingDetailCandidates(*texts, recording_, QDate::currentDate()), 12.5);
        if (play_)
            play_->setToolTip(texts->lecturePlay());
        if (menu_)
            menu_->setToolTip(texts->moreActions());
    }
    if (play_) {
        const QString sheet =
            QStringLiteral("QToolButton { background: %1; color: %2; border: none; border-radius: 10px; }")
                .arg(palette.primarySoft.name(QColor::HexArgb), palette.primary.name(QColor::HexArgb));
        // Setting a style sheet makes Qt polish the widget again, so an unchanged one is skipped.
        if (play_->styleSheet() != sheet)
            play_->setStyleSheet(sheet);
    }
    update();
}

void RecordingListRow::paintEvent(QPaintEvent*)
{
    const AppPalette& palette = appPaletteOf(&appThemeOrLight(this));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The highlight marks the recording picked outside selection mode. While selecting, only ticks
    // colour a row, so a highlighted but unticked row looks like the others.
    const bool selectedLook = isTicked() || (highlighted_ && !ticked_.has_value());
    QPainterPath shape;
    // The half pixel inset centres the 1 pixel outline on whole pixels and keeps it inside the
    // widget; on the bare rectangle half of it would be cut off.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(shape, selectedLook ? selectedSurface(palette) : palette.cardSurface);
    painter.setPen(QPen(isTicked() ? palette.accent : palette.line, 1));
    painter.drawPath(shape);
}

void RecordingListRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Cleared at the start of each left press, since the flag of an earlier long press is
        // still set.
        longPressed_ = false;
        longPress_->start();
    }
    QFrame::mousePressEvent(event);
}

void RecordingListRow::mouseReleaseEvent(QMouseEvent* event)
{
    // Stopped for any button and before the tap test, so the timer cannot fire after the mouse has
    // been released.
    longPress_->stop();
    // Releasing outside the row cancels the tap, as it does for a button. A release that is no tap
    // goes on to QFrame.
    if (event->button() == Qt::LeftButton && !longPressed_ && rect().contains(event->position().toPoint()) &&
        actions_.onTap) {
        // The action builds the list again, which lets this row go: run it from the event loop,
        // and not at all once the row has gone with its screen.
        QTimer::singleShot(0, this, [tap = actions_.onTap] { tap(); });
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void RecordingListRow::showEvent(QShowEvent* event)
{
    // Built before the list is in the window: the theme and texts are known from here.
    QFrame::showEvent(event);
    restyle();
}

void RecordingListRow::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        restyle();
}

// The child widgets are made once and kept; refresh later fills in the texts, colours and glyphs,
// which are still missing here.
LiveRecordingBanner::LiveRecordingBanner(ProviderContainer& scope, QWidget* parent)
    : QFrame(parent)
    , scope_(scope)
{
    setObjectName(QStringLiteral("liveRecordingBanner"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(0);
    dot_ = new PulsingDot(false, 12);
    row->addWidget(dot_, 0, Qt::AlignVCenter);
    row->addSpacing(16);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    title_ = new QLabel;
    title_->setWordWrap(true);
    details_ = new QLabel;
    details_->setObjectName(QStringLiteral("liveBannerDetails"));
    column->addWidget(title_);
    column->addWidget(details_);
    row->addLayout(column, 1);
    pause_ = glyphButton(kPauseGlyph, 20);
    pause_->setObjectName(QStringLiteral("liveBannerPause"));
    stop_ = glyphButton(kStopGlyph, 20);
    stop_->setObjectName(QStringLiteral("liveBannerStop"));
    stop_->setAutoRaise(false);
    stop_->setFixedSize(44, 44);
    row->addWidget(pause_, 0, Qt::AlignVCenter);
    row->addSpacing(8);
    row->addWidget(stop_, 0, Qt::AlignVCenter);
    ProviderContainer* container = &scope_;
    // Reads the recorder's state at the moment of the click, not what the banner last showed, so
    // the choice between pause and resume fits the recording as it is. With nothing active the
    // click does nothing.
    connect(pause_, &QToolButton::clicked, this, [container] {
        const RecorderState state = container->read(recorderServiceProvider);
        const RecorderActive* active = activeRecording(state);
        if (!active)
            return;
        auto recorder = container->readNotifier(recorderServiceProvider);
        runDetached(active->paused ? recorder->resume() : recorder->pause());
    });
    connect(stop_, &QToolButton::clicked, this, [this, container] {
        QPointer<LiveRecordingBanner> self(this);
        // The values are passed as parameters because a coroutine copies those into its frame,
        // whereas captures live in the lambda object, which is gone after the first suspension.
        runDetached([](QPointer<LiveRecordingBanner> self, ProviderContainer* container) -> QCoro::Task<> {
            auto recorder = container->readNotifier(recorderServiceProvider);
            auto stop = recorder->stop();
            const std::optional<QString> id = co_await stop;
            // Opens the recording only if stopping gave an id and the banner still exists; the
            // QPointer turns null when the banner is deleted during the wait.
            if (id && self)
                openRecording(container, *id);
        }(self, container));
    });
    keepWhileAlive(this,
                   scope_.listen(
                       recorderServiceProvider, [this](const auto&, const RecorderState&) { refresh(); }, false));
    refresh();
}

// Returns early when nothing is being recorded or no texts are found, leaving the last content in
// place. Taking the banner away is left to RecordingsList::setContent.
void LiveRecordingBanner::refresh()
{
    const RecorderState state = scope_.read(recorderServiceProvider);
    const RecorderActive* active = activeRecording(state);
    const AppLocalizations* texts = findAppTexts(this);
    if (!active || !texts)
        return;
    const AppTheme& theme = appThemeOrLight(this);
    title_->setText(active->title);
    styleLabel(title_, serifTitleStyle(this, 16.0));
    // Limits the wrapped title to two lines, rounded up so the second is not clipped: a spacing of
    // 21.3 gives 42.6 and so 43 pixels.
    title_->setMaximumHeight(int(std::ceil(serifTitleStyle(this, 16.0).lineSpacing() * 2)));
    details_->setText((active->paused ? texts->lecturePaused() : texts->lectureRecording()) + QStringLiteral(" · ") +
                      formatPlaybackPosition(active->elapsed));
    styleLabel(details_, captionTextStyle(this));
    dot_->setPaused(active->paused);
    pause_->setText(glyphText(active->paused ? kMicGlyph : kPauseGlyph));
    pause_->setToolTip(active->paused ? texts->lectureResume() : texts->lecturePause());
    stop_->setToolTip(texts->lectureStopAndSave());
    const QString sheet = QStringLiteral("QToolButton#liveBannerStop { background: %1; color: %2; border: none; "
                                         "border-radius: 22px; }")
                              .arg(appPaletteOf(&theme).primary.name(QColor::HexArgb),
                                   appPaletteOf(&theme).onPrimary.name(QColor::HexArgb));
    if (stop_->styleSheet() != sheet)
        stop_->setStyleSheet(sheet);
    update();
}

void LiveRecordingBanner::paintEvent(QPaintEvent*)
{
    const AppPalette& palette = appPaletteOf(&appThemeOrLight(this));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
    painter.fillPath(shape, selectedSurface(palette));
    painter.setPen(QPen(palette.primarySoft, 1));
    painter.drawPath(shape);
}

void LiveRecordingBanner::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        openLiveRecording(&scope_);
    QFrame::mouseReleaseEvent(event);
}

void LiveRecordingBanner::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    refresh();
}

// ParentChange counts as well: the banner is created without a parent, and refresh can do nothing
// until the texts are found from where it sits.
void LiveRecordingBanner::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::ParentChange)
        refresh();
}

RecordingsList::RecordingsList(ProviderContainer& scope, Toggle toggle, Open open, QWidget* parent)
    : QScrollArea(parent)
    , scope_(scope)
    , toggle_(std::move(toggle))
    , open_(std::move(open))
{
    setObjectName(QStringLiteral("recordingsList"));
    setFrameShape(QFrame::NoFrame);
    // The body grows to fill the viewport, which gives the empty view and the final stretch room
    // to take up.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// Replaces everything shown; no row is reused. The pointers are cleared before the old body is
// scheduled for deletion, so rows() and banner() do not hand out widgets that are about to go.
void RecordingsList::setContent(RecordingsListContent content)
{
    rows_.clear();
    banner_ = nullptr;
    empty_ = nullptr;
    // The old rows go on a later turn: this may run from one of their own actions.
    if (QWidget* old = takeWidget())
        old->deleteLater();
    body_ = new QWidget;
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(content.padding);
    column->setSpacing(0);
    // A running recording counts as content: with no rows but an active recording the list shows
    // the banner and not the empty view.
    if (!content.active && content.rows.empty()) {
        const AppLocalizations* texts = findAppTexts(this);
        auto* empty = new EmptyStateView(kMicGlyph, texts ? texts->lectureNoRecordings() : QString(),
                                         texts ? texts->lectureRecordIntro() : QString());
        empty->setObjectName(QStringLiteral("recordingsEmpty"));
        empty_ = empty;
        column->addWidget(empty, 1);
    } else {
        if (content.active) {
            banner_ = new LiveRecordingBanner(scope_);
            column->addWidget(banner_);
            column->addSpacing(14);
        }
        for (const Recording& recording : content.rows) {
            const QString id = recording.id;
            std::optional<SubjectLabel> subject;
            if (auto found = content.subjectOf.constFind(id); found != content.subjectOf.constEnd())
                subject = *found;
            // What counts is whether a selection is present, not whether it holds anything: an
            // empty set still puts every row in selection mode, all unticked.
            const bool selecting = content.selection.has_value();
            std::optional<bool> ticked;
            if (selecting)
                ticked = content.selection->contains(id);
            // The closures hold copies of the callbacks and the id, not the row or the list, so
            // they stay valid while a rebuild replaces the row that called them. The scope pointer
            // is borrowed, so the container has to outlive them.
            RecordingListRow::Actions actions;
            Toggle toggle = toggle_;
            Open open = open_;
            ProviderContainer* scope = &scope_;
            // The mode is fixed when the row is built: the same tap toggles the recording while
            // selecting and otherwise opens it without playing.
            actions.onTap = [toggle, open, id, selecting] {
                if (selecting)
                    toggle(id);
                else
                    open(id, false);
            };
            actions.onPlay = [open, id] { open(id, true); };
            actions.onSelect = [toggle, id] { toggle(id); };
            actions.onOpen = [scope, id] { openRecording(scope, id); };
            auto* row =
                new RecordingListRow(recording, subject, content.highlightedId == id, ticked, std::move(actions));
            column->addWidget(row);
            column->addSpacing(10);
            // Borrowed pointers; the body owns the rows through its layout.
            rows_.push_back(row);
        }
        // Takes the spare height, so a few rows stay at the top instead of spreading out.
        column->addStretch(1);
    }
    setSeeThroughScrollContent(this, body_);
}

} // namespace brivane
