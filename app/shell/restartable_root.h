#pragma once

// The root the window shows for the whole run. It shows the current app scope under a key of
// its own; a restart drops the scope (the placeholder shows and the old container is
// disposed), waits a frame, builds a new scope through start-up and shows it under a new key,
// so nothing of the old scope's widgets survives. When building a scope fails, the error is
// reported and an error view offers to quit instead of a spinner that never ends.

#include "app/shell/app_scope.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QStackedLayout;

namespace brivane {

class RestartableRoot;

// The restart handle of the process: the factory of new scopes (start-up) and the root that is
// mounted, if any. It outlives every scope.
class AppRestartHook {
public:
    using ScopeFactory = std::function<QCoro::Task<std::unique_ptr<AppScope>>()>;
    explicit AppRestartHook(ScopeFactory factory)
        : factory_(std::move(factory))
    {
    }

    // Restarts the mounted root; does nothing when none is mounted.
    QCoro::Task<> restartApp();

    const ScopeFactory& factory() const { return factory_; }
    RestartableRoot* mountedRoot() const { return root_; }

private:
    friend class RestartableRoot;
    ScopeFactory factory_;
    QPointer<RestartableRoot> root_;
};

class RestartableRoot : public QWidget {
    Q_OBJECT
public:
    // Records itself in the hook and shows `first` (the error view when it is null).
    RestartableRoot(std::shared_ptr<AppRestartHook> hook, std::unique_ptr<AppScope> first, QWidget* parent = nullptr);
    // Leaves the hook, only when it still points here.
    ~RestartableRoot() override;

    AppScope* currentScope() const { return scope_.get(); }
    // A new number for every scope shown.
    quint64 scopeKey() const { return key_; }
    bool showsPlaceholder() const;
    bool showsError() const;

    // The restart steps; the hook's restartApp runs them.
    QCoro::Task<> restart();
    // Replaces whatever is shown by the error view with this message.
    void showStartupError(const QString& message);

signals:
    void scopeShown();
    void quitRequested();

protected:
    bool event(QEvent* event) override;

private:
    void showScope(std::unique_ptr<AppScope> scope);

    std::shared_ptr<AppRestartHook> hook_;
    std::unique_ptr<AppScope> scope_;
    QStackedLayout* stack_;
    QWidget* placeholder_;
    QWidget* error_ = nullptr;
    quint64 key_ = 0;
    bool restarting_ = false;
};

} // namespace brivane
