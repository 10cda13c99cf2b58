/*
 * Shows the automatic backup settings as a page of rows and saves each change as soon as it is
 * made. The constructor puts up a spinner and starts load, which fills settings_ and status_ and
 * then calls rebuild. From there control runs in a circle: a row opens a dialog or picker, its
 * answer is applied to a copy of settings_, and save stores the copy, redraws the page, writes the
 * preference and reschedules the backup. Much of this runs in coroutines that can outlast the
 * page, so they hold a QPointer and test it after waiting. An empty settings_ means that loading
 * has not finished, and nothing may be edited until then.
 */
#include "app/backup_ui/auto_backup_page.h"

#include "app/backup/backup_service.h"
#include "app/backup_ui/backup_texts.h"
#include "app/base/app_state.h"
#include "app/base/error_reporting.h"
#include "app/base/text_helpers.h"
#include "app/l10n/app_texts_scope.h"
#include "app/settings_page/settings_rows.h"
#include "app/ui/components/label_style.h"
#include "app/ui/components/option_switch_row.h"
#include "app/ui/components/pushed_page_bar.h"
#include "app/ui/components/spinning_indicator.h"
#include "app/ui/small_dialogs.h"
#include "app/ui/theme/app_theme.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/await_dialog.h"
#include "platform/widgets/date_time_pickers.h"
#include "platform/widgets/see_through_scroll.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace brivane {
namespace {

constexpr int kPageMaxWidth = 720;
// Added to every choice to make a dialog result code. QDialog uses 0 for Rejected and 1 for
// Accepted, so a plain index would be mistaken for those: choice 0 becomes 100 and day 1 becomes
// 101.
constexpr int kFirstChoice = 100;
// The dialog for the number of backups to keep returns an index into this array, so its labels
// must be built in the same order.
constexpr std::array<int, 4> kKeepChoices{1, 3, 5, 10};

QString runDateText(const AppLocalizations& texts, const QDateTime& at)
{
    const DateTexts dates(texts);
    return dates.formatMonthDayWeekday(at) + QStringLiteral(", ") + dates.formatTimeOfDay(at);
}

// Takes 1 for Monday up to 7 for Sunday and uses the number as the day of a month that began on a
// Monday. Weekday 3 gives the third of that month, a Wednesday, and the locale's own full name for
// it is returned.
QString weekdayName(const AppLocalizations& texts, int weekday)
{
    // 2024-01-01 was a Monday.
    return DateTexts(texts).formatSkeleton(QDateTime(QDate(2024, 1, weekday), QTime(12, 0)), QStringLiteral("EEEE"));
}

QString frequencyLabel(const AppLocalizations& texts, AutoBackupFrequency frequency)
{
    // There is no default case, so a compiler can warn when a new frequency is added. Daily leaves
    // the switch and shares the final return with values outside the enumeration.
    switch (frequency) {
    case AutoBackupFrequency::weekly:
        return texts.backupAutoEveryWeek();
    case AutoBackupFrequency::monthly:
        return texts.backupAutoEveryMonth();
    case AutoBackupFrequency::daily:
        break;
    }
    return texts.backupAutoEveryDay();
}

// Returns a day from 1 to 31, or nothing when the dialog ends in any other way.
QCoro::Task<std::optional<int>> chooseDayOfMonth(QWidget* screen, int current)
{
    const AppLocalizations& texts = appTextsOf(screen);
    auto* dialog = new CardDialog(dialogParent(screen));
    dialog->setObjectName(QStringLiteral("autoBackupDayDialog"));
    dialog->setTitle(texts.backupAutoDayOfMonth());
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    for (int day = 1; day <= 31; ++day) {
        auto* button = new ThemedButton(QString::number(day),
                                        day == current ? ThemedButton::Kind::filled : ThemedButton::Kind::text);
        button->setObjectName(QStringLiteral("autoBackupDay%1").arg(day));
        button->setFixedWidth(44);
        QObject::connect(button, &QPushButton::clicked, dialog, [dialog, day] { dialog->done(kFirstChoice + day); });
        // Seven days to a row, counted from zero: day 9 gives 8 / 7 = 1 and 8 % 7 = 1, the second
        // row and second column. Day 31 lands in the fifth row, third column. The columns do not
        // stand for weekdays.
        grid->addWidget(button, (day - 1) / 7, (day - 1) % 7);
    }
    column->addLayout(grid);
    QLabel* note = plainWrappedLabel(texts.backupAutoShortMonthsNote(), body);
    column->addWidget(note);
    dialog->setContent(body, narrowedDialogWidth(dialogParent(screen), 320));
    dialog->addAction(cancelText(texts), ThemedButton::Kind::text, QDialog::Rejected);
    auto asking = awaitDialog(dialog);
    const int result = co_await std::move(asking);
    // Days start at 1, so the lower bound is exclusive here: valid codes run from 101 to 131.
    // Rejected is 0 and falls outside.
    if (result > kFirstChoice && result <= kFirstChoice + 31)
        co_return result - kFirstChoice;
    co_return std::nullopt;
}

} // namespace

