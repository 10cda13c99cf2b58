/*
 * Keeps the subject picker and the subjects sheet in step with subjectsProvider and carries the
 * student's changes to the planner repository. Both widgets listen to the provider and rebuild
 * from its list, so a write needs no direct call back into the sheet. A change starts in
 * SubjectEditorDialog, which stores its answer before it closes; askSubject hands that draft to
 * the create or edit flow, and the flow writes it. The flows wait while a dialog is open and
 * widgets may go in that time, so the callers here hold theirs through a QPointer.
 */
#include "app/planner_ui/subjects.h"

#include "app/l10n/app_texts_scope.h"
#include "app/planner/planner_repository.h"
#include "app/planner_ui/planner_state.h"
#include "app/planner_ui/planner_widgets.h"
#include "app/ui/components/color_swatch_picker.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/providers/provider_subscription.h"
#include "platform/widgets/await_dialog.h"
#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/toolkit_labels.h"
#include "platform/widgets/widget_style.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace brivane {

namespace {

QIcon dotIcon(QColor color)
{
    QPixmap pixmap(28, 28);
    // Set before the painter opens, so that it draws in logical units: the 14 by 14 circle then
    // covers the full 28 by 28 pixels.
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0, 0, 14, 14));
    return QIcon(pixmap);
}

// A reading of the moment, not a subscription. With no value to read it gives an empty list, and
// the editor dialog then leaves out its folder box.
std::vector<FolderOption> currentFolders(ProviderContainer* scope)
{
    return scope->read(folderOptionsProvider).valueOr({});
}

} // namespace

