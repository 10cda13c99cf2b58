/*
 * Runs the timetable import page, which moves between three stages: choosing a file, waiting for
 * the reader, and reviewing the lessons found. State lives in the stage, the error text and the
 * review object; rebuild() throws the body away and makes a new one from them, so handlers change
 * the state first and then rebuild. The long steps are coroutines started detached from button
 * clicks. The page can be closed or deleted while they wait, so they hold a guarded pointer and
 * look at it after resuming, before touching the page. Saving closes the page and leaves an undo
 * action in the window's snack bar.
 */
#include "app/planner_ui/timetable_import.h"

#include "app/ai/cloud_ai_notice.h"
#include "app/base/app_clock.h"
#include "app/base/app_state.h"
#include "app/base/error_reporting.h"
#include "app/base/text_helpers.h"
#include "app/l10n/app_texts_scope.h"
#include "app/pages/import/conversion_consent.h"
#include "app/pages/import/conversion_types.h"
#include "app/pages/import/office_converter.h"
#include "app/planner/planner_repository.h"
#include "app/planner_ui/planner_values.h"
#include "app/planner_ui/planner_widgets.h"
#include "app/planner_ui/timetable_screen.h"
#include "app/settings/ai_switches.h"
#include "app/ui/components/app_bar_button.h"
#include "app/ui/components/component_support.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/components/screen_header.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/await_dialog.h"
#include "platform/widgets/snack_bar_host.h"
#include "platform/widgets/themed_button.h"
#include "platform/widgets/widget_style.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace brivane {

namespace {

constexpr char32_t kFileGlyph = icons::fileText;
constexpr char32_t kImageGlyph = icons::image;
constexpr char32_t kRefreshGlyph = icons::refreshCw;
constexpr int kUndoMs = 8000;
constexpr int kSaveFailedMs = 4000;
constexpr int kMaxBodyWidth = 720;

QString readFailureText(const AppLocalizations& texts, TimetableReadFailure failure)
{
    // There is no default case, so a compiler can warn when a new failure has no text. The return
    // after the switch serves values outside the enum.
    switch (failure) {
    case TimetableReadFailure::notConfigured:
        return texts.aiOnlineUnavailableInThisVersion();
    case TimetableReadFailure::offline:
        return texts.aiOffline();
    case TimetableReadFailure::busy:
        return texts.aiBusy();
    case TimetableReadFailure::quota:
        return texts.aiRequestLimitReached();
    case TimetableReadFailure::blocked:
    case TimetableReadFailure::invalidResponse:
        return texts.plannerTimetableReadFailed();
    case TimetableReadFailure::notATimetable:
        return texts.plannerTimetableImportNotFound();
    case TimetableReadFailure::unsupportedFile:
        return texts.plannerTimetableFileUnreadable();
    }
    return texts.plannerTimetableReadFailed();
}

// Prefers the host registered with the messenger and otherwise searches the window that holds the
// context. The result can be null, so callers test it before showing anything.
SnackBarHost* snackHost(ProviderContainer* scope, QWidget* context)
{
    SnackBarHost* host = scope->read(scaffoldMessengerProvider)->host.data();
    if (!host && context && context->window())
        host = context->window()->findChild<SnackBarHost*>();
    return host;
}

// The whole-window page: Escape and the window's close go through the page's leave question.
class TimetableImportDialog : public EditorSheetDialog {
public:
    TimetableImportDialog(TimetableImportScreen* screen, QWidget* window)
        : EditorSheetDialog(screen, window)
        , screen_(screen)
    {
    }
    // Does not close the dialog itself while the page exists: the page decides, perhaps after a
    // question, and then ends the dialog through close(). It runs detached because reject() is
    // synchronous and cannot wait for the answer. Once the page is gone there is nobody to ask,
    // and the plain reject applies.
    void reject() override
    {
        if (screen_)
            runDetached(screen_->confirmLeaveTimetableImport());
        else
            EditorSheetDialog::reject();
    }

private:
    QPointer<TimetableImportScreen> screen_;
};

} // namespace

// Sets up only the fixed parts: the header, the close button and the course field. There is no
// body yet, and the title and tooltip are empty until retranslate() runs with texts available.
TimetableImportScreen::TimetableImportScreen(ProviderContainer& scope, QWidget* parent)
    : TranslatedScreen(parent)
    , scope_(scope)
    , header_(new ScreenHeader)
    , closeButton_(plannerIconButton(glyphs::close, QString(), {}, nullptr))
    , course_(new QLineEdit)
    , layout_(new QVBoxLayout(this))
    , openEditor_(showLessonEditor)
{
    setObjectName(QStringLiteral("timetableImportScreen"));
    course_->setObjectName(QStringLiteral("timetableCourse"));
    // The field is in no layout at first, so the page is made its parent here; buildChoose() later
    // borrows it for its own body.
    course_->setParent(this);
    closeButton_->setObjectName(QStringLiteral("timetableImportClose"));
    if (auto* button = qobject_cast<QAbstractButton*>(closeButton_))
        connect(button, &QAbstractButton::clicked, this, [this] { runDetached(confirmLeaveTimetableImport()); });
    header_->setLeading(closeButton_);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->addWidget(header_);
}

