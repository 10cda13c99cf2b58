/*
 * Lets the user pick a kind, its options, the sources and an engine, then generates, saves and
 * opens the material. The choices live in StudyScreen; the picker, the summary card and the source
 * list report changes through callbacks, and the screen updates its state and calls refresh() or
 * pushes the new value back. createStudyMaterial() takes one snapshot of that state with
 * currentRequest() and runs as a coroutine on a QPointer, because the screen can be destroyed
 * while it waits. Being offline leads to offerQueuedStudyJob(), which stores the request for
 * later.
 */
#include "app/study/study_screen.h"

#include "app/ai/ai_generation.h"
#include "app/ai/cloud_ai_notice.h"
#include "app/ai/pending_study_jobs.h"
#include "app/ai/source_bundle.h"
#include "app/ai/study_run.h"
#include "app/base/app_state.h"
#include "app/base/error_reporting.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_scope.h"
#include "app/l10n/device_kind.h"
#include "app/settings/ai_switches.h"
#include "app/settings/preference_store.h"
#include "app/settings/preference_store_provider.h"
#include "app/settings/rating_prompt.h"
#include "app/study/study_kinds.h"
#include "app/study/study_navigation.h"
#include "app/study/study_output_views.h"
#include "app/study/study_selection.h"
#include "app/study/study_views.h"
#include "app/ui/components/app_bar_button.h"
#include "app/ui/components/component_support.h"
#include "app/ui/components/label_style.h"
#include "app/ui/components/option_switch_row.h"
#include "app/ui/small_dialogs.h"
#include "app/ui/theme/app_palette.h"
#include "app/ui/theme/app_theme.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/await_dialog.h"
#include "platform/widgets/card_dialog.h"
#include "platform/widgets/flow_layout.h"
#include "platform/widgets/see_through_scroll.h"
#include "platform/widgets/segmented_buttons.h"
#include "platform/widgets/themed_button.h"
#include "platform/widgets/toolkit_labels.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

#include <cmath>