SubjectPicker::SubjectPicker(ProviderContainer* scope, std::optional<QString> value, QWidget* parent)
    : QWidget(parent)
    , scope_(scope)
    , value_(std::move(value))
{
    setObjectName(QStringLiteral("subjectPicker"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    const AppPalette& palette = appPaletteOf(parent);
    layout->addWidget(
        plannerLabel(glyphText(glyphs::palette), fontWithPixelSize(fonts::lucide, 20), palette.secondaryText));
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(
        plannerLabel(appTextsOf(parent).plannerSubject(), smallTextStyle(palette).font(), palette.secondaryText));
    // The column must stay the second item of this layout: rebuild finds it as itemAt(1) to swap
    // the box in it.
    layout->addLayout(column, 1);
    keepWhileAlive(this,
                   scope_->listen(
                       subjectsProvider,
                       [this](const auto&, const AsyncValue<std::vector<Subject>>& next) {
                           // A state without a value empties the list and the box falls back to
                           // None, but value_ keeps its id, so the choice shows again once the
                           // list holds it.
                           subjects_ = next.valueOr({});
                           rebuild();
                       },
                       true));
    subjects_ = scope_->read(subjectsProvider).valueOr({});
    rebuild();
    // rebuild swaps a box the column already holds and adds none itself, so the first one enters
    // the column here.
    column->addWidget(combo_);
}

QString SubjectPicker::fieldKey() const
{
    return combo_ ? combo_->objectName() : QString();
}

// Does not call onChanged, so an owner can set the value from its own handler without a loop.
void SubjectPicker::setValue(std::optional<QString> value)
{
    value_ = std::move(value);
    rebuild();
}

// Runs for a new list, a new value and after the dialog for a new subject. With value_ b and the
// subjects a and c, the box shows None under the key subject-0-null; once the list is a, b, c, the
// next run selects row 2 and the key ends in b.
void SubjectPicker::rebuild()
{
    // A field built afresh for its counter and shown value; the old one goes.
    std::optional<QString> shown;
    for (const Subject& subject : subjects_)
        if (value_ && subject.id == *value_)
            shown = subject.id;
    const QString key = QStringLiteral("subject-%1-%2").arg(counter_).arg(shown.value_or(QStringLiteral("null")));
    const AppLocalizations& texts = appTextsOf(this);
    QComboBox* old = combo_;
    combo_ = new QComboBox(this);
    combo_->setObjectName(key);
    // None carries an invalid QVariant, by which chooseIndex tells it from a subject. It must stay
    // at row 0, the fallback used below.
    combo_->addItem(texts.noneOption(), QVariant());
    for (const Subject& subject : subjects_)
        combo_->addItem(dotIcon(QColor::fromRgba(subject.colorArgb)), subject.name, subject.id);
    combo_->addItem(glyphText(glyphs::plus) + QStringLiteral("  ") + texts.plannerNewSubjectMenu(), kNewSubjectValue);
    combo_->setCurrentIndex(shown ? combo_->findData(*shown) : 0);
    // activated comes from the user alone, so the setCurrentIndex above reports no pick.
    connect(combo_, &QComboBox::activated, this, [this](int index) { chooseIndex(index); });
    if (old) {
        // The box is a child of the picker, since layouts do not own widgets; hence the way
        // through the picker's layout. replaceWidget hands over the item that held the old box,
        // which is deleted here. If the column does not hold that box it returns null, and
        // deleting null does nothing.
        if (auto* column = qobject_cast<QVBoxLayout*>(old->parentWidget()->layout()->itemAt(1)->layout()))
            delete column->replaceWidget(old, combo_);
        // The old box may be the sender of the signal that led here, so its deletion waits for the
        // event loop; hiding it keeps it out of sight until then.
        old->hide();
        old->deleteLater();
    }
}

// A plain pick leaves value_ alone and goes to onChanged, whose owner decides what the value
// becomes.
void SubjectPicker::chooseIndex(int index)
{
    const QVariant data = combo_->itemData(index);
    if (data.toString() != kNewSubjectValue) {
        if (onChanged)
            onChanged(data.isValid() ? std::optional<QString>(data.toString()) : std::nullopt);
        return;
    }
    // The coroutine gets the picker and the scope as parameters, which are copied into its frame;
    // captures would go with the closure while it still waits. The error handler holds the scope
    // itself, since the picker may be gone by then.
    runDetached(
        [](QPointer<SubjectPicker> self, ProviderContainer* scope) -> QCoro::Task<> {
            auto creating = createSubjectWithDialog(self, scope);
            const std::optional<Subject> created = co_await creating;
            // The picker can be destroyed while the dialog is open. A created subject is stored by
            // now; just the report to the owner falls away.
            if (!self)
                co_return;
            // Goes up after a cancel too, so the key changes from subject-0-null to
            // subject-1-null. Without the rebuild a cancelled dialog would leave the box on its
            // last row, the one for a new subject.
            ++self->counter_;
            const std::optional<QString> chosen = created ? std::optional<QString>(created->id) : self->value_;
            if (created) {
                // The list may not have re-emitted yet: show the new subject now.
                bool known = false;
                // The listener may have delivered the new subject during the wait; adding it again
                // would list it twice.
                for (const Subject& subject : self->subjects_)
                    known = known || subject.id == created->id;
                if (!known)
                    self->subjects_.push_back(*created);
            }
            // The owner may replace this picker in its handler, as the task editor does, so the
            // box is finished first and nothing of the picker is used after onChanged.
            self->rebuild();
            if (self->onChanged)
                self->onChanged(chosen);
        }(this, scope_),
        [scope = scope_](std::exception_ptr error) { reportPlannerError(scope, error); });
}

// Without a subject the dialog is for a new one. isNew_ then decides the title, the button text,
// the focus and whether a folder or an offer may change the colour.
SubjectEditorDialog::SubjectEditorDialog(std::optional<Subject> subject, std::vector<FolderOption> folders,
                                         QWidget* parent)
    : CardDialog(parent)
    , isNew_(!subject)
    , folders_(std::move(folders))
    , name_(new QLineEdit)
    , color_(subject ? subject->colorArgb : kDefaultSubjectColor)
    , folderId_(subject ? subject->folderId : std::nullopt)
{
    setObjectName(QStringLiteral("subjectEditorDialog"));
    const AppLocalizations& texts = appTextsOf(parent);
    const AppPalette& palette = appPaletteOf(parent);
    setTitle(isNew_ ? texts.plannerNewSubject() : texts.plannerEditSubject());
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(plannerLabel(texts.libraryName(), smallTextStyle(palette).font(), palette.secondaryText));
    name_->setObjectName(QStringLiteral("subjectName"));
    name_->setPlaceholderText(texts.plannerSubjectNameHint());
    name_->setText(subject ? subject->name : QString());
    column->addWidget(name_);
    column->addSpacing(8);
    column->addWidget(plannerLabel(texts.libraryColor(), smallTextStyle(palette).font(), palette.secondaryText));
    colors_ = new ColorSwatchPicker(color_);
    colors_->setObjectName(QStringLiteral("subjectColors"));
    connect(colors_, &ColorSwatchPicker::colorPicked, this, [this](QRgb color) { takeColor(color); });
    column->addWidget(colors_);
    // With no folders folder_ stays null, but folderId_ keeps the subject's folder, so saving does
    // not cut the tie.
    if (!folders_.empty()) {
        column->addSpacing(8);
        column->addWidget(
            plannerLabel(texts.plannerNotebookFolder(), smallTextStyle(palette).font(), palette.secondaryText));
        folder_ = new QComboBox;
        folder_->setObjectName(QStringLiteral("subjectFolder"));
        folder_->addItem(texts.noneOption(), QVariant());
        int shown = 0;
        for (const FolderOption& option : folders_) {
            folder_->addItem(QString(option.depth * 4, u' ') + option.name, option.id);
            // The row just added: after None and two folders count() is 3, so the second folder is
            // row 2.
            if (folderId_ && option.id == *folderId_)
                shown = folder_->count() - 1;
        }
        folder_->setCurrentIndex(shown);
        // Not sent by setCurrentIndex, so showing the stored folder does not count as a pick and
        // takes no colour.
        connect(folder_, &QComboBox::activated, this, [this](int index) { chooseFolder(index); });
        column->addWidget(folder_);
    }
    setContent(content, 380);
    addAction(toolkitLabelsFor(QLocale()).cancel, ThemedButton::Kind::text, QDialog::Rejected);
    confirm_ = addAction(isNew_ ? texts.create() : texts.save(), ThemedButton::Kind::filled, [this] { confirm(); });
    connect(name_, &QLineEdit::returnPressed, this, [this] { confirm(); });
    if (isNew_)
        name_->setFocus();
}

void SubjectEditorDialog::chooseFolder(int index)
{
    const QVariant data = folder_->itemData(index);
    folderId_ = data.isValid() ? std::optional<QString>(data.toString()) : std::nullopt;
    // Only a new subject takes its folder's colour; "None" never changes it.
    if (!isNew_ || !folderId_)
        return;
    // A folder without a colour leaves the current one. A folder's colour goes through takeColor
    // and so counts as the student's choice, which later offers do not replace.
    for (const FolderOption& option : folders_)
        if (option.id == *folderId_ && option.colorArgb)
            takeColor(*option.colorArgb);
}

// colorChosen_ is never set back, so from the first swatch or folder colour on, offerColor does
// nothing. color_ and the marked swatch are written together, because confirm saves color_ and
// does not ask the swatches.
void SubjectEditorDialog::takeColor(quint32 color)
{
    colorChosen_ = true;
    color_ = color;
    colors_->setSelectedColor(color);
}

// Leaves colorChosen_ false, so that a later offer can still replace this one.
void SubjectEditorDialog::offerColor(quint32 color)
{
    if (!isNew_ || colorChosen_)
        return;
    color_ = color;
    colors_->setSelectedColor(color);
}

void SubjectEditorDialog::confirm()
{
    const QString name = name_->text().trimmed();
    if (name.isEmpty())
        return;
    // Stored before done, which emits finished: askSubject copies the answer in its handler for
    // that signal. After a cancel answer_ stays empty.
    answer_ = SubjectDraft{color_, folderId_, name};
    done(QDialog::Accepted);
}

QCoro::Task<std::optional<SubjectDraft>> askSubject(QWidget* context, ProviderContainer* scope,
                                                    std::optional<Subject> subject)
{
    if (!context || !context->window())
        co_return std::nullopt;
    const bool isNew = !subject;
    QPointer<SubjectEditorDialog> dialog =
        new SubjectEditorDialog(std::move(subject), currentFolders(scope), context->window());
    if (isNew) {
        // Subjects added one after the other stay apart on the calendar. The list may still be
        // loading, or change while the dialog is open: the offer follows it.
        keepWhileAlive(dialog,
                       scope->listen(
                           subjectsProvider,
                           [dialog](const auto&, const AsyncValue<std::vector<Subject>>& next) {
                               // A state without a value is skipped; an empty list in its place
                               // could offer a colour that a subject already has.
                               const std::optional<std::vector<Subject>> subjects = next.valueOrNull();
                               if (!dialog || !subjects)
                                   return;
                               dialog->offerColor(offeredSubjectColor(*subjects));
                           },
                           true));
    }
    // Shared with the handler below, so the answer outlives the dialog, which may be gone when the
    // wait ends.
    auto answer = std::make_shared<std::optional<SubjectDraft>>();
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer] {
        if (dialog)
            *answer = dialog->answer();
    });
    auto asking = awaitDialog(dialog);
    const int code = co_await asking;
    co_return code == QDialog::Accepted ? *answer : std::nullopt;
}

