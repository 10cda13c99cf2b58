/*
 * Keeps a list of short notes as one encoded text in the preference store and shows it on a card
 * with an input box. The controller starts in a loading state and fills it from the store on a
 * later turn; adds and deletes wait for that load, change a copy of the list and hand it to
 * saveQuickNotes. That sets the new state first and then queues the write. The card listens to the
 * state and rebuilds its rows on a change, so its buttons start a controller flow and leave the
 * rows alone.
 */
#include "app/planner_ui/quick_notes.h"

#include "app/base/app_clock.h"
#include "app/l10n/app_texts_scope.h"
#include "app/planner_ui/planner_widgets.h"
#include "app/settings/preference_store_provider.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/providers/provider_container.h"
#include "platform/providers/provider_subscription.h"

#include <QCoroTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QUuid>
#include <QVBoxLayout>

#include <chrono>

namespace brivane {

namespace {

// An empty step for the load gate: it runs once the load queued ahead of it has ended, so awaiting
// it means awaiting the load.
QCoro::Task<> noStep()
{
    co_return;
}

// The small round mark before a note.
class NoteDot : public QWidget {
public:
    NoteDot(QColor color, QWidget* parent = nullptr)
        : QWidget(parent)
        , color_(color)
    {
        // showNotes centres the dot on a text line by subtracting this same 6, so the two change
        // together.
        setFixedSize(6, 6);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_);
        painter.drawEllipse(rect());
    }

private:
    QColor color_;
};

} // namespace

// --- Controller ----------------------------------------------------------------------------

QuickNotesState QuickNotesController::build(Ref&)
{
    // Weak, so that a pending load does not keep the controller alive. It is locked only after the
    // pause and then held until the read ends.
    std::weak_ptr<QuickNotesController> weak = weak_from_this();
    // The load holds the gate from the start, so an early add or delete waits for it; it reads
    // on a later turn, never while the first state is still being built.
    runDetached(loadGate_.add([weak]() -> QCoro::Task<> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        const std::shared_ptr<QuickNotesController> self = weak.lock();
        if (!self || !self->mounted())
            co_return;
        try {
            auto reading = self->readQuickNotes();
            std::vector<QuickNote> notes = co_await std::move(reading);
            // Both outcomes are dropped once the controller is unmounted or the state has left
            // loading, so a late read cannot replace a newer list.
            if (self->mounted() && self->state().isLoading())
                self->setState(QuickNotesState::data(std::move(notes)));
        } catch (...) {
            if (self->mounted() && self->state().isLoading())
                self->setState(QuickNotesState::error(std::current_exception()));
        }
    }),
                [](std::exception_ptr) {});
    return QuickNotesState::loading();
}

QCoro::Task<std::vector<QuickNote>> QuickNotesController::readQuickNotes()
{
    const std::shared_ptr<PreferenceStore> store = ref().read(preferenceStoreProvider);
    auto reading = store->readPreference(QString::fromLatin1(kQuickNotesKey));
    const std::optional<QString> text = co_await std::move(reading);
    co_return parseQuickNotes(text);
}

// Gives the list a change must start from. While loading it first queues behind the load; after an
// unmount during that wait it answers an empty list, which is why callers check mounted() again
// before saving.
QCoro::Task<std::vector<QuickNote>> QuickNotesController::currentNotes()
{
    const std::shared_ptr<QuickNotesController> self = shared_from_this();
    if (state().isLoading()) {
        auto wait = loadGate_.add(&noStep);
        co_await std::move(wait);
    }
    // A failed load counts as no notes; the next save replaces what was stored.
    co_return mounted() ? state().valueOr({}) : std::vector<QuickNote>{};
}

// Stores the trimmed text and ignores a blank one. The list is read after the wait, and
// saveQuickNotes sets the state before it first suspends, so a second add started right after this
// one already finds this note in the list.
QCoro::Task<> QuickNotesController::addQuickNote(QString text)
{
    const std::shared_ptr<QuickNotesController> self = shared_from_this();
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        co_return;
    auto reading = currentNotes();
    std::vector<QuickNote> current = co_await std::move(reading);
    if (!mounted())
        co_return;
    QuickNote note{QUuid::createUuid().toString(QUuid::WithoutBraces), trimmed, ref().read(appClockProvider)()};
    auto saving = saveQuickNotes(withQuickNote(std::move(current), std::move(note)));
    co_await std::move(saving);
}