TimetableImportScreen::~TimetableImportScreen()
{
    closed_ = true;
}

// Labels get their text when they are created, so a change of language needs a whole new body. The
// typed course survives because that field is kept and only its placeholder is replaced.
void TimetableImportScreen::retranslate()
{
    if (!findAppTexts(this))
        return;
    const AppLocalizations& texts = appTextsOf(this);
    header_->setTitle(texts.plannerTimetableImportTitle());
    closeButton_->setToolTip(texts.close());
    course_->setPlaceholderText(texts.plannerTimetableImportProgramHint());
    rebuild();
}

void TimetableImportScreen::close()
{
    if (closed_)
        return;
    // Set before the callback runs, so a second close() from inside it returns at once, and
    // coroutines that resume later see that the page is finished. With onClose set, the
    // surrounding dialog is left to the callback.
    closed_ = true;
    if (onClose) {
        onClose();
        return;
    }
    if (auto* dialog = qobject_cast<QDialog*>(window()))
        dialog->done(QDialog::Accepted);
}

void TimetableImportScreen::report(std::exception_ptr error, const QString& label) const
{
    if (const auto reporter = scope_.read(errorReporterProvider))
        reporter->reportError(error, QString(), label);
}

// Ends a failed run by going back to the file choice, where buildChoose() shows the text in a
// notice card. Callers that want the error logged call report() first.
void TimetableImportScreen::fail(const QString& text)
{
    stage_ = Stage::choose;
    errorText_ = text;
    rebuild();
}

// Read afresh at each use, so subjects added while the page is open are seen. A provider that has
// no value yet counts as an empty list.
std::vector<Subject> TimetableImportScreen::currentSubjects() const
{
    return scope_.read(subjectsProvider).valueOr({});
}

// These are the candidates for ending, whatever the checkbox says. Before saving, the list goes
// through the review object's own eventsToEnd(), while the replace row counts it as it is.
std::vector<PlannerEvent> TimetableImportScreen::eventsToEnd() const
{
    return currentTimetableEvents(scope_.read(plannerEventsProvider).valueOr({}), scope_.read(appClockProvider)());
}

// --- The run -------------------------------------------------------------------------------

QCoro::Task<> TimetableImportScreen::startTimetableImport(TimetableSource source)
{
    // The page may be deleted during any co_await below. After each one, self is tested before
    // closed_, because reading closed_ through a deleted page would be invalid; a closed page also
    // ends the run without a message.
    QPointer<TimetableImportScreen> self(this);
    ProviderContainer* scope = &scope_;
    const AppLocalizations& texts = appTextsOf(this);
    // The shared pointer is kept in the coroutine, so the reader stays alive for the whole read
    // even if the provider lets go of it.
    const std::shared_ptr<TimetableReader> reader = scope->read(timetableReaderProvider);
    if (!reader) {
        errorText_ = texts.aiOnlineUnavailableInThisVersion();
        rebuild();
        co_return;
    }
    // Both this check and the one for a reader come before the cloud notice, so nobody is asked to
    // accept something that cannot run for them.
    if (!isAdultBand(scope->read(ageBandProvider))) {
        errorText_ = texts.aiAdultsOnly();
        rebuild();
        co_return;
    }
    auto notice = confirmCloudAiNotice(this, scope);
    const bool accepted = co_await notice;
    if (!self || self->closed_ || !accepted)
        co_return;

    const bool canConvert = scope->read(officeConverterProvider) != nullptr;
    const TimetableFilePicker pick = scope->read(timetableFilePickerProvider);
    TimetableConversion convert;
    // The function is set only when a converter exists, and the picker uses its presence both to
    // decide which extensions to offer and whether to convert. If the page is gone it returns
    // none, which the picker treats as a cancel and cleans up after.
    if (canConvert)
        convert = [self](QString path, QString name) -> QCoro::Task<std::optional<QString>> {
            if (!self)
                co_return std::nullopt;
            auto converting = self->convertForTimetable(std::move(path), std::move(name));
            co_return co_await converting;
        };
    std::optional<TimetableFile> file;
    try {
        auto picking = pick(this, scope, source, convert);
        file = co_await picking;
    } catch (const DocumentConversionException& error) {
        if (!self || self->closed_)
            co_return;
        // Only these two conversion failures go to the error reporter; the other kinds are just
        // shown on the page.
        if (error.failure() == ConversionFailure::failed || error.failure() == ConversionFailure::unreadable)
            self->report(std::current_exception(), QStringLiteral("convert"));
        self->fail(conversionFailureText(appTextsOf(self), error.failure()).value_or(QString()));
        co_return;
    } catch (...) {
        if (!self || self->closed_)
            co_return;
        self->report(std::current_exception(), QStringLiteral("timetable_pick"));
        self->fail(appTextsOf(self).plannerTimetableFileUnreadable());
        co_return;
    }
    // No file means the student cancelled, which is not an error, so nothing is reported or shown.
    if (!self || self->closed_ || !file)
        co_return;

    self->stage_ = Stage::reading;
    // Clearing the old message here also keeps it from coming back when readAgain() returns to the
    // choose stage after a successful read.
    self->errorText_.reset();
    self->rebuild();
    // The field is hidden in the reading stage but still holds its text, so it can be read after
    // the rebuild.
    const QString hint = self->course_->text();
    const QString language = appTextsOf(self).localeName();
    try {
        auto reading = reader->readTimetable(std::move(*file), hint, language);
        const TimetableReadResult result = co_await reading;
        if (!self || self->closed_)
            co_return;
        self->applyTimetableReadResult(result);
    } catch (const TimetableReadException& error) {
        if (!self || self->closed_)
            co_return;
        // An invalid or blocked answer is reported as well as shown. Being offline, busy or over
        // the quota, or a file that holds no timetable, is an expected outcome and only gets its
        // text.
        if (error.failure() == TimetableReadFailure::invalidResponse ||
            error.failure() == TimetableReadFailure::blocked)
            self->report(std::current_exception(), QStringLiteral("timetable_import"));
        self->fail(readFailureText(appTextsOf(self), error.failure()));
    } catch (...) {
        if (!self || self->closed_)
            co_return;
        self->report(std::current_exception(), QStringLiteral("timetable_import"));
        self->fail(appTextsOf(self).plannerTimetableReadFailed());
    }
}

