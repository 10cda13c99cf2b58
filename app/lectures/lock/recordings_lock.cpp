/*
 * Keeps the recordings behind the device's own authentication. RecordingsLockNotifier holds two
 * flags, whether the lock is on and whether it is open for now; unlocking opens it, and a long
 * enough absence from the app closes it again. The gate and the settings switch listen to that
 * state and redraw from it, and their requests go through coroutines that authenticate first and
 * change the state only on success. Since a widget may be deleted during that wait, each one is
 * checked before it is used again.
 */
#include "app/lectures/lock/recordings_lock.h"

#include "app/base/app_clock.h"
#include "app/base/app_state.h"
#include "app/l10n/app_texts_scope.h"
#include "app/settings/preference_store.h"
#include "app/settings/preference_store_provider.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/components/label_style.h"
#include "app/ui/components/option_switch_row.h"
#include "app/ui/components/pushed_page_bar.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/providers/provider_subscription.h"
#include "platform/widgets/themed_button.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace brivane {

// The returned function can be kept for long: it holds the notifier weakly and so does not extend
// its life. Each call reads the current state, and a notifier that is gone or unmounted gives
// false.
std::function<bool()> recordingsHiddenCheck(Ref& ref)
{
    std::weak_ptr<RecordingsLockNotifier> weak = ref.read(recordingsLockProvider.notifier());
    return [weak] {
        const std::shared_ptr<RecordingsLockNotifier> lock = weak.lock();
        return lock && lock->mounted() && lock->state().hidesRecordings();
    };
}

RecordingsLock RecordingsLockNotifier::build(Ref& ref)
{
    clock_ = ref.read(appClockProvider);
    authenticator_ = ref.read(deviceAuthServiceProvider);
    // A build starts with no absence on record, so time counted before a rebuild cannot close the
    // new lock.
    hiddenAt_.reset();
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // This object exists only as the connection's context. Deleting it on dispose cuts the
        // connection, without which the lambda could be called with a notifier that no longer
        // exists.
        auto* listener = new QObject;
        QObject::connect(app, &QGuiApplication::applicationStateChanged, listener,
                         [this](Qt::ApplicationState state) { applicationStateChanged(state); });
        ref.onDispose([listener] { delete listener; });
    }
    // The second flag starts false, so a stored lock is closed at every start until someone
    // authenticates.
    return RecordingsLock{ref.read(recordingsLockStoredProvider), false};
}

// Measures absence from the first state that is not active to the next active one. Qt also reports
// inactive when another application's window takes the focus, so that counts as being away.
void RecordingsLockNotifier::applicationStateChanged(Qt::ApplicationState state)
{
    if (!mounted())
        return;
    const QDateTime now = clock_ ? clock_() : QDateTime::currentDateTime();
    if (state != Qt::ApplicationActive) {
        // The first moment away counts; a move from inactive to hidden keeps it.
        if (!hiddenAt_)
            hiddenAt_ = now;
        return;
    }
    // Takes the moment and clears it in one step, so the next absence starts its own count.
    // Becoming active with nothing recorded changes nothing.
    const std::optional<QDateTime> since = std::exchange(hiddenAt_, std::nullopt);
    if (!since)
        return;
    // The limit itself is still allowed: an absence of exactly kRecordingsRelockAfterMs leaves the
    // lock as it was, one millisecond more closes it. With the lock off there is nothing to close.
    if (since->msecsTo(now) > kRecordingsRelockAfterMs && this->state().locked)
        setState(RecordingsLock{true, false});
}

QCoro::Task<DeviceAuthResult> RecordingsLockNotifier::unlock(QString reason)
{
    // A copy in the coroutine's frame keeps the authenticator alive during the wait, even if a
    // rebuild replaces the member.
    std::shared_ptr<DeviceAuthenticator> authenticator = authenticator_;
    auto ask = authenticator->authenticate(std::move(reason));
    const DeviceAuthResult result = co_await ask;
    // The lock setting is read after the wait, so a change made meanwhile is kept and only the
    // open flag is set.
    if (result == DeviceAuthResult::ok && mounted())
        setState(RecordingsLock{state().locked, true});
    co_return result;
}

// Turning the lock off needs authentication just as turning it on does. Any result but ok leaves
// both the state and the stored value untouched.
QCoro::Task<DeviceAuthResult> RecordingsLockNotifier::setLocked(QString reason, bool enabled)
{
    std::shared_ptr<DeviceAuthenticator> authenticator = authenticator_;
    // Read when asked: the store is only needed once the student changes the switch.
    std::shared_ptr<PreferenceStore> store = ref().read(preferenceStoreProvider);
    auto ask = authenticator->authenticate(std::move(reason));
    const DeviceAuthResult result = co_await ask;
    if (result != DeviceAuthResult::ok)
        co_return result;
    // Left open after the change, since the person has just authenticated; turning the lock on
    // would otherwise hide the recordings at once.
    if (mounted())
        setState(RecordingsLock{enabled, true});
    // The write does not depend on mounted: a confirmed choice is stored even if the notifier went
    // away during the prompt.
    auto write = store->writePreference(QString::fromLatin1(kRecordingsLockKey),
                                        enabled ? QStringLiteral("true") : QStringLiteral("false"));
    co_await write;
    co_return result;
}