namespace brivane {

namespace {

constexpr int kContentMaxWidth = 760;
// The picker's own width, in pixels, from which it shows cards instead of chips: 560 gives cards,
// 559 gives chips.
constexpr int kWidePicker = 560;

// The label starts without text or style; StudyScreen::retranslate() sets both once the texts can
// be found.
QLabel* heading(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setContentsMargins(0, 16, 0, 4);
    return label;
}

// The screen's headings and quiet lines, in the theme's faces (a style sheet's font size would
// leave the label in the toolkit's default family).
void styleHeading(QLabel* label)
{
    styleLabel(label, appThemeOrLight(label).text.titleMedium.withSize(16), appPaletteOf(label).title);
}

void styleMuted(QLabel* label)
{
    styleLabel(label, appThemeOrLight(label).text.bodyMedium, appPaletteOf(label).secondaryText);
}

} // namespace

const Provider<StudyGenerators> studyGenerationProvider{[](Ref& ref) { return readStudyGenerators(ref); },
                                                        KeepAlive::yes, "studyGeneration"};

// Steps are counted from the minimum and rounded to the nearest: 13 in a range of 5 to 50 gives
// (13 - 5) / 5 = 1.6, so 2 steps and a result of 15. The clamp covers values outside the range.
int snapToStep(int value, int minimum, int maximum)
{
    const int steps = static_cast<int>(std::lround((value - minimum) / 5.0));
    return std::clamp(minimum + steps * 5, minimum, maximum);
}

// Each button carries two labels in a layout of its own, because a push button's own text can
// neither wrap nor mix two faces. The labels stay empty until setKind() or retranslate() fills
// them.
OutputKindPicker::OutputKindPicker(std::function<void(AiOutputKind)> onChange, QWidget* parent)
    : QWidget(parent)
    , onChange_(std::move(onChange))
{
    for (int i = 0; i < 5; ++i) {
        const AiOutputKind kind = kStudyOutputKinds[i];
        auto* button = new QPushButton(this);
        button->setObjectName(QStringLiteral("kind-") + enumName(aiOutputKindNames, kind));
        button->setCheckable(true);
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        button->setAccessibleName(QString());
        connect(button, &QPushButton::clicked, this, [this, kind] {
            // By the time of the click Qt has already toggled this button, so the checks are first
            // put back to the current kind. Without this a click on the chosen kind would leave it
            // unchecked. The host then decides and confirms a change by calling setKind().
            setKind(kind_);
            if (onChange_)
                onChange_(kind);
        });
        auto* cardLayout = new QVBoxLayout(button);
        cardLayout->setContentsMargins(12, 10, 12, 10);
        auto* cardText = new QLabel(button);
        cardText->setWordWrap(true);
        cardText->setTextFormat(Qt::PlainText);
        // Lets presses on the label fall through to the button beneath it; the same holds for the
        // hint label.
        cardText->setAttribute(Qt::WA_TransparentForMouseEvents);
        cardLayout->addWidget(cardText);
        cardTexts_[i] = cardText;
        auto* cardHint = new QLabel(button);
        cardHint->setWordWrap(true);
        cardHint->setTextFormat(Qt::PlainText);
        cardHint->setAttribute(Qt::WA_TransparentForMouseEvents);
        cardLayout->addWidget(cardHint);
        cardHints_[i] = cardHint;
        buttons_[i] = button;
    }
    description_ = new QLabel(this);
    description_->setWordWrap(true);
    arrange();
}

QPushButton* OutputKindPicker::cardFor(AiOutputKind kind) const
{
    return buttons_[static_cast<int>(kind)];
}

// Does not call onChange_, so the host can call this from its own change handler without a loop.
// The texts are refreshed too, since the border, the background and the description depend on the
// chosen kind.
void OutputKindPicker::setKind(AiOutputKind kind)
{
    kind_ = kind;
    for (int i = 0; i < 5; ++i)
        buttons_[i]->setChecked(kStudyOutputKinds[i] == kind);
    retranslate();
}

// Does styling as well as texts, so it must run again after a change of kind, layout or theme.
// Without texts in reach it leaves everything as it is, and a later call has to fill it in.
void OutputKindPicker::retranslate()
{
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    const AppPalette& palette = appPaletteOf(this);
    for (int i = 0; i < 5; ++i) {
        const AiOutputKind kind = kStudyOutputKinds[i];
        const StudyKindStyle style = studyKindStyle(kind);
        QString label = aiOutputKindLabel(*texts, kind);
        if (style.cloudOnly)
            label += QStringLiteral(" ✦");
        const bool on = kind == kind_;
        QPushButton* button = buttons_[i];
        // The theme's faces: a style sheet's font size alone would drop the family.
        const AppTheme& theme = appThemeOrLight(this);
        cardTexts_[i]->setText(label);
        styleCardLabel(cardTexts_[i], theme.text.titleSmall.withColor(palette.title));
        cardHints_[i]->setText(aiOutputKindDescription(*texts, kind));
        cardHints_[i]->setVisible(wide_);
        styleCardLabel(cardHints_[i], theme.text.bodySmall.withColor(palette.secondaryText));
        // The button has no text of its own, so a screen reader needs the label's words here.
        button->setAccessibleName(label);
        // A chip's name stays on one line; a card's words wrap.
        cardTexts_[i]->setWordWrap(wide_);
        QColor tint = style.accent;
        tint.setAlphaF(0.18);
        button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 10px 12px; border-radius: %1px;"
                                             " border: %2px solid %3; background: %4; color: %5; }")
                                  .arg(wide_ ? 14 : 16)
                                  .arg(on ? 2 : 1)
                                  .arg(on ? palette.accent.name() : palette.line.name())
                                  .arg(on ? palette.secondarySoft.name() : palette.cardSurface.name())
                                  .arg(palette.title.name()));
        Q_UNUSED(tint);
        // A push button sizes itself by its own text, which is empty here, not by the label laid
        // on it; as a chip it must be as wide as its name in the name's face, inside the padding
        // and border its style sheet gives it, or the name is cut.
        button->ensurePolished();
        button->layout()->invalidate();
        // The 0 also lifts the minimum left over from the chip layout, so that a card can shrink
        // to its share of the grid.
        button->setMinimumWidth(wide_ ? 0 : button->layout()->totalMinimumSize().width());
    }
    description_->setText(aiOutputKindDescription(*texts, kind_));
    styleMuted(description_);
}

// Rebuilds only when the width crosses the threshold, not on each resize. retranslate() must
// follow arrange() because hint visibility, word wrap, corner radius and minimum width all depend
// on wide_.
void OutputKindPicker::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool wide = width() >= kWidePicker;
    if (wide != wide_) {
        wide_ = wide;
        arrange();
        retranslate();
    }
}