// Called by the picker between picking and reading. It returns the path to read, or none to
// cancel. An exception from the converter passes through the picker, which deletes the picked
// copy, and ends in the conversion handler of startTimetableImport().
QCoro::Task<std::optional<QString>> TimetableImportScreen::convertForTimetable(QString path, QString name)
{
    QPointer<TimetableImportScreen> self(this);
    // Copied to a local because the page may be gone after the consent question; from then on the
    // code must not reach members through this.
    ProviderContainer* scope = &scope_;
    // A file of no convertible type needs no consent and no conversion: its own path goes back and
    // the picker reads it directly.
    const std::optional<ConvertibleType> type = detectConvertibleType(path, name);
    if (!type)
        co_return path;
    if (closed_)
        co_return std::nullopt;
    auto consent = confirmDriveConversion(this, scope);
    const bool given = co_await consent;
    if (!given)
        co_return std::nullopt;
    // Only the display depends on the page still being open. The waiting stage starts after
    // consent, so the file choice stays visible behind the question.
    if (self && !self->closed_) {
        self->stage_ = Stage::reading;
        self->errorText_.reset();
        self->rebuild();
    }
    auto converting = convertOfficeFileToPdf(scope->read(officeConverterProvider), path, name, *type);
    co_return co_await converting;
}

void TimetableImportScreen::applyTimetableReadResult(const TimetableReadResult& result)
{
    // Each read result makes a new review, so edits, subject choices and period from an earlier
    // read do not carry over. The clock and the present subjects are passed in for its starting
    // values.
    review_ = TimetableReview::fromReadResult(result, scope_.read(appClockProvider)(), currentSubjects());
    stage_ = Stage::review;
    rebuild();
}

void TimetableImportScreen::setImportedLessons(std::vector<TimetableLesson> lessons)
{
    review_.setLessons(std::move(lessons), currentSubjects());
    rebuild();
}

QCoro::Task<> TimetableImportScreen::editImportedLesson(std::optional<int> index)
{
    QPointer<TimetableImportScreen> self(this);
    // The index is settled once, before the editor opens. The lesson shown in the editor and the
    // one changed after the wait are therefore found with the same value; none stands for a new
    // lesson.
    index = review_.editedIndex(index);
    const std::optional<TimetableLesson> lesson = review_.lessonAt(index);
    LessonEditorOpener open = openEditor_;
    auto editing = open(this, lesson);
    const std::optional<LessonEditorResult> result = co_await editing;
    if (!self || self->closed_ || !result)
        co_return;
    self->review_.applyEdit(index, result->lesson, self->currentSubjects());
    self->rebuild();
}

// The rows must be rebuilt after a removal because their handlers hold positions in the list. With
// lessons 0, 1 and 2, removing 1 moves the last lesson to position 1, and its old row would still
// act on 2. When the review removes nothing, the body stays as it is.
void TimetableImportScreen::removeImportedLesson(int index)
{
    if (review_.removeLesson(index, currentSubjects()))
        rebuild();
}