// The shared pointer stays in this frame until the step ends, so the notifier outlives its own
// suspended coroutine.
QCoro::Task<DeviceAuthResult> unlockRecordings(ProviderContainer* scope, QString reason)
{
    std::shared_ptr<RecordingsLockNotifier> lock = scope->readNotifier(recordingsLockProvider);
    auto step = lock->unlock(std::move(reason));
    co_return co_await step;
}

QCoro::Task<DeviceAuthResult> setRecordingsLock(ProviderContainer* scope, QString reason, bool enabled)
{
    std::shared_ptr<RecordingsLockNotifier> lock = scope->readNotifier(recordingsLockProvider);
    auto step = lock->setLocked(std::move(reason), enabled);
    co_return co_await step;
}

QCoro::Task<> toggleRecordingsLock(QWidget* context, ProviderContainer* scope, bool enabled)
{
    const AppLocalizations* texts = findAppTexts(context);
    if (!texts)
        co_return;
    StillShown shown(context);
    // Copied before the wait, so the message needs no lookup of texts through a widget that may be
    // gone by then.
    const QString unavailable = texts->settingsRecordingsLockNeedsScreenLock();
    auto step = setRecordingsLock(
        scope, enabled ? texts->settingsRecordingsProtectReason() : texts->settingsRecordingsUnlockReason(), enabled);
    const DeviceAuthResult result = co_await step;
    // Only a device that cannot authenticate gets a message, and only while the context is still
    // shown; other results end silently.
    if (result == DeviceAuthResult::unavailable && shown)
        showAppMessage(scope, context, unavailable, 4000);
}

// Takes the content as its child and stacks it with the lock page. The content is built and kept
// even while locked; only the visible page changes.
RecordingsLockGate::RecordingsLockGate(ProviderContainer& scope, QWidget* content, RecordingsLockGateForm form,
                                       std::function<void()> onBack, QWidget* parent)
    : QWidget(parent)
    , scope_(scope)
    , form_(form)
    , content_(content)
{
    setObjectName(QStringLiteral("recordingsLockGate"));
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    content_->setParent(this);
    stack_->addWidget(content_);

    lockPage_ = new QWidget(this);
    lockPage_->setObjectName(QStringLiteral("recordingsLockView"));
    auto* page = new QVBoxLayout(lockPage_);
    page->setContentsMargins(0, 0, 0, 0);
    // Only the page form has a bar, so bar_ is null otherwise and restyle checks it.
    if (form_ == RecordingsLockGateForm::page) {
        bar_ = new PushedPageBar(std::move(onBack), lockPage_);
        page->addWidget(bar_);
    }
    auto* view = new QVBoxLayout;
    view->setContentsMargins(24, 24, 24, 24);
    view->setSpacing(0);
    view->addStretch(1);
    icon_ = new QLabel(glyphText(icons::material::lock));
    icon_->setAlignment(Qt::AlignCenter);
    view->addWidget(icon_);
    view->addSpacing(16);
    title_ = new QLabel;
    title_->setObjectName(QStringLiteral("recordingsLockTitle"));
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    view->addWidget(title_);
    // A widget and not plain layout spacing, so the gap can be hidden together with the message
    // below it.
    unavailableGap_ = new QWidget;
    unavailableGap_->setFixedHeight(8);
    view->addWidget(unavailableGap_);
    unavailable_ = new QLabel;
    unavailable_->setObjectName(QStringLiteral("recordingsLockUnavailable"));
    unavailable_->setAlignment(Qt::AlignCenter);
    unavailable_->setWordWrap(true);
    view->addWidget(unavailable_);
    view->addSpacing(24);
    unlock_ = new ThemedButton(QString(), ThemedButton::Kind::filled);
    unlock_->setObjectName(QStringLiteral("recordingsUnlock"));
    unlock_->setIconGlyph(glyphText(icons::material::lockOpen)); // the desktop asks for the login password
    view->addWidget(unlock_, 0, Qt::AlignHCenter);
    view->addStretch(1);
    page->addLayout(view, 1);
    stack_->addWidget(lockPage_);

    connect(unlock_, &QPushButton::clicked, this, [this] { runDetached(requestUnlock()); });
    keepWhileAlive(this,
                   scope_.listen(
                       recordingsLockProvider, [this](const auto&, const RecordingsLock&) { refresh(); }, false));
    refresh();
}

bool RecordingsLockGate::showsLockView() const
{
    return stack_->currentWidget() == lockPage_;
}

