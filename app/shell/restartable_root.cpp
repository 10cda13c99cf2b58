#include "app/shell/restartable_root.h"

#include "app/base/error_reporting.h"
#include "app/shell/app_root.h"
#include "app/shell/placeholder_root.h"
#include "app/shell/startup_error_view.h"
#include "platform/providers/async_value.h"

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QStackedLayout>
#include <QTimer>

#include <chrono>

namespace brivane {

namespace {

// Long enough for the placeholder to be painted and queued deletions to run.
constexpr std::chrono::milliseconds kFrame{16};

} // namespace

QCoro::Task<> AppRestartHook::restartApp()
{
    QPointer<RestartableRoot> root = root_;
    if (!root)
        co_return;
    co_await root->restart();
}

RestartableRoot::RestartableRoot(std::shared_ptr<AppRestartHook> hook, std::unique_ptr<AppScope> first, QWidget* parent)
    : QWidget(parent)
    , hook_(std::move(hook))
    , stack_(new QStackedLayout(this))
    , placeholder_(new PlaceholderRoot)
{
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(placeholder_);
    hook_->root_ = this;
    connect(
        this, &RestartableRoot::quitRequested, qApp, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    if (first)
        showScope(std::move(first));
    else
        showStartupError(QString());
}

RestartableRoot::~RestartableRoot()
{
    if (hook_->root_ == this)
        hook_->root_ = nullptr;
    // The scope's widgets go before the rest of this root.
    scope_.reset();
}

bool RestartableRoot::event(QEvent* event)
{
    const bool result = QWidget::event(event);
    // Placed in its window: the theme reaches that window before anything inside is shown, so
    // the screens fill themselves in once, under the window's final palette.
    if (event->type() == QEvent::ParentChange && scope_) {
        if (auto* root = qobject_cast<AppRoot*>(scope_->root()))
            root->installOnWindow();
    }
    return result;
}

bool RestartableRoot::showsPlaceholder() const
{
    return stack_->currentWidget() == placeholder_;
}

bool RestartableRoot::showsError() const
{
    return error_ && stack_->currentWidget() == error_;
}

void RestartableRoot::showScope(std::unique_ptr<AppScope> scope)
{
    ++key_;
    scope_ = std::move(scope);
    scope_->setObjectName(QStringLiteral("appScope-%1").arg(key_));
    // In the tree before its root is built, so that the root's widgets take the window's theme
    // as they are made instead of being polished again when they are placed.
    stack_->addWidget(scope_.get());
    try {
        scope_->mountRoot();
    } catch (...) {
        stack_->removeWidget(scope_.get());
        throw;
    }
    stack_->setCurrentWidget(scope_.get());
    emit scopeShown();
}

void RestartableRoot::showStartupError(const QString& message)
{
    if (!error_) {
        auto* view = new StartupErrorView;
        connect(view, &StartupErrorView::quitRequested, this, &RestartableRoot::quitRequested);
        error_ = view;
        stack_->addWidget(error_);
    }
    static_cast<StartupErrorView*>(error_)->setMessage(message);
    stack_->setCurrentWidget(error_);
}

QCoro::Task<> RestartableRoot::restart()
{
    if (restarting_)
        co_return;
    restarting_ = true;
    QPointer<RestartableRoot> self(this);

    // The old scope leaves the tree; deleting it disposes its container (the database close
    // starts and is recorded as pending). It may be the caller of this restart, so it goes on
    // the event loop rather than here.
    stack_->setCurrentWidget(placeholder_);
    QPointer<AppScope> old;
    if (scope_) {
        old = scope_.release();
        stack_->removeWidget(old);
        old->hide();
        // A timer rather than deleteLater: queued deletions wait for the event loop level they
        // were asked in, which a restart started from a nested loop may not return to soon.
        QTimer::singleShot(0, this, [old] { delete old.data(); });
    }
    do {
        co_await QCoro::sleepFor(kFrame);
    } while (old);
    if (!self)
        co_return;

    std::unique_ptr<AppScope> next;
    QString failure;
    try {
        auto building = hook_->factory()();
        next = co_await std::move(building);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        CrashReportingErrorReporter().reportError(error, QString(), QStringLiteral("restart"));
        failure = exceptionMessage(error);
    }
    if (!self)
        co_return;
    restarting_ = false;
    if (next) {
        showScope(std::move(next));
        co_return;
    }
    showStartupError(failure);
}

} // namespace brivane