// Saves the reviewed lessons, then closes the page and offers the undo. The first check also stops
// a second click while a save is running. If the save fails, the page stays open with the review
// unchanged, so the student can try again.
QCoro::Task<> TimetableImportScreen::createImportedTimetable()
{
    if (!review_.canCreate(saving_))
        co_return;
    QPointer<TimetableImportScreen> self(this);
    ProviderContainer* scope = &scope_;
    // The texts now: the page may be gone when the save ends.
    const AppLocalizations& texts = appTextsOf(this);
    const QString createdText = texts.plannerTimetableCreated(int(review_.lessons().size()));
    const QString undoLabel = texts.undo();
    const QString failedText = texts.plannerTimetableSaveFailed();
    // Looked up while the page is still in its window, since it may be gone after the save. The
    // host itself can also disappear meanwhile, hence the guarded pointer and the test before use.
    QPointer<SnackBarHost> host(snackHost(scope, this));
    // While this is set, the create button is disabled by the rebuild and
    // confirmLeaveTimetableImport() ignores requests to leave.
    saving_ = true;
    rebuild();
    const std::shared_ptr<PlannerRepository> repository = scope->read(plannerRepositoryProvider);
    try {
        // The save gets the events that the review chose from the current ones, so the checkbox
        // takes effect here and not when it is toggled.
        auto saving = saveImportedTimetable(*repository, review_.classStart(), review_.lessons(),
                                            review_.eventsToEnd(eventsToEnd()), currentSubjects(),
                                            review_.subjectChoices(), review_.classEnd(), subjectColorPalette());
        TimetableImportUndo undo = co_await saving;
        if (self)
            self->close();
        if (host) {
            SnackBarRequest snack;
            snack.message = createdText;
            snack.durationMs = kUndoMs;
            snack.actionLabel = undoLabel;
            // The action can be pressed long after the page has closed, so it captures the
            // repository and the undo data by value and nothing of the page.
            snack.onAction = [repository, undo, scope] { runReporting(scope, undoTimetableImport(*repository, undo)); };
            host->showSnackBar(std::move(snack));
        }
    } catch (...) {
        // The error is reported even when the page has gone; the message and the re-enabled button
        // make sense only while it is open.
        if (const auto reporter = scope->read(errorReporterProvider))
            reporter->reportError(std::current_exception(), QString(), QStringLiteral("timetable_save"));
        if (self && !self->closed_) {
            self->saving_ = false;
            self->rebuild();
            if (host) {
                SnackBarRequest snack;
                snack.message = failedText;
                snack.durationMs = kSaveFailedMs;
                host->showSnackBar(std::move(snack));
            }
        }
    }
}

// Every way out of the page comes here: the header's close button, Escape and closing the window.
// Only the review stage asks, since leaving it loses the lessons found. A read still running when
// the page closes finds closed_ set and drops its result.
QCoro::Task<> TimetableImportScreen::confirmLeaveTimetableImport()
{
    if (closed_)
        co_return;
    if (stage_ != Stage::review) {
        close();
        co_return;
    }
    if (saving_)
        co_return;
    QPointer<TimetableImportScreen> self(this);
    const AppLocalizations& texts = appTextsOf(this);
    auto asking = confirmAction(this, texts.plannerTimetableLeaveTitle(), texts.plannerTimetableLeaveMessage(),
                                texts.plannerTimetableLeave());
    const bool leave = co_await asking;
    // The saving flag is tested again because the state may have changed while the question was
    // open.
    if (self && leave && !self->saving_)
        self->close();
}

// Only the stage changes. The course text is kept, so the student can name the course and pick the
// file again, and the old review stays until a new result replaces it.
void TimetableImportScreen::readAgain()
{
    stage_ = Stage::choose;
    rebuild();
}

void TimetableImportScreen::setClassStart(QDateTime day)
{
    // The date fields copy their text when they are built, so both period setters need a rebuild
    // to show the new day.
    review_.setClassStart(day);
    rebuild();
}

void TimetableImportScreen::setClassEnd(std::optional<QDateTime> day)
{
    review_.setClassEnd(day);
    rebuild();
}

void TimetableImportScreen::setReplaceCurrent(bool on)
{
    // No rebuild is needed here or for a subject choice: the checkbox or combo box already shows
    // what was picked, and the review is only told of it.
    review_.setReplaceCurrent(on);
}

void TimetableImportScreen::setSubjectChoice(const QString& name, std::optional<QString> id)
{
    review_.setSubjectChoice(name, std::move(id));
}

// --- Stages --------------------------------------------------------------------------------