QCoro::Task<std::optional<Subject>> createSubjectWithDialog(QWidget* context, ProviderContainer* scope)
{
    auto asking = askSubject(context, scope, std::nullopt);
    const std::optional<SubjectDraft> draft = co_await asking;
    if (!draft)
        co_return std::nullopt;
    // Read after the dialog, so a cancel never gets this far. The shared pointer stays in the
    // coroutine's frame and keeps the repository alive until the write has ended.
    const std::shared_ptr<PlannerRepository> repository = scope->read(plannerRepositoryProvider);
    auto inserting = repository->insertSubject(draft->name, draft->colorArgb, draft->folderId);
    co_return co_await inserting;
}

QCoro::Task<> editSubjectWithDialog(QWidget* context, ProviderContainer* scope, Subject subject)
{
    auto asking = askSubject(context, scope, subject);
    const std::optional<SubjectDraft> draft = co_await asking;
    if (!draft)
        co_return;
    // Starts from the given subject, so fields the dialog does not show keep their values. The
    // folder is copied even when empty, which is how picking None unties it.
    Subject changed = subject;
    changed.name = draft->name;
    changed.colorArgb = draft->colorArgb;
    changed.folderId = draft->folderId;
    const std::shared_ptr<PlannerRepository> repository = scope->read(plannerRepositoryProvider);
    co_await repository->updateSubject(changed);
}

