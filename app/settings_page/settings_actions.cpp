/*
 * Carries out the settings pages' actions that take time: writes, dialogs and mail.
 * runSettingChange is the shared path for writes; the name dialog and the age choice wrap their
 * write in a function and hand it over, so a thrown error is reported and told in one place. The
 * coroutines run on after the page that started them may have closed, so they hold it in a
 * QPointer and fetch texts and services from the container before their first await. The mail
 * report takes another route and turns its own failures into a missing version part or a note.
 */
#include "app/settings_page/settings_actions.h"

#include "app/base/app_state.h"
#include "app/base/error_reporting.h"
#include "app/base/external_pages.h"
#include "app/base/navigator.h"
#include "app/l10n/app_texts_scope.h"
#include "app/settings/profile_name.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/await_dialog.h"

#include <QLineEdit>

namespace brivane {

QString buildSupportAddress()
{
    return supportEmailAddress();
}

// The change is taken by value so that it lives in this coroutine's frame. A lambda that is itself
// a coroutine reads its captures from the closure, which therefore has to outlive every suspension
// of the task it returned.
QCoro::Task<bool> runSettingChange(QPointer<QWidget> context, ProviderContainer* container,
                                   std::function<QCoro::Task<>()> change)
{
    // Taken before anything is awaited: the page may be gone when the write fails.
    const std::shared_ptr<const ErrorReporter> reporter = container->read(errorReporterProvider);
    // Worded now, while the page can still supply its language. The fixed English sentence serves
    // a caller whose page is already gone.
    const QString note = context ? appTextsOf(context).somethingWentWrongTryLater()
                                 : QStringLiteral("Something went wrong. Try again later.");
    try {
        // Called inside the try, so that an exception thrown before any task comes back is handled
        // like one thrown while awaiting.
        auto changing = change();
        co_await std::move(changing);
        co_return true;
    } catch (...) {
        reporter->reportError(std::current_exception(), QString(), QStringLiteral("settings"));
    }
    // Reached only after a failure, since success returned above. The page is looked up again
    // here, so a page closed meanwhile arrives as a null pointer, not a dangling one.
    showAppMessage(container, context.data(), note);
    co_return false;
}

ProfileNameDialog::ProfileNameDialog(const QString& title, const QString& initial, const QString& hint, QWidget* parent)
    : NameInputDialog(title, initial, hint, parent)
{
    setObjectName(QStringLiteral("profileNameDialog"));
    QLineEdit* line = field();
    line->setMaxLength(kProfileNameMaxLength);
    // The length limit counts UTF-16 units: a character beyond it must not leave its first half.
    connect(line, &QLineEdit::textChanged, line, [line](const QString& text) {
        // With room for 40 units, 39 letters and then an emoji of two units can be cut after the
        // emoji's first half. Chopping that unit leaves 39.
        if (!text.isEmpty() && text.back().isHighSurrogate()) {
            const int cursor = line->cursorPosition();
            // Setting the text emits textChanged again; that second pass finds no trailing half
            // and ends. It also moves the cursor, hence the saved position, limited to the shorter
            // text: 40 becomes 39.
            line->setText(text.chopped(1));
            line->setCursorPosition(std::min<int>(cursor, line->text().size()));
        }
    });
}

QCoro::Task<> editProfileName(QWidget* context, ProviderContainer* container)
{
    QPointer<QWidget> page = context;
    const AppLocalizations& texts = appTextsOf(context);
    const AsyncValue<std::optional<QString>> stored = container->read(profileNameProvider);
    // A name that is still loading or failed to load opens the dialog with an empty field.
    const QString initial = stored.hasValue() ? stored.value().value_or(QString()) : QString();
    auto* dialog = new ProfileNameDialog(texts.settingsYourName(), initial, texts.settingsProfileNameQuestion(),
                                         context->window());
    // Shared with the finished handler, which copies the answer out while the dialog surely
    // exists; nothing after the await touches the dialog. Without an answer nothing is saved,
    // while an empty text still counts as one.
    auto answer = std::make_shared<std::optional<QString>>();
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer](int) { *answer = dialog->answer(); });
    auto waiting = awaitDialog(dialog);
    co_await std::move(waiting);
    if (!*answer)
        co_return;
    const QString text = **answer;
    std::function<QCoro::Task<>()> save = [container, text] { return saveProfileName(*container, text); };
    auto saving = runSettingChange(page, container, std::move(save));
    co_await std::move(saving);
}

QCoro::Task<> changeAgeBandFromDataPage(QPointer<QWidget> page, ProviderContainer* container,
                                        std::optional<AgeBand> band)
{
    if (!band || !container)
        co_return;
    const QString refusedNote =
        page ? appTextsOf(page).privacyAgeFixLater() : QStringLiteral("You can correct it in 24 hours.");
    const std::shared_ptr<Router> navigator = container->read(navigatorProvider);
    auto holder = container->readNotifier(ageBandProvider);
    // The change's task returns no value, so the holder's yes or no travels through this shared
    // flag. A true from runSettingChange only means that nothing was thrown; a refusal shows here.
    auto accepted = std::make_shared<bool>(false);
    const AgeBand chosen = *band;
    std::function<QCoro::Task<>()> change = [holder, chosen, accepted]() -> QCoro::Task<> {
        auto setting = holder->setAgeBand(chosen);
        *accepted = co_await std::move(setting);
    };
    auto changing = runSettingChange(page, container, std::move(change));
    const bool done = co_await std::move(changing);
    if (!done)
        co_return;
    if (!*accepted) {
        showAppMessage(container, page.data(), refusedNote);
        co_return;
    }
    if (chosen == AgeBand::under14 && page && navigator)
        navigator->go(QStringLiteral("/privacy-setup"));
}

QString problemReportBody(const std::optional<AppVersionInfo>& version, const QString& locale)
{
    QStringList info;
    if (version)
        info << supportInfoLine(*version);
    info << locale;
    // Without a version and with the locale "de", the body is three line breaks, the dash, a line
    // break and "de". With a version, its line and " · " come before "de".
    return QStringList{QString(), QString(), QString(), QStringLiteral("—"), info.join(QStringLiteral(" · "))}.join(
        QLatin1Char('\n'));
}

QCoro::Task<> reportProblemByMail(QWidget* context, ProviderContainer* container)
{
    QPointer<QWidget> page = context;
    const AppLocalizations& texts = appTextsOf(context);
    const QString locale = container->read(appLocaleProvider);
    const QString address = container->read(supportAddressProvider);
    const QString subject = texts.settingsReportProblemEmailSubject();
    const QString noMailApp = texts.settingsReportProblemNoEmailApp(address);
    const UrlOpener open = container->read(urlOpenerProvider);

    std::optional<AppVersionInfo> version;
    try {
        const AsyncValue<AppVersionInfo> known = container->read(appVersionProvider);
        // A version already loaded is used at once; otherwise the source is asked directly and
        // awaited.
        if (known.hasValue()) {
            version = known.value();
        } else {
            const AppVersionSource source = container->read(appVersionSourceProvider);
            auto reading = source();
            version = co_await std::move(reading);
        }
    } catch (...) {
        version.reset(); // the report goes without the version part
    }

    const QUrl mail = composeSupportMail(problemReportBody(version, locale), subject, address);
    bool opened = false;
    try {
        auto opening = open(mail);
        opened = co_await std::move(opening);
    } catch (...) {
        // An opener that throws is treated like one that answers false, so both end in the note
        // with the address.
        opened = false;
    }
    if (!opened)
        showAppMessage(container, page.data(), noMailApp);
}

} // namespace brivane