void TimetableImportScreen::rebuild()
{
    // Without texts no body can be made; retranslate() calls again once they are there. A closed
    // page is not redrawn, so late callers do no harm.
    if (!findAppTexts(this) || closed_)
        return;
    // The course field lives as long as the page: take it out of the old body first.
    course_->setParent(this);
    // As a child of the page outside any layout, the field would otherwise be drawn over the other
    // stages. buildChoose() shows it again.
    course_->hide();
    QWidget* next = nullptr;
    switch (stage_) {
    case Stage::choose:
        next = buildChoose();
        break;
    case Stage::reading:
        next = buildReading();
        break;
    case Stage::review:
        next = buildReview();
        break;
    }
    next->setObjectName(QStringLiteral("timetableImportBody"));
    if (body_) {
        // replaceWidget() returns the layout item of the old body, which then belongs to the
        // caller, so it is deleted here. The old widget itself is not deleted by this.
        delete layout_->replaceWidget(body_, next);
        body_->hide();
        // Deletion waits for the event loop because a rebuild often starts in a click handler of a
        // button inside the old body, such as a lesson's bin. Deleting it at once would destroy
        // the sender during its own signal.
        body_->deleteLater();
    } else {
        layout_->addWidget(next, 1);
    }
    body_ = next;
}

namespace {

// A scrolling column at most 720 wide, centred.
std::pair<QScrollArea*, QVBoxLayout*> pageColumn(QWidget* owner)
{
    // The scroll area is returned without a parent and must be put in a layout by the caller,
    // while the column is where the caller adds its content.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The owner is the parent only until setWidget() moves this widget into the scroll area.
    auto* outer = new QWidget(owner);
    auto* row = new QHBoxLayout(outer);
    row->setContentsMargins(16, 8, 16, 24);
    auto* inner = new QWidget;
    inner->setMaximumWidth(kMaxBodyWidth);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    row->addWidget(inner, 1, Qt::AlignTop);
    scroll->setWidget(outer);
    return {scroll, column};
}

} // namespace

// The first stage, and also where failed runs end. Both buttons start the same coroutine and
// differ only in the source they pass.
QWidget* TimetableImportScreen::buildChoose()
{
    const AppLocalizations& texts = appTextsOf(this);
    const AppPalette& palette = appPaletteOf(this);
    auto [scroll, column] = pageColumn(this);
    QLabel* icon = plannerLabel(glyphText(glyphs::calendarDays), components::iconFont(56), palette.primary);
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    QLabel* intro = plannerLabel(texts.plannerTimetableImportIntro(), bodyTextStyle(palette).font(), palette.title);
    intro->setWordWrap(true);
    column->addWidget(intro);
    column->addWidget(
        plannerLabel(glyphText(glyphs::school) + QStringLiteral("  ") + texts.plannerTimetableImportProgramLabel(),
                     smallTextStyle(palette).font(), palette.secondaryText));
    // Adding the field moves it from the page into this body, so rebuild() has to take it back
    // before the body is deleted.
    column->addWidget(course_);
    course_->show();
    // Without the online AI nothing can read a file: say so before the student looks for one.
    const bool canRead = scope_.read(timetableReaderProvider) != nullptr;
    // A missing reader outranks an earlier error, as both buttons are then disabled and the error
    // could not be acted on.
    const std::optional<QString> notice = canRead ? errorText_ : texts.aiOnlineUnavailableInThisVersion();
    if (notice) {
        QWidget* card = noticeCard(glyphs::alert, *notice);
        card->setObjectName(QStringLiteral("timetableImportError"));
        column->addWidget(card);
    }
    QPointer<TimetableImportScreen> self(this);
    const auto start = [self](TimetableSource source) {
        if (self)
            runDetached(self->startTimetableImport(source));
    };
    auto* file = new ThemedButton(texts.plannerTimetableImportChooseFile(), ThemedButton::Kind::filled);
    file->setObjectName(QStringLiteral("timetableChooseFile"));
    file->setIconGlyph(glyphText(kFileGlyph));
    file->setEnabled(canRead);
    // This source stands for documents in general: the picker also offers office files when a
    // converter exists.
    connect(file, &QPushButton::clicked, this, [start] { start(TimetableSource::pdf); });
    column->addWidget(file);
    auto* photo = new ThemedButton(texts.plannerTimetableImportChoosePhoto(), ThemedButton::Kind::outlined);
    photo->setObjectName(QStringLiteral("timetableChoosePhoto"));
    photo->setIconGlyph(glyphText(kImageGlyph));
    photo->setEnabled(canRead);
    connect(photo, &QPushButton::clicked, this, [start] { start(TimetableSource::photo); });
    column->addWidget(photo);
    // The desktop has no camera to take a photo with.
    column->addStretch(1);
    return scroll;
}