// Returns the index of the clicked label, or nothing when the dialog is dismissed. The title and
// labels are taken by value because the coroutine still needs the label count after it has been
// suspended. A current index outside the list simply leaves every row without a check mark.
QCoro::Task<std::optional<int>> chooseOption(QWidget* screen, QString title, QStringList labels, int current)
{
    auto* dialog = new CardDialog(dialogParent(screen));
    dialog->setObjectName(QStringLiteral("chooseOptionDialog"));
    dialog->setTitle(title);
    auto* options = new QWidget;
    auto* column = new QVBoxLayout(options);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int i = 0; i < labels.size(); ++i) {
        auto* option =
            new SettingsTile(i == current ? QStringLiteral("check") : QString(), labels.at(i), QString(), options);
        option->setObjectName(QStringLiteral("option%1").arg(i));
        QObject::connect(option, &QAbstractButton::clicked, dialog, [dialog, i] { dialog->done(kFirstChoice + i); });
        column->addWidget(option);
    }
    dialog->setContent(options, narrowedDialogWidth(dialogParent(screen), 320));
    auto asking = awaitDialog(dialog);
    const int result = co_await std::move(asking);
    // Indexes start at 0, so the lower bound is inclusive, unlike in the day dialog. With three
    // labels the valid codes are 100 to 102.
    if (result >= kFirstChoice && result < kFirstChoice + labels.size())
        co_return result - kFirstChoice;
    co_return std::nullopt;
}

// The callback is used only when the folder is unavailable, the one failure for which the card
// offers a button. For the others the card is text alone.
QWidget* autoBackupFailureCard(const QDateTime& failedAt, BackupFailure failure, std::function<void()> chooseFolder,
                               QWidget* parent)
{
    const AppLocalizations& texts = appTextsOf(parent);
    const AppTheme& theme = appThemeOrLight(parent);
    auto* card = new QFrame(parent);
    // The style sheet below selects by this name, so the two must change together. Selecting by
    // name also keeps the background and rounded corners off the labels inside the card.
    card->setObjectName(QStringLiteral("autoBackupFailureCard"));
    card->setStyleSheet(QStringLiteral("#autoBackupFailureCard { background: %1; border-radius: 12px; }")
                            .arg(theme.scheme.errorContainer.name()));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    const DateTexts dates(texts);
    QLabel* title = plainWrappedLabel(texts.backupAutoFailedAt(dates.formatMonthDayWeekday(failedAt) +
                                                               QStringLiteral(", ") + dates.formatTimeOfDay(failedAt)),
                                      card);
    styleLabel(title, theme.text.titleSmall, theme.scheme.onErrorContainer);
    column->addWidget(title);
    QLabel* text = plainWrappedLabel(backupFailureText(texts, failure), card);
    styleLabel(text, theme.text.bodyMedium, theme.scheme.onErrorContainer);
    column->addWidget(text);
    if (failure == BackupFailure::folderUnavailable) {
        auto* again = new ThemedButton(texts.backupAutoChooseFolderAgain(), ThemedButton::Kind::text, card);
        again->setObjectName(QStringLiteral("autoBackupChooseAgain"));
        QObject::connect(again, &QPushButton::clicked, card, std::move(chooseFolder));
        column->addWidget(again, 0, Qt::AlignLeft);
    }
    return card;
}