void OutputKindPicker::arrange()
{
    // A widget accepts a new layout only once the old one is gone. Deleting the layout leaves the
    // buttons and the description alive, since they are children of the picker.
    delete layout();
    if (wide_) {
        for (QPushButton* button : buttons_)
            button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // Six columns are the smallest number that divides into both three and two equal cards:
        // the first row spans 2 + 2 + 2 columns and the second 3 + 3.
        auto* grid = new QGridLayout(this);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(8);
        for (int i = 0; i < 3; ++i)
            grid->addWidget(buttons_[i], 0, i * 2, 1, 2);
        grid->addWidget(buttons_[3], 1, 0, 1, 3);
        grid->addWidget(buttons_[4], 1, 3, 1, 3);
        // The cards of a row share its width whatever their texts.
        for (int column = 0; column < 6; ++column)
            grid->setColumnStretch(column, 1);
        // Each card shows its own hint in this layout; the chips have no room for one, so there
        // the description of the chosen kind is shown below them.
        description_->hide();
    } else {
        for (QPushButton* button : buttons_)
            button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        auto* chips = new FlowLayout;
        chips->setSpacing(8);
        for (QPushButton* button : buttons_)
            chips->addWidget(button);
        column->addLayout(chips);
        column->addWidget(description_);
        description_->show();
    }
}

// The sliders only propose values: a change goes to onChange_, and options_ moves only when the
// host answers with setOptions().
SummaryOptionsCard::SummaryOptionsCard(std::function<void(SummaryOptions)> onChange, QWidget* parent)
    : QWidget(parent)
    , onChange_(std::move(onChange))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(4);
    const auto slider = [this](const char* name, int minimum, int maximum) {
        auto* s = new QSlider(Qt::Horizontal, this);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(minimum, maximum);
        s->setSingleStep(5);
        s->setPageStep(5);
        s->setTickInterval(5);
        return s;
    };
    lengthLabel_ = new QLabel(this);
    length_ = slider("summaryLength", 5, 50);
    depthLabel_ = new QLabel(this);
    depth_ = slider("summaryDepth", 10, 100);
    depthHint_ = new QLabel(this);
    depthHint_->setWordWrap(true);
    layout->addWidget(lengthLabel_);
    layout->addWidget(length_);
    layout->addSpacing(16);
    layout->addWidget(depthLabel_);
    layout->addWidget(depth_);
    layout->addWidget(depthHint_);
    // Connected after setRange(), which already moves a new slider from 0 to its minimum and would
    // otherwise report that as a user's change.
    connect(length_, &QSlider::valueChanged, this, [this](int value) {
        const int snapped = snapToStep(value, 5, 50);
        if (snapped != value) {
            // This re-enters the handler with the snapped value, and that inner call does the
            // reporting; the return avoids a second report. A drag from 10 to 12 snaps back to 10,
            // equals the current option and reports nothing.
            length_->setValue(snapped);
            return;
        }
        if (snapped != options_.length && onChange_)
            onChange_(SummaryOptions{snapped, options_.depth});
    });
    connect(depth_, &QSlider::valueChanged, this, [this](int value) {
        const int snapped = snapToStep(value, 10, 100);
        if (snapped != value) {
            depth_->setValue(snapped);
            return;
        }
        // The other option is passed along unchanged, since the host takes both values as one.
        if (snapped != options_.depth && onChange_)
            onChange_(SummaryOptions{options_.length, snapped});
    });
    // Needs both sliders and all labels to exist, so it stays last.
    setOptions(options_);
}

// The blockers keep the two setValue() calls from reaching the handlers above. Otherwise the
// host's own update would come back to it as a change, with one slider new and the other still
// old.
void SummaryOptionsCard::setOptions(SummaryOptions options)
{
    options_ = options;
    const QSignalBlocker a(length_);
    const QSignalBlocker b(depth_);
    length_->setValue(options.length);
    depth_->setValue(options.depth);
    length_->setAccessibleDescription(QString::number(options.length) + QLatin1Char('%'));
    depth_->setAccessibleDescription(QString::number(options.depth) + QLatin1Char('%'));
    retranslate();
}