// Shown during both conversion and reading. It has no cancel button of its own; the header's close
// button leaves at once in this stage.
QWidget* TimetableImportScreen::buildReading()
{
    const AppLocalizations& texts = appTextsOf(this);
    const AppPalette& palette = appPaletteOf(this);
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(12);
    column->addStretch(1);
    auto* progress = new QProgressBar;
    // An equal minimum and maximum of 0 makes Qt show a moving busy bar, as no progress is known.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumWidth(240);
    column->addWidget(progress, 0, Qt::AlignHCenter);
    QLabel* title =
        plannerLabel(texts.plannerTimetableImportReading(), widgetStyleOf(this).textFont(17, 700), palette.title);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    QLabel* wait =
        plannerLabel(texts.plannerTimetableImportWait(), bodyTextStyle(palette).font(), palette.secondaryText);
    wait->setAlignment(Qt::AlignCenter);
    wait->setWordWrap(true);
    column->addWidget(wait);
    column->addStretch(2);
    return box;
}

// Lays out the whole review from the review object. Nothing is kept in the widgets themselves, so
// a rebuild after an edit loses no choice the student has made.
QWidget* TimetableImportScreen::buildReview()
{
    const AppLocalizations& texts = appTextsOf(this);
    QPointer<TimetableImportScreen> self(this);
    auto* page = new QWidget(this);
    auto* pageColumnLayout = new QVBoxLayout(page);
    pageColumnLayout->setContentsMargins(0, 0, 0, 0);
    auto [scroll, column] = pageColumn(page);
    pageColumnLayout->addWidget(scroll, 1);

    column->addWidget(cardGroup({buildFound()}, page));
    column->addWidget(sectionHeader(texts.plannerTimetableClassPeriod(), std::nullopt, nullptr, std::nullopt, page));
    column->addWidget(buildPeriod());
    // The row is null when there is no current timetable, and a null widget must not be added to
    // the layout.
    if (QWidget* replace = buildReplaceRow())
        column->addWidget(replace);
    addSubjectFields(column, page);
    addLessonDays(column, page);

    auto* add = new ThemedButton(texts.plannerTimetableAddClass(), ThemedButton::Kind::text);
    add->setObjectName(QStringLiteral("timetableAddLesson"));
    add->setIconGlyph(glyphText(glyphs::plus));
    connect(add, &QPushButton::clicked, this, [self] {
        if (self)
            runDetached(self->editImportedLesson(std::nullopt));
    });
    column->addWidget(add, 0, Qt::AlignLeft);
    column->addStretch(1);

    // Creating stays outside the scrolling part.
    auto* create =
        new ThemedButton(texts.plannerTimetableCreateButton(int(review_.lessons().size())), ThemedButton::Kind::filled);
    create->setObjectName(QStringLiteral("timetableCreate"));
    create->setIconGlyph(glyphText(glyphs::checkCheck));
    // Computed at build time, so whatever affects it, such as removing a lesson or starting a
    // save, has to be followed by a rebuild.
    create->setEnabled(review_.canCreate(saving_));
    connect(create, &QPushButton::clicked, this, [self] {
        if (self)
            runDetached(self->createImportedTimetable());
    });
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(16, 8, 16, 16);
    bottom->addWidget(create, 1);
    pageColumnLayout->addLayout(bottom);
    return page;
}

// What was found, and the way back when the file held more than one timetable.
QWidget* TimetableImportScreen::buildFound()
{
    const AppLocalizations& texts = appTextsOf(this);
    const AppPalette& palette = appPaletteOf(this);
    QPointer<TimetableImportScreen> self(this);
    auto* found = new QWidget;
    auto* foundColumn = new QVBoxLayout(found);
    QLabel* summary = plannerLabel(texts.plannerTimetableFoundClasses(int(review_.lessons().size())),
                                   bodyTextStyle(palette).font(), palette.title);
    summary->setObjectName(QStringLiteral("timetableFound"));
    summary->setWordWrap(true);
    foundColumn->addWidget(summary);
    // With a single timetable the summary is enough, and the button for reading again is left out.
    if (!review_.severalTimetables())
        return found;
    QLabel* several = plannerLabel(texts.plannerTimetableSeveralProgramsUsedFirst(), bodyTextStyle(palette).font(),
                                   appThemeOrLight(this).scheme.error);
    several->setWordWrap(true);
    foundColumn->addWidget(several);
    auto* again = new ThemedButton(texts.plannerTimetableReadAgain(), ThemedButton::Kind::text);
    again->setObjectName(QStringLiteral("timetableReadAgain"));
    again->setIconGlyph(glyphText(kRefreshGlyph));
    connect(again, &QPushButton::clicked, this, [self] {
        if (self)
            self->readAgain();
    });
    foundColumn->addWidget(again, 0, Qt::AlignRight);
    return found;
}

