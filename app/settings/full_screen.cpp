/*
 * Keeps a stored full-screen flag in step with the window in both directions. A report arriving on
 * the window channel is recorded directly, while the keyboard shortcut first asks the window to
 * switch and then records. Both routes end in recordFullScreenState, which sets the state before
 * it awaits the write. The callbacks hold a weak liveness flag, so one that runs after the
 * notifier is gone does nothing.
 */
#include "app/settings/full_screen.h"

#include "app/base/error_reporting.h"
#include "app/settings/preference_store_provider.h"
#include "platform/async/task_chain.h"
#include "platform/channels/method_channel.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace brivane {

namespace {

const QString kWindowChannel = QStringLiteral("varnelode/window");

// Control+Command+F on a key press (not a repeat) toggles full screen and is consumed.
class FullScreenShortcut : public QObject {
public:
    explicit FullScreenShortcut(std::function<void()> toggle)
        : toggle_(std::move(toggle))
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers();
        // Just these two modifiers are tested, so the combination with Shift held as well also
        // toggles.
        if (key->key() != Qt::Key_F || key->isAutoRepeat() || !mods.testFlag(Qt::ControlModifier) ||
            !mods.testFlag(Qt::MetaModifier))
            return false;
        toggle_();
        return true;
    }

private:
    std::function<void()> toggle_;
};

void reportDetached(std::exception_ptr error)
{
    LogOnlyErrorReporter().reportError(error, QString(), QStringLiteral("full_screen"));
}

} // namespace

QCoro::Task<> requestFullScreen(bool on)
{
    const MethodChannel window(kWindowChannel);
    const QString method = QStringLiteral("setFullScreen");
    try {
        co_await window.invokeMethod(method, QVariant(on));
    } catch (...) {
        // A window that cannot switch stays as it is.
    }
}

FullScreenNotifier::FullScreenNotifier()
    : alive_(std::make_shared<bool>(true))
{
}

FullScreenNotifier::~FullScreenNotifier()
{
    release();
}

void FullScreenNotifier::release()
{
    // Deleting a QObject also takes it off the application's event filters. With the pointer then
    // reset, a second call, as from dispose and later the destructor, deletes null and does
    // nothing.
    delete shortcut_;
    shortcut_ = nullptr;
}

bool FullScreenNotifier::build(Ref& ref)
{
    // The notifier holds the strong pointer, so lock() fails once it is destroyed. The flag has to
    // be tested before mounted() or state(), which need a live object.
    std::weak_ptr<bool> alive = alive_;
    MethodChannel(kWindowChannel).setSyncMethodCallHandler([this, alive](const MethodCall& call) {
        if (alive.lock() && mounted() && call.method == u"fullScreenChanged" &&
            call.arguments.typeId() == QMetaType::Bool)
            runDetached(recordFullScreenState(call.arguments.toBool()), reportDetached);
        return MethodResult::success();
    });
    // If build runs again, the earlier filter must go first, or it would stay installed with no
    // pointer left to delete it.
    release();
    shortcut_ = new FullScreenShortcut([this, alive] {
        if (alive.lock() && mounted())
            runDetached(applyFullScreenSetting(!state()), reportDetached);
    });
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(shortcut_);
    ref.onDispose([this, alive] {
        if (!alive.lock())
            return;
        release();
        MethodChannel(kWindowChannel).setSyncMethodCallHandler({});
    });
    return ref.watch(initialFullScreenProvider).value_or(kDefaultFullScreen);
}

QCoro::Task<> FullScreenNotifier::recordFullScreenState(bool on)
{
    const std::shared_ptr<PreferenceStore> store = ref().read(preferenceStoreProvider);
    setState(on);
    const QString key = QStringLiteral("display.full_screen");
    const QString text = on ? QStringLiteral("true") : QStringLiteral("false");
    co_await store->writePreference(key, text);
}

QCoro::Task<> FullScreenNotifier::applyFullScreenSetting(bool on)
{
    // This copy lives in the coroutine, so after the await it can be tested without touching a
    // notifier that may have been destroyed meanwhile.
    const std::weak_ptr<bool> alive = alive_;
    co_await requestFullScreen(on);
    if (!alive.lock() || !mounted())
        co_return;
    co_await recordFullScreenState(on);
}

} // namespace brivane