void SummaryOptionsCard::retranslate()
{
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    lengthLabel_->setText(texts->studyLengthPercent(options_.length));
    depthLabel_->setText(texts->studyDepthPercent(options_.depth));
    const int depth = options_.depth;
    // Each limit belongs to the lower level: 25 shows level 1, 30 and 50 level 2, 75 level 3 and
    // 80 level 4.
    depthHint_->setText(depth <= 25       ? texts->studyDepthLevel1()
                            : depth <= 50 ? texts->studyDepthLevel2()
                            : depth <= 75 ? texts->studyDepthLevel3()
                                          : texts->studyDepthLevel4());
    styleMuted(depthHint_);
}

// A source passed in starts out selected, and without an output kind the screen starts on the
// summary. Child widgets are built without texts; retranslate() supplies them. The scope is held
// by reference and must outlive the screen.
StudyScreen::StudyScreen(ProviderContainer& scope, std::optional<StudySource> source,
                         std::optional<AiOutputKind> output, std::function<void()> leave, QWidget* parent)
    : TranslatedScreen(parent)
    , scope_(scope)
    , leave_(std::move(leave))
    , kind_(output.value_or(AiOutputKind::summary))
{
    setObjectName(QStringLiteral("studyScreen"));
    if (source)
        sources_.append(*source);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 8, 8);
    back_ = appBarBackButton(QStringLiteral("en"), this);
    connect(back_, &QToolButton::clicked, this, [this] {
        if (leave_)
            leave_();
    });
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("pageTitle"));
    bar->addWidget(back_);
    bar->addWidget(title_, 1);
    outer->addLayout(bar);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll, 1);
    auto* content = setCentredScrollColumn(scroll, kContentMaxWidth);
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(20, 0, 20, 32);
    list->setSpacing(6);

    kindHeading_ = heading(content);
    list->addWidget(kindHeading_);
    picker_ = new OutputKindPicker([this](AiOutputKind kind) { setKind(kind); }, content);
    list->addWidget(picker_);

    summaryHeading_ = heading(content);
    list->addWidget(summaryHeading_);
    summaryCard_ = new SummaryOptionsCard([this](SummaryOptions options) { saveSummaryOptions(options); }, content);
    list->addWidget(summaryCard_);

    sourcesHeading_ = heading(content);
    list->addWidget(sourcesHeading_);
    // The list keeps no selection of its own in this exchange: it asks the screen whether a source
    // is selected and reports toggles back, so sources_ remains the one record of the choice.
    sourceList_ = new StudySourceList(
        scope_, [this](const StudySource& s) { return isStudySourceSelected(sources_, s); },
        [this](const StudySource& s) { toggleSource(s); },
        [this](const QList<StudySource>& group) { toggleGroup(group); }, [this] { refresh(); }, content);
    list->addWidget(sourceList_);
    // Kept watched, so that a quiz knows the questions already asked.
    keepWhileAlive(this, scope_.listen(studyDocsProvider, [](const auto&, const auto&) {}));

    engineHeading_ = heading(content);
    list->addWidget(engineHeading_);
    engineChoice_ = new SegmentedButtons(SegmentedButtons::Mode::single, content);
    engineChoice_->setObjectName(QStringLiteral("engineChoice"));
    connect(engineChoice_, &SegmentedButtons::currentChanged, this,
            [this](int index) { setEngine(index == 0 ? GenerationEngine::onDevice : GenerationEngine::cloud); });
    list->addWidget(engineChoice_, 0, Qt::AlignLeft);
    hint_ = new QLabel(content);
    hint_->setObjectName(QStringLiteral("engineHint"));
    hint_->setWordWrap(true);
    list->addWidget(hint_);
    // Holds the place of the high fidelity row, which retranslate() replaces with a new one.
    highSlot_ = new QVBoxLayout;
    highSlot_->setContentsMargins(0, 0, 0, 0);
    list->addLayout(highSlot_);

    progress_ = new QWidget(content);
    progress_->setObjectName(QStringLiteral("generatingRow"));
    auto* progressLayout = new QHBoxLayout(progress_);
    progressLayout->setContentsMargins(0, 16, 0, 0);
    auto* spinner = new StudyBusyRing(20, progress_);
    progressText_ = new QLabel(progress_);
    progressText_->setWordWrap(true);
    progressLayout->addWidget(spinner);
    progressLayout->addWidget(progressText_, 1);
    progress_->hide();
    list->addWidget(progress_);
    create_ = new ThemedButton(QString(), ThemedButton::Kind::filled, content);
    create_->setObjectName(QStringLiteral("createStudy"));
    create_->setMinimumHeight(44);
    // The coroutine gets a guarded pointer instead of `this`, as it can outlast the screen.
    connect(create_, &QPushButton::clicked, this,
            [this] { runDetached(createStudyMaterial(QPointer<StudyScreen>(this))); });
    list->addSpacing(16);
    list->addWidget(create_);
    list->addStretch(1);

    picker_->setKind(kind_);
    // The screen shows the default options at first; stored ones replace them when the read
    // completes.
    runDetached(loadSummaryOptions(QPointer<StudyScreen>(this)));
    refresh();
}