QWidget* TimetableImportScreen::buildPeriod()
{
    const AppLocalizations& texts = appTextsOf(this);
    const DateTexts dates(texts);
    QPointer<TimetableImportScreen> self(this);
    auto* period = new QWidget;
    // The fields are made under the page: the end's clear button takes its tooltip from the
    // page's texts as it is made.
    auto* periodRow = new QHBoxLayout(period);
    periodRow->setContentsMargins(0, 0, 0, 0);
    periodRow->setSpacing(16);
    auto* from = new PickerField(
        texts.plannerTimetablePeriodFrom(), formatWeekdayDate(dates, review_.classStart()),
        [self] {
            if (!self)
                return;
            // The pointer is passed as a parameter and not captured: a coroutine copies its
            // parameters into its own frame, but captures stay in the lambda object, a temporary
            // that is gone before the date is picked.
            runDetached([](QPointer<TimetableImportScreen> self) -> QCoro::Task<> {
                auto picking = pickDate(self, self->review_.classStart());
                const std::optional<QDateTime> day = co_await picking;
                if (self && day)
                    self->setClassStart(*day);
            }(self));
        },
        glyphs::calendar, {}, this);
    from->setObjectName(QStringLiteral("timetableFrom"));
    std::function<void()> clear;
    // Without an end date the function stays empty, so the field receives no clear action when
    // there is nothing to clear.
    if (review_.classEnd())
        clear = [self] {
            if (self)
                self->setClassEnd(std::nullopt);
        };
    const std::optional<QDateTime>& end = review_.classEnd();
    auto* until = new PickerField(
        texts.plannerRepeatUntil(), end ? formatWeekdayDate(dates, *end) : texts.plannerRepeatNoEnd(),
        [self] {
            if (!self)
                return;
            runDetached([](QPointer<TimetableImportScreen> self) -> QCoro::Task<> {
                const QDate first = self->review_.classStart().date();
                // Days before the start cannot be chosen, but the start day itself can: for a
                // start on a Monday, that Monday passes and the Sunday before does not. The start
                // is copied, so the check does not depend on the page.
                auto picking = pickDate(self, self->review_.endPickerDay(), [first](QDate d) { return d >= first; });
                const std::optional<QDateTime> day = co_await picking;
                if (self && day)
                    self->setClassEnd(*day);
            }(self));
        },
        glyphs::calendar, clear, this);
    until->setObjectName(QStringLiteral("timetableUntil"));
    periodRow->addWidget(from, 1);
    periodRow->addWidget(until, 1);
    return period;
}

// The question whether the current timetable ends; none when there is no current timetable.
QWidget* TimetableImportScreen::buildReplaceRow()
{
    // The count ignores the checkbox, so the row keeps its number and does not vanish when the
    // student unticks it.
    const int current = int(eventsToEnd().size());
    if (current == 0)
        return nullptr;
    const AppLocalizations& texts = appTextsOf(this);
    const AppPalette& palette = appPaletteOf(this);
    QPointer<TimetableImportScreen> self(this);
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* words = new QVBoxLayout;
    words->addWidget(
        plannerLabel(texts.plannerTimetableReplaceCurrent(), bodyTextStyle(palette).font(), palette.title));
    QLabel* sub = plannerLabel(texts.plannerTimetableCurrentClassesEnd(current), smallTextStyle(palette).font(),
                               palette.secondaryText);
    sub->setWordWrap(true);
    words->addWidget(sub);
    line->addLayout(words, 1);
    auto* box = new QCheckBox;
    box->setObjectName(QStringLiteral("timetableReplace"));
    // Set before the signal is connected, so restoring the stored choice does not count as a new
    // one.
    box->setChecked(review_.replaceCurrent());
    connect(box, &QCheckBox::toggled, this, [self](bool on) {
        if (self)
            self->setReplaceCurrent(on);
    });
    line->addWidget(box);
    return row;
}

