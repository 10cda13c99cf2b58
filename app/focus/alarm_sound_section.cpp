/*
 * Shows the sound choice as three radio buttons and turns clicks into detached coroutines that
 * change the choice, try it or pick a file. Those coroutines do not set the buttons themselves:
 * refresh redraws everything from the choice provider, the player's ringing state and busy_, and
 * runs when one of them changes. The section may be destroyed while a coroutine waits, so each
 * copies what it needs into locals first and touches the widget afterwards only through a checked
 * QPointer.
 */
#include "app/focus/alarm_sound_section.h"

#include "app/base/app_state.h"
#include "app/focus/alarm_player.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_scope.h"
#include "app/ui/components/label_style.h"
#include "app/ui/theme/app_theme.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/providers/provider_subscription.h"
#include "platform/widgets/themed_button.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace brivane {

namespace {

// The position here is also the button's id in the group and its index in options_. The object
// names in the constructor and the texts in refresh follow the same order and must change with it.
constexpr AlarmSoundKind kOptionKinds[3] = {AlarmSoundKind::system, AlarmSoundKind::custom, AlarmSoundKind::none};
constexpr std::chrono::seconds kTryLength{6};

int optionIndex(AlarmSoundKind kind)
{
    for (int i = 0; i < 3; ++i) {
        if (kOptionKinds[i] == kind)
            return i;
    }
    return 0;
}

} // namespace

AlarmSoundSection::AlarmSoundSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , container_(container)
    , player_(container.read(alarmPlayerProvider))
{
    setObjectName(QStringLiteral("alarmSoundSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    title_ = new QLabel(this);
    hint_ = new QLabel(this);
    hint_->setWordWrap(true);
    layout->addWidget(title_);
    layout->addWidget(hint_);

    auto* group = new QButtonGroup(this);
    const char* names[3] = {"alarmSoundSystem", "alarmSoundCustom", "alarmSoundNone"};
    for (int i = 0; i < 3; ++i) {
        options_[i] = new QRadioButton(this);
        options_[i]->setObjectName(QString::fromLatin1(names[i]));
        group->addButton(options_[i], i);
        layout->addWidget(options_[i]);
        if (kOptionKinds[i] == AlarmSoundKind::custom) {
            customLine_ = new QLabel(this);
            customLine_->setObjectName(QStringLiteral("alarmSoundCustomLine"));
            customLine_->setWordWrap(true);
            customLine_->setContentsMargins(28, 0, 0, 0);
            layout->addWidget(customLine_);
        }
    }
    // The shown choice follows the stored one; a click only asks for a change.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) {
        // Qt has already checked the clicked button, so this moves the mark back to the current
        // choice. If the file picker is then cancelled, the marks are still right.
        refresh();
        runDetached(selectAlarmSoundKind(kOptionKinds[id]), [](std::exception_ptr) {});
    });

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    try_ = new ThemedButton(QString(), ThemedButton::Kind::outlined, this);
    try_->setObjectName(QStringLiteral("alarmSoundTry"));
    file_ = new ThemedButton(QString(), ThemedButton::Kind::text, this);
    file_->setObjectName(QStringLiteral("alarmSoundChooseFile"));
    file_->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    buttons->addWidget(try_);
    buttons->addWidget(file_);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(try_, &QPushButton::clicked, this, [this] { runDetached(previewAlarmSound(), [](std::exception_ptr) {}); });
    connect(file_, &QPushButton::clicked, this,
            [this] { runDetached(pickAlarmSoundFile(), [](std::exception_ptr) {}); });

    keepWhileAlive(this, container_.listen(alarmSoundChoiceProvider, [this](const auto&, const auto&) { refresh(); }));
    // The player can outlive the section; with this as context, Qt drops the connection when the
    // section is destroyed.
    connect(player_.get(), &AlarmPlayer::ringingChanged, this, [this](bool) { refresh(); });
    // Runs from the event loop, after the constructor has returned; until a refresh finds the
    // app's texts, the labels stay empty.
    QTimer::singleShot(0, this, [this] { refresh(); });
}

AlarmSoundSection::~AlarmSoundSection()
{
    // Whatever rings stops with the sheet: a try or a phase-end alarm.
    runDetached(player_->stopAlarmPlayback(), [](std::exception_ptr) {});
}

QRadioButton* AlarmSoundSection::option(AlarmSoundKind kind) const
{
    return options_[optionIndex(kind)];
}