QWidget* StudyScreen::highRow() const
{
    return highRow_;
}

// The engine really used, which can differ from the one the user picked in engine_. The display
// and the request both take it from here, so they agree.
GenerationEngine StudyScreen::shownEngine() const
{
    return effectiveStudyEngine(kind_, sources_, engine_);
}

StudyRequest StudyScreen::currentRequest() const
{
    StudyRequest request;
    request.kind = kind_;
    request.sources = sources_;
    request.engine = shownEngine();
    const AsyncValue<QList<StudyDoc>> docs = scope_.read(studyDocsProvider);
    // Passes on earlier quizzes from these sources so that their questions can be avoided. While
    // the materials are still loading or failed to load, the list is empty and nothing is avoided,
    // but generation is not held up.
    request.avoid = earlierQuizzesForSources(kind_, docs.hasValue() ? docs.value() : QList<StudyDoc>(), sources_);
    request.high = high_;
    request.summary = summary_;
    return request;
}

void StudyScreen::setKind(AiOutputKind kind)
{
    kind_ = kind;
    picker_->setKind(kind);
    refresh();
}

void StudyScreen::toggleSource(const StudySource& source)
{
    sources_ = toggleStudySource(sources_, source);
    refresh();
}

void StudyScreen::toggleGroup(const QList<StudySource>& group)
{
    sources_ = toggleStudySourceGroup(sources_, group);
    refresh();
}

void StudyScreen::setEngine(GenerationEngine engine)
{
    // While the cloud is required a choice is ignored and engine_ keeps its value, so the user's
    // earlier pick is still there once the kind or the sources change.
    if (studyNeedsCloudEngine(kind_, sources_))
        return;
    engine_ = engine;
    refresh();
}

// Keeps the value in high_ because the row itself is thrown away and rebuilt by retranslate(),
// which starts the new one from this field.
void StudyScreen::setHigh(bool high)
{
    high_ = high;
    if (highRow_)
        highRow_->setOn(high);
}

void StudyScreen::saveSummaryOptions(SummaryOptions options)
{
    summary_ = clampSummaryOptions(options);
    // Hands the clamped values back, which completes the slider's change and makes the card show
    // exactly what is stored.
    summaryCard_->setOptions(summary_);
    const QString text = QString::fromStdString(encodeSummaryOptions(summary_).dump());
    runDetached(
        [](std::shared_ptr<PreferenceStore> store, QString value) -> QCoro::Task<> {
            auto writing = store->writePreference(QString::fromLatin1(kSummaryOptionsKey), value);
            co_await std::move(writing);
        }(scope_.read(preferenceStoreProvider), text),
        [](std::exception_ptr) {});
}

QCoro::Task<> StudyScreen::loadSummaryOptions(QPointer<StudyScreen> screen)
{
    // No null check is needed here: the constructor starts this task, and its body runs at once up
    // to the first wait.
    const std::shared_ptr<PreferenceStore> store = screen->scope_.read(preferenceStoreProvider);
    std::optional<QString> stored;
    try {
        auto reading = store->readPreference(QString::fromLatin1(kSummaryOptionsKey));
        stored = co_await std::move(reading);
    } catch (...) {
        // A failed read counts as nothing stored, so the defaults stay.
        co_return;
    }
    // The screen may have been destroyed during the read, so it is checked before it is touched
    // again.
    if (!screen || !stored)
        co_return;
    // The current options go in as the fallback. The card is then updated directly, without
    // saveSummaryOptions(), so loading does not write the same value back.
    screen->summary_ = summaryOptionsFromStored(stored, screen->summary_);
    screen->summaryCard_->setOptions(screen->summary_);
}

void StudyScreen::setGenerating(bool on)
{
    generating_ = on;
    refresh();
}