// Started by the button and by the automatic prompt. On success the listener switches the page;
// the refresh at the end also covers results that leave the lock state unchanged but alter the
// message.
QCoro::Task<> RecordingsLockGate::requestUnlock()
{
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        co_return;
    QPointer<RecordingsLockGate> self(this);
    auto step = unlockRecordings(&scope_, texts->settingsRecordingsUnlockReason());
    const DeviceAuthResult result = co_await step;
    if (!self)
        co_return;
    // Any later result other than unavailable clears the message again.
    lastUnavailable_ = result == DeviceAuthResult::unavailable;
    refresh();
}

void RecordingsLockGate::refresh()
{
    const RecordingsLock lock = scope_.read(recordingsLockProvider);
    const bool locked = lock.locked && !lock.unlocked;
    if (!locked) {
        // Cleared while open, so the next time the lock closes it prompts by itself again.
        prompted_ = false;
        stack_->setCurrentWidget(content_);
        return;
    }
    stack_->setCurrentWidget(lockPage_);
    restyle();
    // One automatic prompt for each closing of the lock. requestUnlock ends in refresh, so without
    // this flag a refused prompt would start the next one without end.
    if (!prompted_) {
        prompted_ = true;
        // Right after the view is up, so the device's prompt comes without a tap.
        QPointer<RecordingsLockGate> self(this);
        // Looks at the page again when it runs, since the lock may have been opened in between; a
        // prompt would then be pointless.
        QTimer::singleShot(0, this, [self] {
            if (self && self->showsLockView())
                runDetached(self->requestUnlock());
        });
    }
}

void RecordingsLockGate::restyle()
{
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    const AppTheme& theme = appThemeOrLight(this);
    QFont icons(fonts::materialIcons);
    icons.setPixelSize(48);
    icon_->setFont(icons);
    // The icon is a label drawn with a glyph font, so its colour comes from the palette's text
    // role.
    QPalette colors = icon_->palette();
    colors.setColor(QPalette::WindowText, theme.scheme.onSurfaceVariant);
    icon_->setPalette(colors);
    title_->setText(texts->settingsRecordingsProtected());
    styleLabel(title_, theme.text.titleMedium, theme.scheme.onSurface);
    unavailable_->setText(texts->settingsRecordingsLockNeedsScreenLock());
    styleLabel(unavailable_, theme.text.bodyMedium, theme.scheme.onSurfaceVariant);
    unavailable_->setVisible(lastUnavailable_);
    unavailableGap_->setVisible(lastUnavailable_);
    unlock_->setText(texts->settingsRecordingsUnlock());
    if (bar_)
        bar_->restyle(texts->lectures(), texts->localeName());
}

// Skipped while the content shows: refresh restyles the lock page whenever it brings it up, so a
// missed change is caught up then.
void RecordingsLockGate::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::ParentChange)
        if (showsLockView())
            restyle();
}

RecordingsLockSwitch::RecordingsLockSwitch(ProviderContainer& scope, QWidget* parent)
    : QWidget(parent)
    , scope_(scope)
{
    setObjectName(QStringLiteral("recordingsLockSwitch"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    keepWhileAlive(this,
                   scope_.listen(
                       recordingsLockProvider, [this](const auto&, const RecordingsLock&) { refresh(); }, false));
    refresh();
}

// Ends in one of three ways: no row when the device cannot authenticate, the existing row with its
// switch set, or a newly built row.
void RecordingsLockSwitch::refresh()
{
    // Without a way to authenticate the lock could be turned on but never opened again: the
    // switch takes no space then.
    if (!scope_.read(deviceAuthServiceProvider)->canAuthenticate()) {
        delete row_;
        row_ = nullptr;
        setFixedHeight(0);
        return;
    }
    // Undoes setFixedHeight(0), which sets both the minimum and the maximum; otherwise the row
    // would stay invisible once authentication becomes possible.
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    const bool on = scope_.read(recordingsLockProvider).locked;
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    // The title tells whether the language is still the same. Keeping the row then also means that
    // a lock change started by its own switch does not delete it.
    if (row_ && row_->title() == texts->settingsProtectRecordings()) {
        row_->setOn(on);
        return;
    }
    // The row takes its texts once: a new language builds it again.
    delete row_;
    ProviderContainer* container = &scope_;
    row_ = new OptionSwitchRow(
        texts->settingsProtectRecordings(), texts->settingsProtectRecordingsHint(), on,
        [this, container](bool next) { runDetached(toggleRecordingsLock(this, container, next)); }, this);
    row_->setObjectName(QStringLiteral("recordingsLockRow"));
    row_->setLeadingIcon(QStringLiteral("lock_outline"));
    row_->setContentsMargins(kSettingsSwitchRowInset, 0, kSettingsSwitchRowInset, 0);
    layout()->addWidget(row_);
}

// The parent change matters because the constructor's refresh builds no row when it finds no
// texts; this gives it another chance.
void RecordingsLockSwitch::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange)
        refresh();
}

// The switch belongs to the parent and keeps a reference to the container, which therefore has to
// outlive it.
QWidget* buildRecordingsLockSwitch(QWidget* parent, ProviderContainer& container)
{
    return new RecordingsLockSwitch(container, parent);
}

} // namespace brivane