AutoBackupPage::AutoBackupPage(ProviderContainer& container, std::function<void()> back, QWidget* parent)
    : TranslatedScreen(parent)
    , container_(container)
    , back_(std::move(back))
{
    setObjectName(QStringLiteral("autoBackupPage"));
    const PushedPageFrame frame = buildPushedPage(this, back_);
    bar_ = frame.bar;
    scroll_ = frame.scroll;
    auto* waiting = new SpinningIndicator(32);
    scroll_->setWidget(waiting);
    std::shared_ptr<const ErrorReporter> reporter = container_.read(errorReporterProvider);
    // A QCoro task starts running at once, so load reaches its first real wait while the
    // constructor is still working. That is why the spinner and scroll_ are set up first. The
    // error handler owns a share of the reporter and does not use the page, so it still works
    // after the page has closed.
    runDetached(load(), [reporter](std::exception_ptr error) {
        reporter->reportError(error, QString(), QStringLiteral("auto_backup"));
    });
}

QCoro::Task<> AutoBackupPage::load()
{
    const QPointer<AutoBackupPage> self(this);
    // A local copy, so the second read below does not need the page, which may have been destroyed
    // during the first.
    const BackupPreferences preferences = container_.read(backupPreferencesProvider);
    auto loadingSettings = loadAutoBackupSettings(preferences);
    const AutoBackupSettings settings = co_await std::move(loadingSettings);
    auto loadingStatus = loadAutoBackupStatus(preferences);
    const AutoBackupStatus status = co_await std::move(loadingStatus);
    if (!self)
        co_return;
    // Settings and status are stored together after both reads, so rebuild never draws one without
    // the other.
    settings_ = settings;
    status_ = status;
    rebuild();
}

void AutoBackupPage::retranslate()
{
    // No texts can be found while the page has no text scope above it, and then there is nothing
    // to translate yet.
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    bar_->restyle(texts->backupAutomaticBackup(), texts->localeName());
    // Row texts are fixed when the rows are built, so a change of language needs a rebuild. Before
    // loading ends there are no rows, only the spinner.
    if (settings_)
        rebuild();
}

// Finds a row by its object name, for example "auto-time". Returns null while the spinner is
// showing or when the current frequency has no such row. Do not keep the pointer, because each
// rebuild creates new rows.
QWidget* AutoBackupPage::row(const QString& name) const
{
    QWidget* content = scroll_->widget();
    return content ? content->findChild<QWidget*>(name) : nullptr;
}

// Takes the complete new settings, not a single change, so callers start from a copy of settings_
// and alter one part. Errors from writing or rescheduling travel to the caller through the task.
QCoro::Task<> AutoBackupPage::save(AutoBackupSettings settings)
{
    // Stored and drawn before the write, so the page answers at once and an edit made during the
    // write starts from the new values.
    settings_ = settings;
    rebuild();
    // Both services are read before the first wait. After it the coroutine uses only its own
    // locals, so it can finish writing and rescheduling even if the page closes meanwhile.
    const BackupPreferences preferences = container_.read(backupPreferencesProvider);
    const std::shared_ptr<AutoBackupScheduler> scheduler = container_.read(autoBackupSchedulerProvider);
    auto writing = preferences.write(QString::fromLatin1(kAutoBackupKey), encodeAutoBackupSettings(settings));
    co_await std::move(writing);
    // Runs after the write has succeeded. If the write throws, this step is skipped and the
    // schedule is not moved to settings that were never stored.
    auto rescheduling = rescheduleAutoBackup(scheduler, settings, QDateTime::currentDateTime(), true);
    co_await std::move(rescheduling);
}

