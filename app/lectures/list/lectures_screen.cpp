/*
 * Shows the list of lecture recordings with subject chips, a selection mode for deleting, and a
 * preview beside the list on wide windows. Provider callbacks, user actions and layout changes
 * alter a few members (recordings, subjects, filter, selection, preview id, layout) and then call
 * rebuild(), which derives a LecturesView from them and brings the widgets into line. The header,
 * chips and preview pane are kept while what they depend on is unchanged; the loading and error
 * views are made afresh each time. A new action should follow the same path: change the state
 * first, then call rebuild().
 */
#include "app/lectures/list/lectures_screen.h"

#include "app/base/error_reporting.h"
#include "app/base/external_pages.h"
#include "app/base/navigator.h"
#include "app/base/text_helpers.h"
#include "app/l10n/app_texts_scope.h"
#include "app/lectures/list/recording_preview_pane.h"
#include "app/lectures/lock/recordings_lock.h"
#include "app/lectures/recorder_flows.h"
#include "app/lectures/recording_file_store.h"
#include "app/lectures/recordings_repository.h"
#include "app/ui/components/controls.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/components/screen_header.h"
#include "app/ui/components/selection_bar.h"
#include "app/ui/components/settings_button.h"
#include "app/ui/screen_lifecycle.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/providers/provider_subscription.h"
#include "platform/widgets/await_dialog.h"
#include "platform/widgets/card_dialog.h"
#include "platform/widgets/chips.h"
#include "platform/widgets/see_through_scroll.h"
#include "platform/widgets/themed_button.h"
#include "platform/widgets/toolkit_labels.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