QCoro::Task<> confirmAndDeleteSubject(QWidget* context, ProviderContainer* scope, Subject subject)
{
    if (!context)
        co_return;
    const AppLocalizations& texts = appTextsOf(context);
    auto asking = confirmAction(context, texts.plannerDeleteNamed(subject.name), texts.plannerDeleteSubjectHint());
    if (!co_await asking)
        co_return;
    const std::shared_ptr<PlannerRepository> repository = scope->read(plannerRepositoryProvider);
    co_await repository->deleteSubject(subject.id);
}

namespace {

// One subject of the sheet: tap edits, the bin deletes.
class SubjectListRow : public QWidget {
public:
    SubjectListRow(const Subject& subject, std::optional<QString> folderName, std::function<void()> onTap,
                   std::function<void()> onDelete, QWidget* parent)
        : QWidget(parent)
        , onTap_(std::move(onTap))
    {
        setObjectName(QStringLiteral("subjectRow"));
        setCursor(Qt::PointingHandCursor);
        const AppLocalizations& texts = appTextsOf(parent);
        const AppPalette& palette = appPaletteOf(parent);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 8, 0, 8);
        row->setSpacing(16);
        row->addWidget(new ColorDot(QColor::fromRgba(subject.colorArgb), 22));
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        QLabel* name = plannerLabel(subject.name, labelTextStyle(palette).font(), palette.title);
        name->setObjectName(QStringLiteral("subjectRowName"));
        column->addWidget(name);
        if (folderName)
            column->addWidget(plannerLabel(texts.plannerSubjectFolder(*folderName), smallTextStyle(palette).font(),
                                           palette.secondaryText));
        row->addLayout(column, 1);
        QWidget* remove = plannerIconButton(glyphs::trash, texts.plannerDeleteSubject(), std::move(onDelete), this, 36);
        remove->setObjectName(QStringLiteral("subjectRowDelete"));
        row->addWidget(remove);
    }

protected:
    // Taps on the name or the folder line land here as well, since a plain QLabel passes mouse
    // events on to its parent. Calling an empty std::function would throw, hence the test of
    // onTap_.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && onTap_)
            onTap_();
    }