void TimetableImportScreen::addSubjectFields(QVBoxLayout* column, QWidget* page)
{
    const AppLocalizations& texts = appTextsOf(this);
    const AppPalette& palette = appPaletteOf(this);
    QPointer<TimetableImportScreen> self(this);
    // One copy of the subjects fills every combo box and is also used to find the selected index,
    // so positions agree even if the provider changes later.
    const std::vector<Subject> subjects = currentSubjects();
    const QStringList names = review_.subjectNames();
    if (!names.isEmpty())
        column->addWidget(sectionHeader(texts.plannerTimetableSubjects(), std::nullopt, nullptr, std::nullopt, page));
    for (const QString& name : names) {
        auto* combo = new QComboBox;
        combo->setObjectName(QStringLiteral("subject-") + name + QLatin1Char('-') +
                             review_.subjectChoices().value(name).value_or(QStringLiteral("null")));
        // The first entry means a new subject and carries an empty id. The existing ones follow in
        // order, so with three subjects the entries run from 0 to 3 and the second subject is at
        // index 2.
        combo->addItem(texts.plannerNewSubject(), QString());
        for (const Subject& subject : subjects) {
            QPixmap dot(10, 10);
            dot.fill(Qt::transparent);
            {
                QPainter painter(&dot);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setBrush(QColor::fromRgba(subject.colorArgb));
                painter.setPen(Qt::NoPen);
                painter.drawEllipse(0, 0, 10, 10);
            }
            combo->addItem(QIcon(dot), subject.name, subject.id);
        }
        combo->setCurrentIndex(review_.subjectChoiceIndex(name, subjects));
        // activated is sent only when the user picks an entry, not for setCurrentIndex(), so
        // building the box changes no choice.
        connect(combo, &QComboBox::activated, this, [self, combo, name](int index) {
            if (!self)
                return;
            const QString id = combo->itemData(index).toString();
            // The empty id of the first entry becomes none, which is how the review stores the
            // choice of a new subject.
            self->setSubjectChoice(name, id.isEmpty() ? std::nullopt : std::optional<QString>(id));
        });
        column->addWidget(plannerLabel(name, smallTextStyle(palette).font(), palette.secondaryText));
        column->addWidget(combo);
    }
}

void TimetableImportScreen::addLessonDays(QVBoxLayout* column, QWidget* page)
{
    const AppLocalizations& texts = appTextsOf(this);
    const AppPalette& palette = appPaletteOf(this);
    const DateTexts dates(texts);
    if (review_.lessons().empty()) {
        QLabel* none =
            plannerLabel(texts.plannerTimetableNoClasses(), bodyTextStyle(palette).font(), palette.secondaryText);
        none->setObjectName(QStringLiteral("timetableNoLessons"));
        none->setWordWrap(true);
        column->addWidget(none);
    }
    // The groups hold positions in the review's full lesson list and not positions within the day,
    // because editing and removing work on the full list.
    for (const auto& [day, indices] : review_.lessonsByWeekday()) {
        QList<QWidget*> rows;
        for (const int index : indices)
            rows << buildLessonRow(index);
        column->addWidget(
            sectionHeader(capitalizeFirst(weekdayName(dates, day)), std::nullopt, nullptr, std::nullopt, page));
        column->addWidget(cardGroup(rows, page));
    }
}

// One lesson: tapping edits it, the bin removes it.
QWidget* TimetableImportScreen::buildLessonRow(int index)
{
    const AppLocalizations& texts = appTextsOf(this);
    const AppPalette& palette = appPaletteOf(this);
    const DateTexts dates(texts);
    QPointer<TimetableImportScreen> self(this);
    // The reference is used only while the row is built. The handlers capture the index, since the
    // list may have changed or moved by the time they run.
    const TimetableLesson& lesson = review_.lessons()[size_t(index)];
    auto* row = new TapAndMenu<QWidget>;
    row->setObjectName(QStringLiteral("timetableLessonRow"));
    row->setCursor(Qt::PointingHandCursor);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 8, 4, 8);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    QLabel* title = plannerLabel(lesson.subject, widgetStyleOf(this).textFont(15, 700), palette.title);
    // Ignoring the width hint lets a long subject be cut off at the edge instead of widening the
    // row; the page has no horizontal scroll bar to reach the rest.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    words->addWidget(title);
    QString detail = dates.formatTimeOfDay(minutesToClockTime(lesson.start)) + QChar(0x2013) +
        dates.formatTimeOfDay(minutesToClockTime(std::clamp(lesson.end, 0, 1439)));
    if (lesson.room)
        detail += QStringLiteral(" \u00B7 ") + *lesson.room;
    if (lesson.teacher)
        detail += QStringLiteral(" \u00B7 ") + *lesson.teacher;
    QLabel* detailLabel = plannerLabel(detail, captionTextStyle(palette).font(), palette.secondaryText);
    detailLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    words->addWidget(detailLabel);
    line->addLayout(words, 1);
    QWidget* remove = plannerIconButton(glyphs::trash, texts.plannerTimetableRemoveClass(), [self, index] {
        if (self)
            self->removeImportedLesson(index);
    });
    remove->setObjectName(QStringLiteral("timetableRemoveLesson"));
    line->addWidget(remove);
    row->onTap = [self, index] {
        if (self)
            runDetached(self->editImportedLesson(index));
    };
    return row;
}

// Opens the page over the window of the context and finishes when the dialog does; without a
// window it returns at once. onClose is left unset here, so the page's close() ends the dialog
// itself.
QCoro::Task<> showTimetableImport(QWidget* context, ProviderContainer* scope)
{
    if (!context || !context->window())
        co_return;
    auto* screen = new TimetableImportScreen(*scope);
    auto* dialog = new TimetableImportDialog(screen, context->window());
    auto waiting = awaitDialog(dialog);
    co_await waiting;
}

} // namespace brivane