// Brings the widgets in line with the state and is called after nearly every change. The part up
// to the texts check works without a language, so visibility and enabled states are right even
// before the first retranslate().
void StudyScreen::refresh()
{
    if (!create_)
        return; // the lists answer while the screen is still being built
    const bool needsCloud = studyNeedsCloudEngine(kind_, sources_);
    const GenerationEngine shown = shownEngine();
    summaryHeading_->setVisible(kind_ == AiOutputKind::summary);
    summaryCard_->setVisible(kind_ == AiOutputKind::summary);
    sourceList_->refresh(static_cast<int>(sources_.size()));
    engineChoice_->setCurrentIndex(shown == GenerationEngine::onDevice ? 0 : 1);
    engineChoice_->setEnabled(!needsCloud);
    progress_->setVisible(generating_);
    // The button and the progress row take turns, so a second run cannot be started by a click
    // while one is going.
    create_->setVisible(!generating_);
    create_->setEnabled(!sources_.isEmpty());
    // Null until the first retranslate(). The option belongs to the cloud engine, so the row hides
    // for the device; high_ keeps its value meanwhile.
    if (highRow_)
        highRow_->setVisible(shown == GenerationEngine::cloud);

    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    const bool handwriting = std::any_of(sources_.begin(), sources_.end(), studySourceNeedsReading);
    // The kind is tested first, since it explains the forced engine whatever the sources are: a
    // quiz over handwriting shows the hint about kinds, a summary over it the hint about
    // handwriting.
    if (kind_ == AiOutputKind::quiz || kind_ == AiOutputKind::flashcards)
        hint_->setText(texts->studyCloudKindsHint());
    else if (handwriting)
        hint_->setText(texts->studyHandwritingNeedsCloud());
    else
        hint_->setText(shown == GenerationEngine::onDevice ? texts->studyEngineLocalHint()
                                                           : texts->studyEngineOnlineHint());
    progressText_->setText(shown == GenerationEngine::cloud ? texts->aiWritingSheet() : texts->studyReadingSources());
}

void StudyScreen::retranslate()
{
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    const AppPalette& palette = appPaletteOf(this);
    title_->setText(texts->studyNewSheet());
    styleLabel(title_, appThemeOrLight(this).appBarTitle, palette.title);
    back_->setToolTip(toolkitLabelsFor(QLocale(texts->localeName())).back);
    for (QLabel* label : {kindHeading_, summaryHeading_, sourcesHeading_, engineHeading_})
        styleHeading(label);
    kindHeading_->setText(texts->studyWhatToCreate());
    summaryHeading_->setText(texts->studyHowDoYouWantIt());
    sourcesHeading_->setText(texts->studyWhichSources());
    engineHeading_->setText(texts->studyHow());
    for (QLabel* label : {hint_, progressText_})
        styleMuted(label);
    sourceList_->retranslate();
    picker_->retranslate();
    summaryCard_->retranslate();
    engineChoice_->setSegments(
        {{texts->studyOnYourDevice(deviceKindName(this)), QString()}, {texts->studyOnlineAi(), QString()}});
    // The row receives its texts when it is constructed, so a new language means a new row. The
    // old one is deleted later, from the event loop, which keeps this call harmless even when it
    // comes from inside the row's own event.
    if (highRow_)
        highRow_->deleteLater();
    highRow_ = new OptionSwitchRow(
        texts->studyHighFidelity(), texts->studyHighFidelityHint(), high_, [this](bool on) { setHigh(on); },
        hint_->parentWidget());
    highRow_->setObjectName(QStringLiteral("highFidelity"));
    highSlot_->addWidget(highRow_);
    create_->setText(texts->studyCreateSheet());
    create_->setIconGlyph(glyphText(studyKindStyle(kind_).glyph));
    // Comes last because the new row still needs its visibility, and the hint and progress texts
    // are chosen there.
    refresh();
}