// Removes the note with this id; an unknown id leaves the list as it was, and it is saved all the
// same.
QCoro::Task<> QuickNotesController::deleteQuickNote(QString id)
{
    const std::shared_ptr<QuickNotesController> self = shared_from_this();
    auto reading = currentNotes();
    std::vector<QuickNote> notes = co_await std::move(reading);
    if (!mounted())
        co_return;
    std::erase_if(notes, [&](const QuickNote& note) { return note.id == id; });
    auto saving = saveQuickNotes(std::move(notes));
    co_await std::move(saving);
}

QCoro::Task<> QuickNotesController::saveQuickNotes(std::vector<QuickNote> notes)
{
    // Holds the controller, and with it the writes_ queue, until the write has been awaited.
    const std::shared_ptr<QuickNotesController> self = shared_from_this();
    const std::shared_ptr<PreferenceStore> store = ref().read(preferenceStoreProvider);
    // Encoded before the next line moves the notes away.
    const QString text = encodeQuickNotes(notes);
    setState(QuickNotesState::data(std::move(notes)));
    // The step captures the store and the finished text by value, so it writes the list as it was
    // at this save even when the state has changed again before its turn.
    auto writing = writes_.add([store, text]() -> QCoro::Task<> {
        auto write = store->writePreference(QString::fromLatin1(kQuickNotesKey), text);
        co_await std::move(write);
    });
    co_await std::move(writing);
}

// --- Card ----------------------------------------------------------------------------------

