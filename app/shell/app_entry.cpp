#include "app/shell/app_entry.h"

#include "app/base/error_reporting.h"
#include "app/core/database_closes.h"
#include "app/settings/preference_store.h"
#include "app/shell/app_main.h"
#include "platform/async/task_chain.h"
#include "platform/engine/engine.h"
#include "platform/widgets/wheel_guard.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QTimer>

#include <cstdlib>
#include <memory>

namespace {

// How long the end of the process waits for the database to close.
constexpr int kExitCloseLimitMs = 5000;

// For the start-up benchmark: with BRIVANE_EXIT_AFTER_FIRST_FRAME set, the process prints
// "first-frame" after the first paint of the widget the variable names ("1": the app root) and
// quits right after it.
class FirstFrameProbe : public QObject {
public:
    FirstFrameProbe(QString target, QObject* parent)
        : QObject(parent)
        , target_(std::move(target))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !seen_ && watched->objectName() == target_) {
            seen_ = true;
            QTimer::singleShot(0, qApp, [] {
                fprintf(stdout, "first-frame\n");
                fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    QString target_;
    bool seen_ = false;
};

} // namespace

int brivane_app_main(brivane::EngineContext* context)
{
    using namespace brivane;
    // 2. The one preference store of the process; without the platform's preferences service
    // the app cannot start.
    std::shared_ptr<PreferenceStore> store;
    try {
        store = std::make_shared<PreferenceStore>();
    } catch (const std::exception& e) {
        qCritical("Brivane cannot start: %s", e.what());
        return 1;
    }
    if (const char* target = std::getenv("BRIVANE_EXIT_AFTER_FIRST_FRAME")) {
        const QString name = QString::fromUtf8(target);
        qApp->installEventFilter(new FirstFrameProbe(name == u"1" ? QStringLiteral("appRoot") : name, qApp));
    }
    // Scrolling a form never edits the field that passes under the pointer.
    installWheelGuard();
    auto* view = static_cast<EngineView*>(context->view);
    context->finish = [view] {
        // The root and its scope go now, not with the window: their disposal starts the
        // database's close, whose reply needs events delivered, and a close left without it keeps
        // the whole database (and what awaited it) alive to the end.
        view->setRoot(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settlePendingDatabaseCloses(kExitCloseLimitMs);
    };
    runDetached(runApp(view, std::move(store)), [](std::exception_ptr error) {
        LogOnlyErrorReporter().reportError(error, QString(), QStringLiteral("startup"));
    });
    return 0;
}