private:
    std::function<void()> onTap_;
};

} // namespace

SubjectsSheet::SubjectsSheet(ProviderContainer* scope, QWidget* parent)
    : QWidget(parent)
    , scope_(scope)
    , list_(new QWidget)
{
    setObjectName(QStringLiteral("subjectsSheet"));
    const AppLocalizations& texts = appTextsOf(parent);
    const AppPalette& palette = appPaletteOf(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 8, 20, 20);
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->addWidget(plannerLabel(texts.plannerSubjectsTitle(), serifTitleStyle(palette, 22).font(), palette.title),
                      1);
    auto* add = new ThemedButton(texts.plannerNewSubject(), ThemedButton::Kind::text);
    add->setObjectName(QStringLiteral("subjectsSheetAdd"));
    add->setIconGlyph(glyphText(glyphs::plus));
    // The created subject is not used here: the provider's new list brings its row through
    // rebuild.
    connect(add, &QAbstractButton::clicked, this, [this] {
        runDetached(
            [](QPointer<SubjectsSheet> self, ProviderContainer* scope) -> QCoro::Task<> {
                auto creating = createSubjectWithDialog(self, scope);
                co_await creating;
            }(this, scope_),
            [scope = scope_](std::exception_ptr error) { reportPlannerError(scope, error); });
    });
    header->addWidget(add);
    column->addLayout(header);
    auto* listColumn = new QVBoxLayout(list_);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    column->addWidget(list_);
    column->addStretch(1);
    // Generic parameters let one handler serve both providers, whose value types differ. It
    // ignores what it is passed, as a row needs both lists and rebuild reads both.
    const auto refresh = [this](const auto&, const auto&) { rebuild(); };
    keepWhileAlive(this, scope_->listen(subjectsProvider, refresh));
    keepWhileAlive(this, scope_->listen(folderOptionsProvider, refresh));
    rebuild();
}

void SubjectsSheet::rebuild()
{
    QLayout* layout = list_->layout();
    // takeAt passes the item to the caller, and deleting an item leaves its widget alone, so both
    // are dealt with. The widget goes later, because a row can still be in its own mouse handler
    // when the list changes.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const std::vector<Subject> subjects = scope_->read(subjectsProvider).valueOr({});
    const std::vector<FolderOption> folders = currentFolders(scope_);
    const AppLocalizations& texts = appTextsOf(this);
    const AppPalette& palette = appPaletteOf(this);
    if (subjects.empty()) {
        QLabel* empty =
            plannerLabel(texts.plannerNoSubjectsHint(), bodyTextStyle(palette).font(), palette.secondaryText);
        empty->setObjectName(QStringLiteral("subjectsEmpty"));
        empty->setWordWrap(true);
        layout->addWidget(empty);
        return;
    }
    for (const Subject& subject : subjects) {
        std::optional<QString> folderName;
        // A folder id with no match among the options leaves folderName empty, and the row shows
        // no folder line.
        for (const FolderOption& option : folders)
            if (subject.folderId && option.id == *subject.folderId)
                folderName = option.name;
        QPointer<SubjectsSheet> self(this);
        ProviderContainer* scope = scope_;
        const auto onError = [scope](std::exception_ptr error) { reportPlannerError(scope, error); };
        // The sheet, not the row, is the context of the dialogs: the rebuild that follows a change
        // of the list deletes the row, perhaps while the flow still runs. The handlers copy the
        // subject, as the loop's reference ends with this method.
        layout->addWidget(new SubjectListRow(
            subject, folderName,
            [self, scope, subject, onError] {
                if (self)
                    runDetached(editSubjectWithDialog(self, scope, subject), onError);
            },
            [self, scope, subject, onError] {
                if (self)
                    runDetached(confirmAndDeleteSubject(self, scope, subject), onError);
            },
            list_));
    }
}

QCoro::Task<> showSubjectsSheet(QWidget* context, ProviderContainer* scope)
{
    if (!context || !context->window())
        co_return;
    auto* content = new SubjectsSheet(scope, context->window());
    ModalBottomSheet* sheet = ModalBottomSheet::open(context->window(), content);
    auto waiting = awaitSheet(sheet);
    co_await waiting;
}

} // namespace brivane