QuickNotesCard::QuickNotesCard(ProviderContainer& scope, const QString& title, bool fill, QWidget* parent)
    : SectionCard(title, new QWidget, parent)
    , scope_(scope)
    , rows_(new QWidget)
    , input_(new QPlainTextEdit)
    , add_(nullptr)
{
    setObjectName(QStringLiteral("quickNotesCard"));
    setIcon(glyphs::notes);
    setHeaderGap(12);
    setExpand(fill);
    const AppLocalizations& texts = appTextsOf(parent);
    const AppPalette& palette = appPaletteOf(parent);
    auto* column = new QVBoxLayout(body());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    rows_->setObjectName(QStringLiteral("quickNoteRows"));
    auto* rowsColumn = new QVBoxLayout(rows_);
    rowsColumn->setContentsMargins(0, 0, 0, 0);
    rowsColumn->setSpacing(6);
    column->addWidget(rows_);

    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("quickNoteBox"));
    // The selector names this one frame because the text input inside is a QFrame too and would
    // otherwise get the same border.
    box->setStyleSheet(
        QStringLiteral("QFrame#quickNoteBox { border: 1px solid %1; border-radius: 12px; background: %2; }")
            .arg(palette.fieldLine.name(QColor::HexArgb), palette.field.name(QColor::HexArgb)));
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(10, 6, 6, 6);
    boxColumn->setSpacing(0);
    input_->setObjectName(QStringLiteral("quickNoteInput"));
    input_->setFrameShape(QFrame::NoFrame);
    input_->setPlaceholderText(texts.plannerQuickNoteHint());
    input_->setFont(smallTextStyle(palette).font());
    input_->setStyleSheet(QStringLiteral("QPlainTextEdit { border: none; background: transparent; color: %1; }")
                              .arg(palette.title.name(QColor::HexArgb)));
    // Tab moves on to the add button instead of typing a tab into the note.
    input_->setTabChangesFocus(true);
    const int line = QFontMetrics(input_->font()).lineSpacing();
    // Height beyond the text lines: with a document margin of 4 this is 2 * 4 + 4 = 12. At a line
    // spacing of 16 the input is then at least 3 * 16 + 12 = 60 high and, unless the card fills
    // its space, at most 5 * 16 + 12 = 92.
    const int chrome = 2 * int(input_->document()->documentMargin()) + 4;
    input_->setMinimumHeight(3 * line + chrome);
    if (fill) {
        input_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    } else {
        input_->setMaximumHeight(5 * line + chrome);
        input_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    boxColumn->addWidget(input_, 1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addStretch(1);
    add_ = plannerIconButton(
        glyphs::plus, texts.plannerQuickNoteAdd(), [this] { addFromInput(); }, box, 28);
    add_->setObjectName(QStringLiteral("quickNoteAdd"));
    buttonRow->addWidget(add_);
    boxColumn->addLayout(buttonRow);
    // When filling, the box takes the spare height and the input grows with it.
    column->addWidget(box, fill ? 1 : 0);
    if (!fill)
        column->addStretch(0);

    keepWhileAlive(this, scope_.listen(quickNotesProvider, [this](const auto&, const auto&) { showNotes(); }));
    // Fills the card from the current state without waiting for a change.
    showNotes();
}

// Reads the texts back from the row widgets, so it answers what the card displays, at most kShown
// notes, and not the whole stored list.
QStringList QuickNotesCard::shownNotes() const
{
    QStringList texts;
    for (QWidget* row : rows_->findChildren<QWidget*>(QStringLiteral("quickNoteRow"), Qt::FindDirectChildrenOnly))
        texts << row->findChild<QLabel*>(QStringLiteral("quickNoteText"))->text();
    return texts;
}

void QuickNotesCard::showNotes()
{
    const AppLocalizations& texts = appTextsOf(this);
    const AppPalette& palette = appPaletteOf(this);
    // A row's own delete button runs this: the old rows go on a later turn.
    for (QWidget* old : rows_->findChildren<QWidget*>(QStringLiteral("quickNoteRow"), Qt::FindDirectChildrenOnly)) {
        // Without its name a row waiting for deletion is no longer found by shownNotes or by the
        // next rebuild, though it is still a child of rows_.
        old->setObjectName(QString()); // on its way out
        // The layout skips hidden widgets, so old and new rows do not show together until the
        // deletion runs.
        old->hide();
        old->deleteLater();
    }
    // Loading and a failed load both give an empty list here, which hides the rows below.
    const std::vector<QuickNote> notes = scope_.read(quickNotesProvider).valueOr({});
    ProviderContainer* scope = &scope_;
    auto* column = static_cast<QVBoxLayout*>(rows_->layout());
    // Notes past kShown get no row but stay in the state and the store.
    for (size_t i = 0; i < notes.size() && i < size_t(kShown); ++i) {
        auto* row = new QWidget(rows_);
        row->setObjectName(QStringLiteral("quickNoteRow"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        // The dot sits level with the middle of the first line.
        auto* dotColumn = new QVBoxLayout;
        // Half of what the line height leaves over the dot, cut to whole pixels: a spacing of 17.6
        // gives int(11.6) = 11, and 11 / 2 = 5 above the dot.
        dotColumn->setContentsMargins(0, int(QFontMetricsF(smallTextStyle(palette).font()).lineSpacing() - 6) / 2, 0,
                                      0);
        dotColumn->addWidget(new NoteDot(palette.accent));
        dotColumn->addStretch(1);
        layout->addLayout(dotColumn);
        QLabel* text = plannerLabel(notes[i].text, smallTextStyle(palette).font(), palette.title);
        text->setObjectName(QStringLiteral("quickNoteText"));
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(text, 1);
        const QString id = notes[i].id;
        // The handler captures the container and a copy of the id, not the row or the card's local
        // list, because the delete it starts causes the rebuild that discards this row.
        QWidget* remove = plannerIconButton(
            glyphs::close, texts.plannerQuickNoteDelete(),
            [scope, id] { runReporting(scope, scope->read(quickNotesProvider.notifier())->deleteQuickNote(id)); }, row,
            24);
        remove->setObjectName(QStringLiteral("quickNoteDelete"));
        layout->addWidget(remove, 0, Qt::AlignTop);
        column->addWidget(row);
    }
    // Hidden when empty, so the column leaves no 10 pixel gap above the input box.
    rows_->setVisible(!notes.empty());
}

// Blank input is left in place and starts nothing.
void QuickNotesCard::addFromInput()
{
    const QString text = input_->toPlainText();
    if (text.trimmed().isEmpty())
        return;
    // Cleared before the add starts, so a second press while the note is being saved finds an
    // empty box and does not add it twice.
    input_->clear();
    ProviderContainer* scope = &scope_;
    runReporting(scope, scope->read(quickNotesProvider.notifier())->addQuickNote(text));
}

} // namespace brivane