QCoro::Task<> AutoBackupPage::chooseFolder()
{
    const QPointer<AutoBackupPage> self(this);
    const std::shared_ptr<AutoBackupScheduler> scheduler = container_.read(autoBackupSchedulerProvider);
    std::optional<AutoBackupFolder> folder;
    try {
        auto picking = scheduler->pickFolder();
        folder = co_await std::move(picking);
    } catch (...) {
        container_.read(errorReporterProvider)
            ->reportError(std::current_exception(), QString(), QStringLiteral("auto_backup_folder"));
        if (self)
            showAppMessage(&container_, this, appTextsOf(this).backupFailedUnknown());
        co_return;
    }
    // Ends quietly when the picker was dismissed, the page has closed or the settings are not
    // loaded.
    if (!folder || !self || !settings_)
        co_return;
    // Copied after the picker has closed, not before, so a change made while it was open is not
    // overwritten.
    AutoBackupSettings changed = *settings_;
    changed.folder = folder->uri;
    changed.folderName = folder->name;
    auto saving = save(changed);
    co_await std::move(saving);
}

// Switches the backup on, asking for a folder first if none is set. With no folder the settings
// are saved twice: once by chooseFolder with the new folder, then here with enabled set.
QCoro::Task<> AutoBackupPage::turnOn()
{
    const QPointer<AutoBackupPage> self(this);
    if (!settings_)
        co_return;
    if (!settings_->folder) {
        auto choosing = chooseFolder();
        co_await std::move(choosing);
        // chooseFolder returns nothing, so success is read from settings_: a folder is there only
        // if one was picked and saved. The page must be tested first, because settings_ belongs to
        // it.
        if (!self || !settings_ || !settings_->folder) {
            if (self)
                rebuild(); // the switch goes back off
            co_return;
        }
    }
    // Copied only now, so it includes a folder that chooseFolder has just stored.
    AutoBackupSettings changed = *settings_;
    changed.enabled = true;
    auto saving = save(changed);
    co_await std::move(saving);
    if (self)
        showAppMessage(&container_, this,
                       appTextsOf(this).backupAutoEnabledFirst(
                           runDateText(appTextsOf(this), nextAutoBackupRun(changed, QDateTime::currentDateTime()))));
}