namespace brivane {

namespace {

constexpr char32_t kSearchGlyph = icons::search;
constexpr char32_t kImportGlyph = icons::upload;
constexpr char32_t kRecordGlyph = icons::plus;
constexpr char32_t kHelpGlyph = icons::circleQuestionMark;
constexpr char32_t kErrorGlyph = icons::circleAlert;

} // namespace

// The lower bound belongs to the larger layout: 639 is compact, 640 and 899 are medium, 900 is
// wide.
LecturesLayout lecturesLayoutForWidth(int width)
{
    if (width < 640)
        return LecturesLayout::compact;
    if (width >= 900)
        return LecturesLayout::wide;
    return LecturesLayout::medium;
}

// Works on its arguments alone, in steps that build on each other: drop the active recording,
// match each title to a subject, collect the subjects in use as chips, then apply the filter. With
// recordings "Maths 1" and "Biology 2", subjects Maths, Biology and Physics, and titles matched to
// their subjects, the chips are Maths and Biology; the filter "Maths" leaves the first recording
// visible, while "Physics" leaves both.
LecturesView deriveLecturesView(const std::vector<Recording>& recordings, const std::optional<QString>& activeId,
                                const std::vector<SubjectLabel>& subjects, const std::optional<QString>& filter,
                                const std::optional<QStringList>& selection)
{
    LecturesView view;
    // The recording being recorded is neither listed nor counted for the chips.
    view.items.reserve(recordings.size());
    for (const Recording& recording : recordings)
        if (!activeId || recording.id != *activeId)
            view.items.push_back(recording);
    // Every name and title folded once: the step runs on each rebuild of the list.
    const FoldedSubjectNames names(subjects);
    // Runs parallel to view.items: entry i holds the subject index of items[i], negative when no
    // subject matched. The filter loop below relies on both having the same order and length.
    std::vector<int> subjectIndex;
    subjectIndex.reserve(view.items.size());
    // Equal names match alike and the earlier one wins a tie, so a subject is used exactly when
    // its name is the subject of a recording and it is the first of that name.
    std::vector<char> used(subjects.size(), 0);
    view.subjectOf.reserve(qsizetype(view.items.size()));
    for (const Recording& item : view.items) {
        const int index = names.matchFolded(foldDiacritics(item.title));
        subjectIndex.push_back(index);
        if (index >= 0) {
            view.subjectOf.insert(item.id, subjects[size_t(index)]);
            used[size_t(index)] = 1;
        }
    }
    // Walking the subjects, not the recordings, gives the chips the order of the subject list and
    // each used subject a single chip.
    for (size_t i = 0; i < subjects.size(); ++i)
        if (used[i])
            view.chipSubjects.push_back(subjects[i]);
    // A filter whose subject has no recordings left is ignored, not forgotten.
    std::vector<char> filtered(subjects.size(), 0);
    if (filter)
        for (size_t i = 0; i < subjects.size(); ++i)
            if (used[i] && subjects[i].name == *filter) {
                view.effectiveFilter = filter;
                filtered[i] = 1;
            }
    for (size_t i = 0; i < view.items.size(); ++i) {
        const int index = subjectIndex[i];
        // Once a filter is in effect, recordings without a subject are left out as well; they show
        // up under no filter.
        if (!view.effectiveFilter || (index >= 0 && filtered[size_t(index)]))
            view.visibleItems.push_back(view.items[i]);
    }
    // An empty list never counts as all selected, even while selection mode is open.
    view.allSelected =
        !view.visibleItems.empty() && selection && qsizetype(selection->size()) >= qsizetype(view.visibleItems.size());
    return view;
}

LecturesScreen::LecturesScreen(ProviderContainer& scope, ImportAction onImport, QWidget* parent)
    : QWidget(parent)
    , scope_(scope)
    , onImport_(std::move(onImport))
{
    setObjectName(QStringLiteral("lecturesScreen"));
    // Lets the screen itself take the keyboard focus, which keyPressEvent() needs to see Escape
    // and Back.
    setFocusPolicy(Qt::StrongFocus);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    selectionBar_ = new SelectionBar(this);
    selectionBar_->setObjectName(QStringLiteral("lecturesSelectionBar"));
    selectionBar_->hide();
    outer->addWidget(selectionBar_);
    connect(selectionBar_, &SelectionBar::closeRequested, this, [this] { closeSelection(); });
    connect(selectionBar_, &SelectionBar::toggleAllRequested, this, [this] { toggleSelectAll(); });
    // A slot cannot await, so the deletion runs detached and looks after the screen's lifetime
    // itself.
    connect(selectionBar_, &SelectionBar::deleteRequested, this, [this] { runDetached(deleteSelected()); });

    body_ = new QWidget;
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    bodyLayout_->setSpacing(0);
    header_ = new ScreenHeader(QString(), body_);
    header_->setObjectName(QStringLiteral("lecturesHeader"));
    bodyLayout_->addWidget(header_);
    // Stands in for the header while the selection bar is shown, so the content does not sit right
    // against the bar; rebuild() shows one or the other.
    headerGap_ = new QWidget(body_);
    headerGap_->setFixedHeight(8);
    headerGap_->hide();
    bodyLayout_->addWidget(headerGap_);

    auto* content = new QWidget(body_);
    contentRow_ = new QHBoxLayout(content);
    // The gap before the preview goes with it: a fixed spacer stayed when the preview was
    // hidden, and a narrow list ended 22 pixels short of its margin.
    contentRow_->setSpacing(22);
    listColumn_ = new QWidget(content);
    auto* listLayout = new QVBoxLayout(listColumn_);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    chipsHost_ = new QWidget(listColumn_);
    auto* chipsLayout = new QVBoxLayout(chipsHost_);
    chipsLayout->setContentsMargins(0, 0, 0, 4);
    listLayout->addWidget(chipsHost_);
    list_ = new RecordingsList(
        scope_, [this](const QString& id) { toggle(id); },
        [this](const QString& id, bool autoplay) { open(id, autoplay); }, listColumn_);
    listLayout->addWidget(list_, 1);
    // The stretch factors 48 and 50 share the width between list and preview: 980 pixels left
    // after the gap give about 480 and 500. With the preview column hidden, the list takes the
    // whole row.
    contentRow_->addWidget(listColumn_, 48);
    previewColumn_ = new QWidget(content);
    auto* previewLayout = new QVBoxLayout(previewColumn_);
    previewLayout->setContentsMargins(0, 0, 0, 24);
    contentRow_->addWidget(previewColumn_, 50);
    bodyLayout_->addWidget(content, 1);

    // The gate is given the header, chips, list and preview through body_, while the selection bar
    // stays outside it in the outer layout.
    gate_ = new RecordingsLockGate(scope_, body_, RecordingsLockGateForm::inline_, {}, this);
    outer->addWidget(gate_, 1);

    // The subscriptions come after the widgets on purpose: their callbacks run rebuild(), which
    // uses the header, list, columns and selection bar without null checks.
    keepWhileAlive(this,
                   scope_.listen(
                       recordingListProvider,
                       [this](const auto&, const AsyncValue<std::vector<Recording>>& next) {
                           // The whole AsyncValue is kept, not just its recordings, because
                           // rebuild() also shows the loading and error states from it.
                           recordings_ = next;
                           rebuild();
                       },
                       true));
    keepValueIn(this, scope_, subjectLabelsProvider, subjects_, [this] { rebuild(); });
    keepWhileAlive(this,
                   scope_.listen(
                       recorderServiceProvider,
                       [this](const auto&, const RecorderState& state) {
                           // Levels and seconds are the banner's; the screen changes only when a
                           // recording starts or ends.
                           const RecorderActive* active = activeRecording(state);
                           const std::optional<QString> id =
                               active ? std::optional<QString>(active->recordingId) : std::nullopt;
                           if (id == shownActiveId_)
                               return;
                           shownActiveId_ = id;
                           rebuild();
                       },
                       false));
    rebuild();
}

// Looked up in the widget tree on each call. The pointers hold until rebuildChips() next replaces
// the row, so they should not be kept.
QList<ChipButton*> LecturesScreen::chips() const
{
    return chipsHost_->findChildren<ChipButton*>();
}

// On a wide window the recording opens in the preview beside the list, and rebuild() makes the
// pane; otherwise it opens on its own page. The autoplay wish is read when a pane is made, so it
// must be set before rebuild().
void LecturesScreen::open(const QString& id, bool autoplay)
{
    if (layout_ == LecturesLayout::wide) {
        previewId_ = id;
        previewAutoplay_ = autoplay;
        rebuild();
        return;
    }
    openRecording(&scope_, id);
}

// The first toggle also starts selection mode. Taking out the last id leaves an empty selection,
// not an absent one: after toggling the same row twice the mode is still open with nothing
// selected, until closeSelection() or a deletion ends it.
void LecturesScreen::toggle(const QString& id)
{
    QStringList next = selection_.value_or(QStringList());
    if (next.contains(id))
        next.removeAll(id);
    else
        next.append(id);
    selection_ = next;
    rebuild();
}

void LecturesScreen::closeSelection()
{
    selection_.reset();
    rebuild();
}

// Selects the visible rows, so a filter limits what is taken: with 2 of 5 visible rows selected,
// all 5 become selected; with 5 of 5, the selection is emptied but selection mode stays open.
void LecturesScreen::toggleSelectAll()
{
    const qsizetype selected = selection_ ? selection_->size() : 0;
    if (selected < qsizetype(view_.visibleItems.size())) {
        QStringList all;
        for (const Recording& item : view_.visibleItems)
            all.append(item.id);
        selection_ = all;
    } else {
        selection_ = QStringList();
    }
    rebuild();
}

// Choosing the chosen chip again clears the filter. The comparison uses the effective filter,
// which is what the chips display, and not a remembered one that is being ignored. The chip for
// all subjects passes no name, which is stored as no filter.
void LecturesScreen::chooseChip(std::optional<QString> subjectName)
{
    if (subjectName && view_.effectiveFilter == subjectName)
        subjectFilter_.reset();
    else
        subjectFilter_ = std::move(subjectName);
    rebuild();
}

void LecturesScreen::showImported(const QString& id)
{
    if (layout_ == LecturesLayout::wide) {
        previewId_ = id;
        previewAutoplay_ = false;
        // The new recording may belong to another subject or to none, and a filter left on could
        // hide its row while the preview shows it.
        subjectFilter_.reset();
        rebuild();
        return;
    }
    openRecording(&scope_, id);
}

// Asks first, then deletes the selected recordings one after another. The screen can be destroyed
// at either await, so after the first one its members are used only once self has been tested, and
// the loop runs on local copies.
QCoro::Task<> LecturesScreen::deleteSelected()
{
    if (!selection_)
        co_return;
    // Selected ids that are no longer visible are left out, so the dialog's count matches what is
    // deleted: with three selected and one hidden by a chip, it names two and two go.
    QStringList targets;
    for (const QString& id : *selection_)
        for (const Recording& item : view_.visibleItems)
            if (item.id == id)
                targets.append(id);
    const AppLocalizations* texts = findAppTexts(this);
    if (targets.isEmpty() || !texts)
        co_return;
    QPointer<LecturesScreen> self(this);
    auto* dialog = new CardDialog(this);
    dialog->setObjectName(QStringLiteral("lecturesDeleteDialog"));
    dialog->setTitle(texts->lectureDeleteRecordingsTitle(int(targets.size())));
    auto* body = new QLabel(texts->lectureDeleteRecordingsBody());
    body->setWordWrap(true);
    dialog->setContent(body, 420);
    const ToolkitLabels labels = toolkitLabelsFor(QLocale(texts->localeName()));
    dialog->addAction(labels.cancel, ThemedButton::Kind::text, 0);
    dialog->addAction(labels.remove, ThemedButton::Kind::filled, 1);
    auto ask = awaitDialog(dialog);
    const int answer = co_await ask;
    // Just the remove action answers 1, so cancelling or any other result deletes nothing.
    if (answer != 1 || !self)
        co_return;
    // Once begun, every target goes: the row first, then its folder.
    auto repository = scope_.read(recordingsRepositoryProvider);
    // Both stores are fetched before the loop awaits, so the remaining targets can still be
    // deleted after the screen has gone; reading scope_ inside the loop would touch a destroyed
    // screen.
    auto files = scope_.read(recordingFileStoreProvider);
    for (const QString& id : targets) {
        auto remove = repository->deleteRecordingRow(id);
        co_await remove;
        files->deleteRecordingFiles(id);
    }
    if (!self)
        co_return;
    selection_.reset();
    // A preview id that no longer exists would keep its pane; with it cleared, rebuild() falls
    // back to the first visible recording.
    if (previewId_ && targets.contains(*previewId_))
        previewId_.reset();
    rebuild();
}

// Can be called at any time after construction and as often as needed, since it works from the
// current members and the recorder state it reads itself. The view is derived first, because the
// selection bar, chips, highlight and list content below are all taken from view_.
void LecturesScreen::rebuild()
{
    // Null while no texts can be found from this widget. The header and chips are then not built,
    // and the rebuild on ParentChange or LanguageChange makes up for it.
    const AppLocalizations* texts = findAppTexts(this);
    const RecorderState state = scope_.read(recorderServiceProvider);
    const RecorderActive* active = activeRecording(state);
    // Without a value the list counts as empty, which also hides the chips and the preview column
    // during the first load.
    const std::vector<Recording> loaded = recordings_.hasValue() ? recordings_.value() : std::vector<Recording>();
    view_ = deriveLecturesView(loaded, active ? std::optional<QString>(active->recordingId) : std::nullopt, subjects_,
                               subjectFilter_, selection_);
    const bool wide = layout_ == LecturesLayout::wide;
    const int side = layout_ == LecturesLayout::compact ? 16 : 40;

    // Selection mode swaps the header for the bar.
    const bool selecting = selection_.has_value();
    selectionBar_->setVisible(selecting);
    if (selecting)
        selectionBar_->setSelection(int(selection_->size()), view_.allSelected);
    header_->setVisible(!selecting);
    headerGap_->setVisible(selecting);
    if (texts)
        rebuildHeader();
    rebuildChips();

    // The highlighted row is the previewed one, else the first visible one; only when wide.
    std::optional<QString> highlighted;
    if (wide) {
        if (previewId_)
            highlighted = previewId_;
        else if (!view_.visibleItems.empty())
            highlighted = view_.visibleItems.front().id;
    }
    // With no recording at all there is nothing to preview, so the list column gets the full width
    // even on a wide window.
    const bool twoColumns = wide && !view_.items.empty();
    if (twoColumns)
        contentRow_->setContentsMargins(side, 8, 28, 0);
    else
        contentRow_->setContentsMargins(0, 0, 0, 0);
    // With two columns the row around the list already has the side margins, so the chips add
    // none; with one column that row has no margins and the chips bring their own.
    chipsHost_->layout()->setContentsMargins(twoColumns ? 0 : side, 0, twoColumns ? 0 : 16, 4);
    previewColumn_->setVisible(twoColumns);

    // Deleting the widget also takes it out of the list column's layout, so the new state view, if
    // one is needed, never stands beside an old one.
    delete stateView_;
    stateView_ = nullptr;
    if (recordings_.hasError()) {
        list_->hide();
        auto* error = new EmptyStateView(kErrorGlyph, texts ? texts->lectureNoRecordings() : QString(),
                                         texts ? texts->lectureListLoadFailed() : QString());
        error->setObjectName(QStringLiteral("lecturesError"));
        stateView_ = error;
    } else if (!recordings_.hasValue()) {
        list_->hide();
        auto* progress = new QProgressBar;
        progress->setObjectName(QStringLiteral("lecturesLoading"));
        // A range of 0 to 0 makes QProgressBar show a busy indicator, as there is no amount to
        // measure.
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setFixedWidth(160);
        auto* holder = new QWidget;
        auto* centred = new QVBoxLayout(holder);
        centred->addStretch(1);
        centred->addWidget(progress, 0, Qt::AlignHCenter);
        centred->addStretch(1);
        stateView_ = holder;
    } else {
        list_->show();
        RecordingsListContent content;
        // Handed over separately, because deriveLecturesView() has left the active recording out
        // of the rows.
        if (active)
            content.active = *active;
        content.rows = view_.visibleItems;
        content.subjectOf = view_.subjectOf;
        if (selection_)
            content.selection = QSet<QString>(selection_->begin(), selection_->end());
        content.highlightedId = highlighted;
        content.padding = twoColumns ? QMargins(0, 12, 0, 32) : QMargins(side, 12, 16, 32);
        list_->setContent(std::move(content));
    }
    if (stateView_)
        static_cast<QVBoxLayout*>(listColumn_->layout())->addWidget(stateView_, 1);

    // The pane is keyed by its recording: another id makes a new one.
    const std::optional<QString> paneId = twoColumns ? highlighted : std::nullopt;
    // The old pane goes before a new one is made, and also when there is no second column any
    // more. A rebuild for the same id, such as after a selection change, keeps the pane and
    // whatever it is doing.
    if (preview_ && (!paneId || preview_->recordingId() != *paneId)) {
        delete preview_;
        preview_ = nullptr;
    }
    if (paneId && !preview_) {
        preview_ = new RecordingPreviewPane(scope_, *paneId, previewAutoplay_, previewColumn_);
        previewColumn_->layout()->addWidget(preview_);
    }
}

// Builds the title and action buttons again only when layout, recording state or language has
// changed. rebuild() runs on every tap and data change, and replacing the buttons each time would
// drop their focus and hover for nothing. Anything new that the header depends on has to join this
// comparison, or the header goes stale. Call it only when texts were found, as rebuild() does.
void LecturesScreen::rebuildHeader()
{
    const AppLocalizations& texts = appTextsOf(this);
    const RecorderState state = scope_.read(recorderServiceProvider);
    const bool recording = activeRecording(state) != nullptr;
    if (headerLayout_ == layout_ && headerRecording_ == recording && headerLanguage_ == texts.localeName())
        return;
    headerLayout_ = layout_;
    headerRecording_ = recording;
    headerLanguage_ = texts.localeName();
    header_->setTitle(texts.lectures());
    header_->setSubtitle(texts.lectureTagline());
    QList<QWidget*> actions;
    auto* search = new HeaderIconButton(texts.searchButton());
    search->setObjectName(QStringLiteral("lecturesSearch"));
    search->setGlyph(kSearchGlyph);
    connect(search, &QAbstractButton::clicked, this,
            [this] { pushDetached(scope_.read(navigatorProvider), QStringLiteral("/search")); });
    actions.append(search);
    // The compact header has no room for settings and the guide; it keeps search, import and
    // record.
    if (layout_ != LecturesLayout::compact) {
        auto* settings = new SettingsButton(scope_);
        settings->setObjectName(QStringLiteral("lecturesSettings"));
        actions.append(settings);
        // The guide lives on the web site; a build without one could only fail to open it.
        if (!scope_.read(websiteHostProvider).isEmpty()) {
            auto* guide = new HeaderIconButton(texts.guide());
            guide->setObjectName(QStringLiteral("lecturesGuide"));
            guide->setGlyph(kHelpGlyph);
            connect(guide, &QAbstractButton::clicked, this,
                    [this] { runDetached(openGuidePage(this, &scope_, GuideTopic::recorder)); });
            actions.append(guide);
        }
    }
    // Shared by both forms of the import button. Without an import action the button is shown but
    // does nothing.
    const auto runImport = [this] {
        if (onImport_)
            onImport_(*this);
    };
    if (layout_ == LecturesLayout::wide) {
        auto* import = new ThemedButton(texts.lectureImport(), ThemedButton::Kind::text);
        import->setObjectName(QStringLiteral("lecturesImport"));
        import->setIconGlyph(glyphText(kImportGlyph));
        import->setToolTip(texts.lectureImportSavedRecording());
        connect(import, &QPushButton::clicked, this, runImport);
        actions.append(import);
    } else {
        auto* import = new HeaderIconButton(texts.lectureImportSavedRecording());
        import->setObjectName(QStringLiteral("lecturesImport"));
        import->setGlyph(kImportGlyph);
        connect(import, &QAbstractButton::clicked, this, runImport);
        actions.append(import);
    }
    // No second recording can be started from here while one runs. The button returns when it
    // ends, as the listener in the constructor then rebuilds and headerRecording_ differs.
    if (!recording) {
        QAbstractButton* record = nullptr;
        if (layout_ == LecturesLayout::compact) {
            // A round filled button: the screen's main action even without room for its label.
            auto* button = new PillButton(QString());
            button->setLeadingIcon(kRecordGlyph);
            button->setHeight(40);
            button->setToolTip(texts.lectureRecord());
            // The compact button has no visible text, so the tooltip and accessible name carry its
            // label, the latter for screen readers.
            button->setAccessibleName(texts.lectureRecord());
            record = button;
        } else {
            auto* button = new ThemedButton(texts.lectureRecord(), ThemedButton::Kind::filled);
            button->setIconGlyph(glyphText(kRecordGlyph));
            record = button;
        }
        record->setObjectName(QStringLiteral("lecturesRecord"));
        connect(record, &QAbstractButton::clicked, this,
                [this] { runDetached(startRecordingFromScreen(this, &scope_)); });
        actions.append(record);
    }
    header_->setActions(actions);
}

// The key joins all that the row shows: language, effective filter, then the subject names, as in
// "en|Maths|Maths|Physics", or "en||Maths|Physics" with no filter. An equal key leaves the row
// alone, which also keeps its scroll position; a change to any part builds it anew.
void LecturesScreen::rebuildChips()
{
    const AppLocalizations* texts = findAppTexts(this);
    QString key = texts ? texts->localeName() : QString();
    key += QLatin1Char('|') + view_.effectiveFilter.value_or(QString());
    for (const SubjectLabel& subject : view_.chipSubjects)
        key += QLatin1Char('|') + subject.name;
    chipsHost_->setVisible(!view_.chipSubjects.empty());
    if (key == chipsKey_)
        return;
    chipsKey_ = key;
    delete chipsScroll_;
    chipsScroll_ = nullptr;
    if (view_.chipSubjects.empty() || !texts)
        return;
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("lecturesChips"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setFixedHeight(48);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    const auto addChip = [this, layout](const QString& label, bool chosen, std::optional<QString> name) {
        auto* chip = new ChipButton(label);
        chip->setAutoToggle(false);
        chip->setCheckable(true);
        // The checked state comes from the filter at the time the row is built, not from the
        // click; the click changes the filter, and the new key then brings a new row.
        chip->setChecked(chosen);
        connect(chip, &QAbstractButton::clicked, this, [this, name] {
            // The chips are built again by the choice: leave this one's handler first.
            QMetaObject::invokeMethod(
                this, [this, name] { chooseChip(name); }, Qt::QueuedConnection);
        });
        layout->addWidget(chip);
    };
    // Checked whenever no filter is in effect, which includes a remembered filter whose subject
    // has no recordings at the moment.
    addChip(texts->lectureAllSubjects(), !view_.effectiveFilter, std::nullopt);
    for (const SubjectLabel& subject : view_.chipSubjects)
        addChip(subjectChipLabel(subject.name), view_.effectiveFilter == subject.name, subject.name);
    // Takes up the spare width, so a few chips stay together at the start of the row instead of
    // spreading out.
    layout->addStretch(1);
    setSeeThroughScrollContent(scroll, row);
    chipsScroll_ = scroll;
    chipsHost_->layout()->addWidget(scroll);
}

// Rebuilds when the width crosses into another layout, not for each pixel: 850 to 880 stays medium
// and changes nothing, 890 to 910 becomes wide. layout_ has to be set before rebuild(), which
// takes the margins, columns and header from it.
void LecturesScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const LecturesLayout next = lecturesLayoutForWidth(width());
    if (next != layout_) {
        layout_ = next;
        rebuild();
    }
}

void LecturesScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A new parent can bring other texts into reach. The header and chips compare the language
    // name themselves, so they are built again only if it differs.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange)
        rebuild();
}

void LecturesScreen::keyPressEvent(QKeyEvent* event)
{
    // Back leaves selection mode before anything else.
    if (selection_ && (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back)) {
        // The event stops here: QWidget's own handler would ignore the key and pass it to the
        // parent, which could act on the same press and leave the screen.
        closeSelection();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace brivane