void AlarmSoundSection::refresh()
{
    // Without texts nothing is updated, not even the marks or the enabled state.
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    const AlarmSound sound = container_.read(alarmSoundChoiceProvider);
    const AppTheme& theme = appThemeOrLight(this);
    const AppPalette& palette = appPaletteOf(this);
    title_->setText(texts->focusEndSound());
    styleLabel(title_, theme.text.titleMedium, palette.title);
    hint_->setText(texts->focusAlarmSoundHint());
    styleLabel(hint_, theme.text.bodySmall, palette.caption);
    options_[0]->setText(texts->focusAppSound());
    options_[1]->setText(texts->focusCustomSound());
    options_[2]->setText(texts->focusNoSound());
    // The group is exclusive, so unchecking its checked button has no effect; the mark moves when
    // the chosen kind's button is checked. setChecked does not emit idClicked, so a refresh starts
    // no new selection.
    for (int i = 0; i < 3; ++i)
        options_[i]->setChecked(kOptionKinds[i] == sound.kind);

    const QString line =
        sound.kind == AlarmSoundKind::custom ? sound.name.value_or(QString()) : texts->focusAlarmChooseAudioFile();
    // At most two lines, the rest cut with an ellipsis.
    const QFontMetrics metrics(customLine_->font());
    // 28 is the left margin set in the constructor, and 80 is the floor for a label still narrow
    // or not laid out. A label 328 wide gives 300: a line longer than 600 is cut to 600 less one
    // average character, which leaves some room for the line break.
    const int width = std::max(80, customLine_->width() - 28);
    customLine_->setText(metrics.horizontalAdvance(line) > 2 * width
                             ? metrics.elidedText(line, Qt::ElideRight, 2 * width - metrics.averageCharWidth())
                             : line);
    customLine_->setToolTip(line);
    styleLabel(customLine_, theme.text.bodySmall, palette.caption);

    try_->setVisible(AlarmPlayer::isAlarmSoundPlayable(sound));
    // One button serves both actions, and previewAlarmSound decides by the same ringing state. An
    // alarm started elsewhere on this player therefore also shows Stop here.
    if (player_->ringing()) {
        try_->setText(texts->focusStop());
        try_->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    } else {
        try_->setText(texts->focusTrySound());
        try_->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    }
    file_->setText(texts->focusAlarmChooseAudioFile());
    file_->setVisible(sound.kind == AlarmSoundKind::custom);
    try_->setEnabled(!busy_);
    file_->setEnabled(!busy_);
}

void AlarmSoundSection::setBusy(bool busy)
{
    busy_ = busy;
    refresh();
}

QCoro::Task<> AlarmSoundSection::selectAlarmSoundKind(AlarmSoundKind kind)
{
    if (busy_)
        co_return;
    // The kind is not stored here: it changes only when addCustomAlarmSound succeeds, so a
    // cancelled pick keeps the old sound.
    if (kind == AlarmSoundKind::custom) {
        auto picking = pickAlarmSoundFile();
        co_await std::move(picking);
        co_return;
    }
    const std::shared_ptr<AlarmPlayer> player = player_;
    const std::shared_ptr<AlarmSoundChoiceNotifier> choice = container_.readNotifier(alarmSoundChoiceProvider);
    // Stopped first, because choosing another sound deletes the old custom copy, which may be the
    // one playing.
    auto stopping = player->stopAlarmPlayback();
    co_await std::move(stopping);
    auto choosing = choice->chooseStandardAlarmSound(kind);
    co_await std::move(choosing);
}

QCoro::Task<> AlarmSoundSection::previewAlarmSound()
{
    const std::shared_ptr<AlarmPlayer> player = player_;
    if (player->ringing()) {
        auto stopping = player->stopAlarmPlayback();
        co_await std::move(stopping);
        co_return;
    }
    // Becomes null when the section is destroyed. The message text is also fetched now, as the
    // widget may be gone after the wait.
    QPointer<AlarmSoundSection> self(this);
    ProviderContainer* scope = &container_;
    const AppLocalizations* texts = findAppTexts(this);
    const QString unusable = texts ? texts->focusAlarmSoundUnsupportedFile() : QString();
    const AlarmSound sound = container_.read(alarmSoundChoiceProvider);
    bool failed = false;
    try {
        // Completes when playback has started, not when it ends; the player's own timer stops it
        // after the 6 seconds.
        auto playing = player->playFocusAlarm(sound, kTryLength);
        co_await std::move(playing);
    } catch (...) {
        failed = true;
    }
    if (failed && self && !unusable.isEmpty())
        showAppMessage(scope, self, unusable, 4000);
}

QCoro::Task<> AlarmSoundSection::pickAlarmSoundFile()
{
    if (busy_)
        co_return;
    QPointer<AlarmSoundSection> self(this);
    ProviderContainer* scope = &container_;
    const std::shared_ptr<AlarmPlayer> player = player_;
    const std::shared_ptr<AlarmSoundChoiceNotifier> choice = container_.readNotifier(alarmSoundChoiceProvider);
    const AppLocalizations* texts = findAppTexts(this);
    const QString tooBig = texts ? texts->focusSoundTooBig() : QString();
    const QString unusable = texts ? texts->focusAlarmSoundUnsupportedFile() : QString();
    const AlarmSoundFilePicker picker = container_.read(alarmSoundFilePickerProvider);

    // Everything needed from the section was copied above, since it can be closed while the picker
    // is open.
    auto picking = picker(window());
    const std::optional<PickedAlarmSoundFile> picked = co_await std::move(picking);
    // A cancelled pick or a closed section changes nothing, and busy_ has not been set yet.
    if (!picked || !self)
        co_return;
    setBusy(true);
    std::exception_ptr other;
    std::optional<AlarmSoundFailure> failure;
    // The sound is stopped before the add, which may delete the copy being played. Once begun, the
    // add goes on even if the section is destroyed, as player and choice are held here.
    try {
        auto stopping = player->stopAlarmPlayback();
        co_await std::move(stopping);
        auto adding = choice->addCustomAlarmSound(picked->path, picked->name);
        co_await std::move(adding);
    } catch (const AlarmSoundException& error) {
        failure = error.failure();
    } catch (...) {
        // Kept instead of thrown at once, so that the section leaves its busy state first.
        other = std::current_exception();
    }
    if (self) {
        // Only a file that is too large, unreadable or refused by the registry gets a message; a
        // failed copy has another exception type and is passed on below.
        if (failure)
            showAppMessage(scope, self, *failure == AlarmSoundFailure::tooLarge ? tooBig : unusable, 4000);
        self->setBusy(false);
    }
    // Reaches whoever awaits this task; the click handlers above ignore it.
    if (other)
        std::rethrow_exception(other);
}

} // namespace brivane