// Runs one generation from the checks through to the opened document. After each wait the screen
// is tested before use, as the user may have left in the meantime. An empty result shows no
// message and simply returns to the form.
QCoro::Task<> StudyScreen::createStudyMaterial(QPointer<StudyScreen> screen)
{
    if (!screen || screen->generating_ || screen->sources_.isEmpty())
        co_return;
    // Taken while the screen is known to exist; the container must live longer than this task.
    ProviderContainer* scope = &screen->scope_;
    // The adult check and the notice concern only the online engine; a run on the device skips
    // both. A refusal ends the run before anything is marked as generating.
    if (screen->shownEngine() == GenerationEngine::cloud) {
        if (!scope->read(adultFlagProvider)) {
            showAppMessage(scope, screen, appTextsOf(screen).aiAdultsOnly());
            co_return;
        }
        auto asking = confirmCloudAiNotice(screen, scope);
        const bool accepted = co_await std::move(asking);
        if (!accepted)
            co_return;
    }
    if (!screen)
        co_return;
    const QString noEmptySources = appTextsOf(screen).aiSourcesHaveNoText();
    const QString failedText = appTextsOf(screen).aiSheetCreateFailed();
    screen->setGenerating(true);
    // From here on the request is fixed, and the material is later saved with this engine, kind
    // and source list even if the user changes the selection during the run.
    const StudyRequest request = screen->currentRequest();
    const QString title = defaultStudyTitle(appTextsOf(screen), request.kind, request.sources);
    const std::shared_ptr<const ErrorReporter> reporter = scope->read(errorReporterProvider);
    // C++ allows no co_await inside a catch block, and the offline case has to wait for a dialog.
    // The handlers therefore only record what happened, and the response follows after the try.
    std::exception_ptr failure;
    std::optional<CloudAiFailure> cloudFailure;
    bool noText = false;
    try {
        const StudyGenerators generators = scope->read(studyGenerationProvider);
        auto running = runStudyGenerationAction(generators, request);
        const std::optional<StudyMaterial> material = co_await std::move(running);
        if (!screen)
            co_return;
        if (material) {
            const std::shared_ptr<StudyDocStore> store = scope->read(studyDocStoreProvider);
            auto saving = store->saveStudyDoc(*material, request.engine, request.kind, request.sources, title);
            const StudyDoc doc = co_await std::move(saving);
            // The document is already stored at this point; with the screen gone it is only not
            // opened.
            if (screen) {
                openStudyDoc(*scope, doc.id);
                // Runs apart from this task with its errors dropped, so a failing rating prompt
                // cannot end up in the handlers below as a failed creation.
                if (const auto prompter = scope->read(ratingPrompterProvider))
                    runDetached(prompter->maybeAskForRating(), [](std::exception_ptr) {});
            }
        }
    } catch (const NoSourceTextException&) {
        noText = true;
    } catch (const CloudAiException& error) {
        cloudFailure = error.failure();
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    // Cleared before any message or dialog, so the create button is back while the user reads it.
    if (screen)
        screen->setGenerating(false);
    if (!screen)
        co_return;
    if (noText) {
        showAppMessage(scope, screen, noEmptySources);
    } else if (cloudFailure == CloudAiFailure::offline) {
        auto offering = offerQueuedStudyJob(screen);
        co_await std::move(offering);
    } else if (cloudFailure) {
        reporter->reportError(failure, QString());
        showAppMessage(scope, screen, cloudAiFailureMessage(appTextsOf(screen), *cloudFailure));
    } else if (failure) {
        reporter->reportError(failure, QString());
        showAppMessage(scope, screen, failedText);
    }
}

// Offers to keep the request until the device is online. Declining, or losing the screen while the
// question is open, leaves nothing behind.
QCoro::Task<> StudyScreen::offerQueuedStudyJob(QPointer<StudyScreen> screen)
{
    if (!screen)
        co_return;
    const AppLocalizations& texts = appTextsOf(screen);
    auto asking = askQuestion(screen,
                              {QStringLiteral("queueStudyJob"), texts.aiOfflineTitle(), texts.aiQueueWhenOnlinePrompt(),
                               texts.aiQueueWhenOnlineConfirm()});
    if (!co_await std::move(asking) || !screen)
        co_return;
    ProviderContainer* scope = &screen->scope_;
    // Built again from the screen as it stands now, not taken from the run that failed, and read
    // before the next wait because the screen may not survive it.
    const StudyRequest request = screen->currentRequest();
    const QString title = defaultStudyTitle(appTextsOf(screen), request.kind, request.sources);
    const QString queued = appTextsOf(screen).aiQueuedWhenOnline();
    const std::shared_ptr<PendingStudyJobs> jobs = scope->readNotifier(pendingStudyJobsProvider);
    auto adding = jobs->addPendingStudyJob(QUuid::createUuid().toString(QUuid::WithoutBraces), title, request);
    co_await std::move(adding);
    if (!screen)
        co_return;
    // Shown on the window rather than on the screen, because leave_ is called right after and the
    // message should not depend on a screen being left.
    showAppMessage(scope, screen->window(), queued);
    if (screen->leave_)
        screen->leave_();
}

} // namespace brivane