// Draws the whole page again from settings_ and status_, so no row has to be updated by itself. It
// returns without drawing until load has stored the settings.
void AutoBackupPage::rebuild()
{
    if (!settings_)
        return;
    const AppLocalizations& texts = appTextsOf(this);
    const AppTheme& theme = appThemeOrLight(this);
    // A copy for drawing this pass. The row actions read settings_ again when they run, because it
    // may have changed by then.
    const AutoBackupSettings settings = *settings_;
    auto* content = setCentredScrollColumn(scroll_, kPageMaxWidth);
    content->setObjectName(QStringLiteral("autoBackupContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(0);
    std::shared_ptr<const ErrorReporter> reporter = container_.read(errorReporterProvider);
    const ErrorSink sink = [reporter](std::exception_ptr error) {
        reporter->reportError(error, QString(), QStringLiteral("auto_backup"));
    };
    const QPointer<AutoBackupPage> self(this);

    // The subtitle sums up the schedule only while the backup is on; otherwise it says that it is
    // off.
    enabled_ = new OptionSwitchRow(
        texts.backupAutoTurnOn(), settings.enabled ? scheduleSummary(texts, settings) : texts.backupAutoOff(),
        settings.enabled,
        [self, sink](bool on) {
            if (!self || !self->settings_)
                return;
            if (on) {
                runDetached(self->turnOn(), sink);
                return;
            }
            AutoBackupSettings off = *self->settings_;
            off.enabled = false;
            runDetached(self->save(off), sink);
        },
        content);
    enabled_->setObjectName(QStringLiteral("auto-enabled"));
    enabled_->setLeadingIcon(QStringLiteral("schedule_send"));
    column->addWidget(enabled_);
    // The card reads failedAt and failure without testing them, so this check may be true only
    // when both are set.
    if (autoBackupFailureShowing(status_))
        column->addWidget(autoBackupFailureCard(
            *status_.failedAt, *status_.failure,
            [self, sink] {
                if (self)
                    runDetached(self->chooseFolder(), sink);
            },
            content));

    // Builds one clickable row and appends it, so the order of the calls is the order on the page.
    // It captures rebuild's locals by reference and must not be kept beyond this call, while the
    // click handler takes copies of the action and the error sink.
    const auto tile = [&](const char* name, const QString& icon, const QString& title, const QString& subtitle,
                          std::function<QCoro::Task<>()> action) {
        auto* row = new SettingsTile(icon, title, subtitle, content);
        row->setObjectName(QString::fromLatin1(name));
        connect(row, &QAbstractButton::clicked, this, [action, sink] { runDetached(action(), sink); });
        column->addWidget(row);
        return row;
    };
    // Picks a choice and saves the settings with it changed; nothing when dismissed.
    const auto pickAndSave = [self](QString title, QStringList labels, int current,
                                    std::function<void(AutoBackupSettings&, int)> apply) {
        return [self, title, labels, current, apply]() -> QCoro::Task<> {
            auto choosing = chooseOption(self, title, labels, current);
            const std::optional<int> chosen = co_await std::move(choosing);
            if (!chosen || !self || !self->settings_)
                co_return;
            AutoBackupSettings changed = *self->settings_;
            // Changes the one field this row stands for and leaves the rest as they are in
            // settings_ at this moment.
            apply(changed, *chosen);
            auto saving = self->save(changed);
            co_await std::move(saving);
        };
    };

    // Three cases: no folder gives the prompt to choose one, a folder with a name shows that name,
    // and a folder with a missing or empty name shows a general text.
    const QString folderText = !settings.folder                  ? texts.backupAutoChooseFolder()
        : settings.folderName && !settings.folderName->isEmpty() ? *settings.folderName
                                                                 : texts.backupAutoFolderSelected();
    tile("auto-folder", QStringLiteral("folder"), texts.backupAutoFolder(), folderText, [self]() -> QCoro::Task<> {
        if (self) {
            auto choosing = self->chooseFolder();
            co_await std::move(choosing);
        }
    });
    // The order must match the numeric values of AutoBackupFrequency, since the list index is cast
    // straight to and from the enumeration. Index 1 is labelled weekly, so weekly must have the
    // value 1.
    const QStringList frequencies{frequencyLabel(texts, AutoBackupFrequency::daily),
                                  frequencyLabel(texts, AutoBackupFrequency::weekly),
                                  frequencyLabel(texts, AutoBackupFrequency::monthly)};
    tile("auto-frequency", QStringLiteral("repeat"), texts.backupAutoFrequency(),
         frequencyLabel(texts, settings.frequency),
         pickAndSave(texts.backupAutoFrequency(), frequencies, static_cast<int>(settings.frequency),
                     [](AutoBackupSettings& s, int i) { s.frequency = static_cast<AutoBackupFrequency>(i); }));
    // The weekday row exists only for weekly backups. Choosing another frequency hides it but does
    // not clear the stored weekday, which shows again on return.
    if (settings.frequency == AutoBackupFrequency::weekly) {
        QStringList weekdays;
        for (int day = 1; day <= 7; ++day)
            weekdays << weekdayName(texts, day);
        // Stored weekdays run from 1 to 7 but list indexes from 0 to 6, hence the shift both ways:
        // Sunday is stored as 7, ticked at index 6 and saved as 6 + 1 = 7.
        tile("auto-weekday", QStringLiteral("view_week"), texts.backupAutoDayOfWeek(),
             weekdayName(texts, settings.weekday),
             pickAndSave(texts.backupAutoDayOfWeek(), weekdays, settings.weekday - 1,
                         [](AutoBackupSettings& s, int i) { s.weekday = i + 1; }));
    }
    // Shown only for monthly backups. The number needs no shift, because chooseDayOfMonth takes
    // and returns the day itself.
    if (settings.frequency == AutoBackupFrequency::monthly)
        tile("auto-day", QStringLiteral("calendar_month"), texts.backupAutoDayOfMonth(),
             texts.backupAutoMonthDay(settings.day), [self]() -> QCoro::Task<> {
                 if (!self || !self->settings_)
                     co_return;
                 auto choosing = chooseDayOfMonth(self, self->settings_->day);
                 const std::optional<int> day = co_await std::move(choosing);
                 if (!day || !self || !self->settings_)
                     co_return;
                 AutoBackupSettings changed = *self->settings_;
                 changed.day = *day;
                 auto saving = self->save(changed);
                 co_await std::move(saving);
             });
    // The formatter wants a full date and time, so a fixed day is filled in and only the time of
    // day is shown.
    tile("auto-time", QStringLiteral("schedule"), texts.backupAutoTime(),
         DateTexts(texts).formatTimeOfDay(QDateTime(QDate(2024, 1, 1), QTime(settings.hour, settings.minute))),
         [self]() -> QCoro::Task<> {
             if (!self || !self->settings_)
                 co_return;
             auto picking = pickTimeOfDay(self, QTime(self->settings_->hour, self->settings_->minute));
             const std::optional<QTime> time = co_await std::move(picking);
             if (!time || !self || !self->settings_)
                 co_return;
             // Hour and minute come from the same answer and are saved together, so the backup is
             // rescheduled once.
             AutoBackupSettings changed = *self->settings_;
             changed.hour = time->hour();
             changed.minute = time->minute();
             auto saving = self->save(changed);
             co_await std::move(saving);
         });
    QStringList keeps;
    // Used when the stored count is not among the choices. A stored 4 matches nothing and leaves
    // index 1, so the dialog ticks 3 while the row itself still shows 4. A stored 10 gives index
    // 3.
    int currentKeep = 1;
    for (std::size_t i = 0; i < kKeepChoices.size(); ++i) {
        keeps << texts.backupKeepLatestCount(kKeepChoices[i]);
        if (kKeepChoices[i] == settings.keep)
            currentKeep = static_cast<int>(i);
    }
    // The index needs no range check here, because chooseOption returns only indexes below the
    // number of labels, and there is one label for each entry in kKeepChoices.
    tile("auto-keep", QStringLiteral("layers"), texts.backupKeepCount(), texts.backupKeepLatestCount(settings.keep),
         pickAndSave(texts.backupKeepCount(), keeps, currentKeep,
                     [](AutoBackupSettings& s, int i) { s.keep = kKeepChoices[static_cast<std::size_t>(i)]; }));

    column->addSpacing(12);
    const auto note = [&](const QString& text, const char* name) {
        QLabel* label = plainWrappedLabel(text, content);
        label->setObjectName(QString::fromLatin1(name));
        styleLabel(label, theme.text.bodyMedium, theme.scheme.onSurfaceVariant);
        column->addWidget(label);
        column->addSpacing(8);
    };
    // Worked out from the clock at each rebuild, so the date shown does not move on by itself
    // while the page stays open.
    if (settings.enabled)
        note(texts.backupAutoNextDate(runDateText(texts, nextAutoBackupRun(settings, QDateTime::currentDateTime()))),
             "auto-next");
    // Depends only on an earlier success, so the last backup is still shown after the switch is
    // turned off.
    if (status_.ok)
        note(texts.backupAutoLastDate(runDateText(texts, *status_.ok)), "auto-last");
    note(texts.backupAutoScheduleExplanation(settings.keep), "auto-info");
    // Takes up the spare height at the bottom, so on a tall window the rows stay together at the
    // top.
    column->addStretch(1);
}

} // namespace brivane
