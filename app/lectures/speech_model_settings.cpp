/*
 * Shows the speech model's state to the student, in a banner and in a settings section, and asks
 * before downloading or deleting the model. Both widgets draw from a TranscriptionState: the
 * section listens to transcriptionQueueProvider and passes the state on to the banner it builds
 * while the model is not ready. A state that differs only in download progress moves the existing
 * labels and bars, while another change rebuilds the rows. Clicks go the other way, as detached
 * coroutines that may wait for a dialog and then call the queue. The widgets keep the last state
 * in shown_, so it must be stored before the progress path reads it.
 */
#include "app/lectures/speech_model_settings.h"

#include "app/ai/cloud_ai_notice.h"
#include "app/l10n/app_texts_scope.h"
#include "app/settings/ai_switches.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/components/label_style.h"
#include "app/ui/components/option_switch_row.h"
#include "app/ui/components/surfaces.h"
#include "app/ui/small_dialogs.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/providers/provider_subscription.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace brivane {

namespace {

// Material glyphs by code point.
constexpr char32_t kSubtitlesGlyph = icons::material::subtitles;
constexpr char32_t kWifiGlyph = icons::material::wifi;
constexpr char32_t kMemoryGlyph = icons::material::memory;
constexpr char32_t kSparkleGlyph = icons::material::autoAwesome;
constexpr char32_t kPauseGlyph = icons::material::pause;
// Buttons draw Lucide glyphs.
constexpr char32_t kDownloadButtonGlyph = icons::download;
constexpr char32_t kRefreshButtonGlyph = icons::refreshCw;
constexpr char32_t kTrashButtonGlyph = icons::trash2;
constexpr char32_t kCpuButtonGlyph = icons::cpu;

// Rounds down, so 100 appears only when progress reaches 1.0: 0.999 gives 99. Values outside 0 to
// 1 are clamped first, so -0.2 gives 0 and 1.3 gives 100.
int wholePercent(double progress)
{
    return static_cast<int>(std::floor(100.0 * std::clamp(progress, 0.0, 1.0)));
}

QProgressBar* progressBarAt(double progress)
{
    auto* bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("speechModelProgress"));
    // A thousand steps let the thin bar move more finely than the whole percent in the text:
    // 0.4567 becomes 457 here, while the label says 45.
    bar->setRange(0, 1000);
    bar->setValue(static_cast<int>(std::lround(1000.0 * std::clamp(progress, 0.0, 1.0))));
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    return bar;
}

// Uses the same scale as progressBarAt, whose range is 0 to 1000. If one of them changes, the
// other must follow.
void moveBar(QProgressBar* bar, double progress)
{
    bar->setValue(static_cast<int>(std::lround(1000.0 * std::clamp(progress, 0.0, 1.0))));
}

// A raised card around `content`, padded 16 on all sides.
SurfaceCard* raisedCard(QWidget* content, const QString& name)
{
    auto* card = new SurfaceCard(content);
    card->setObjectName(name);
    // A button keeps at least its preferred width and the height of its preferred layout, and
    // wrapped texts prefer long lines: on a phone-sized window the card would push the whole
    // settings page past the window's edge, or cut its texts. It takes the width it is given,
    // and the height its texts need when they wrap into more lines there.
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    card->setPadding(16);
    card->setShadow(true);
    return card;
}

// A card's heading row: its Material glyph in the secondary colour, then its wrapped title.
void addCardHeading(QVBoxLayout* column, const AppTheme& theme, char32_t glyph, const QString& text)
{
    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(
        glyphLabel(glyph, 24, nullptr, {.face = components::IconFace::material, .color = theme.scheme.secondary}));
    auto* title = wrappedLabel(text);
    styleCardLabel(title, theme.text.titleMedium);
    // The stretch gives the title the width left beside the glyph, so a long title wraps inside
    // the card.
    heading->addWidget(title, 1);
    column->addLayout(heading);
}

// Starts the task without waiting for it and drops its exception in the empty handler. Click
// handlers use this because they can't co_await; nothing about the outcome comes back to them, so
// what the widgets show depends on the next TranscriptionState.
void runWithReport(QCoro::Task<> task)
{
    runDetached(std::move(task), [](std::exception_ptr) {});
}

// Two states that differ at most in the download progress.
bool sameButProgress(TranscriptionState a, const TranscriptionState& b)
{
    // `a` is taken by value, so overwriting its progress leaves the caller's state alone. Two
    // states with progress 0.3 and 0.4 that are otherwise equal compare as the same; if modelState
    // differs too, they don't.
    a.downloadProgress = b.downloadProgress;
    return a == b;
}

} // namespace

// Counts in decimal megabytes of 1,000,000 bytes and rounds to the nearest whole one, halves
// upwards for sizes: 1,500,000 bytes gives "2 MB" and 499,999 gives "0 MB".
QString formatMegabytes(qint64 bytes)
{
    const auto megabytes = static_cast<qint64>(std::llround(static_cast<double>(bytes) / 1'000'000.0));
    return QString::number(megabytes) + QStringLiteral(" MB");
}

// Offers three ways out: cancel, download now, or wait for Wi-Fi. Both download buttons finish
// with Accepted, so the dialog code can't tell them apart; answer_ carries the difference.
SpeechModelWifiDialog::SpeechModelWifiDialog(const QString& sizeText, QWidget* parent)
    : CardDialog(parent)
{
    const AppLocalizations& t = appTextsOrEnglish(parent);
    setObjectName(QStringLiteral("speechModelWifiDialog"));
    setTitle(t.lectureOnMobileDataTitle());
    setContent(wrappedLabel(t.lectureModelMobileDataWarning(sizeText)), narrowedDialogWidth(parent, 420));
    addAction(cancelText(t), ThemedButton::Kind::text, QDialog::Rejected)->setObjectName(QStringLiteral("wifiCancel"));
    addAction(t.lectureModelDownloadNow(), ThemedButton::Kind::text, [this] {
        // The answer is written before done(), because done() announces the end of the dialog and
        // the answer has to be in place by then.
        answer_ = NetworkChoice::now;
        done(QDialog::Accepted);
    })->setObjectName(QStringLiteral("wifiDownloadNow"));
    addAction(t.lectureWaitForWifi(), ThemedButton::Kind::filled, [this] {
        answer_ = NetworkChoice::wifi;
        done(QDialog::Accepted);
    })->setObjectName(QStringLiteral("wifiWait"));
}

// A plain yes or no question that states the size. Only the confirm button sets answer_ to true;
// cancel rejects the dialog and leaves answer_ as it was.
SpeechModelDownloadDialog::SpeechModelDownloadDialog(const QString& sizeText, QWidget* parent)
    : CardDialog(parent)
{
    const AppLocalizations& t = appTextsOrEnglish(parent);
    setObjectName(QStringLiteral("speechModelDownloadDialog"));
    setTitle(t.lectureModelDownloadTitle());
    setContent(wrappedLabel(t.lectureModelDownloadSize(sizeText)), narrowedDialogWidth(parent, 420));
    addAction(cancelText(t), ThemedButton::Kind::text, QDialog::Rejected)
        ->setObjectName(QStringLiteral("downloadCancel"));
    addAction(t.lectureModelDownload(), ThemedButton::Kind::filled, [this] {
        answer_ = true;
        done(QDialog::Accepted);
    })->setObjectName(QStringLiteral("downloadConfirm"));
}

// Built like the download dialog: the confirm button sets answer_ and then finishes, and cancel
// only rejects.
SpeechModelDeleteDialog::SpeechModelDeleteDialog(QWidget* parent)
    : CardDialog(parent)
{
    const AppLocalizations& t = appTextsOrEnglish(parent);
    setObjectName(QStringLiteral("speechModelDeleteDialog"));
    setTitle(t.lectureModelDelete());
    setContent(wrappedLabel(t.lectureModelDeleteHint()), narrowedDialogWidth(parent, 420));
    addAction(cancelText(t), ThemedButton::Kind::text, QDialog::Rejected)
        ->setObjectName(QStringLiteral("deleteCancel"));
    addAction(t.lectureModelDeleteButton(), ThemedButton::Kind::filled, [this] {
        answer_ = true;
        done(QDialog::Accepted);
    })->setObjectName(QStringLiteral("deleteConfirm"));
}

namespace {

// Resolves the dialog's parent from `context` before the wait, so `context` isn't used once the
// dialog is open.
QCoro::Task<bool> confirmSpeechModelDeletion(QWidget* context)
{
    co_return co_await awaitAnswer(new SpeechModelDeleteDialog(dialogParent(context)));
}

} // namespace

// Size of the store's selected model, used by the banner's offer and by both prompts. The
// section's model row and update card format the size of the active model instead.
QString speechModelSizeText(ProviderContainer& scope)
{
    return formatMegabytes(scope.read(speechModelStoreProvider)->selectedSpeechModelSize());
}

// Returns true only for "download now". A choice to wait is handed to the queue here and returns
// false, as cancel does, so the caller simply stops on false. `sizeText` is passed by value
// because the coroutine keeps its own copy across the wait.
QCoro::Task<bool> askNetworkChoice(QWidget* context, ProviderContainer* scope, QString sizeText)
{
    // The widget can be destroyed while the dialog is open. The QPointer turns null in that case,
    // which is why it is tested before isVisible() is called.
    QPointer<QWidget> screen(context);
    // Fetched before the dialog opens, so `scope` isn't needed after the wait.
    auto queue = scope->readNotifier(transcriptionQueueProvider);
    const std::optional<NetworkChoice> choice =
        co_await awaitAnswer(new SpeechModelWifiDialog(sizeText, dialogParent(context)));
    // A wait asked for from a screen that has gone is not what the student sees any more.
    if (choice == NetworkChoice::wifi && screen && screen->isVisible())
        co_await queue->requestSpeechModelDownload();
    // An empty optional equals neither choice, so a dialog closed without an answer requests
    // nothing above and gives false here.
    co_return choice == NetworkChoice::now;
}

// Asks one question before a first download: the mobile data dialog when Wi-Fi is known to be
// missing, otherwise the plain size dialog. It finishes without touching the queue's download if
// the student declines.
QCoro::Task<> promptSpeechModelDownload(QWidget* context, ProviderContainer* scope)
{
    auto queue = scope->readNotifier(transcriptionQueueProvider);
    const QString sizeText = speechModelSizeText(*scope);
    // wifiAvailable() can be empty as well as true or false. Comparing with false sends only a
    // known lack of Wi-Fi into this branch; an empty value goes on to the plain dialog below.
    if (queue->wifiAvailable() == false) {
        if (co_await askNetworkChoice(context, scope, sizeText))
            co_await queue->downloadSpeechModel();
        // Ends here whatever the answer was, so that the student isn't asked a second time by the
        // download dialog.
        co_return;
    }
    if (co_await awaitAnswer(new SpeechModelDownloadDialog(sizeText, dialogParent(context))))
        co_await queue->downloadSpeechModel();
}

// Unlike the first download, an update on Wi-Fi starts with no dialog at all, since the update
// card already carries the button for it.
QCoro::Task<> promptSpeechModelUpdate(QWidget* context, ProviderContainer* scope)
{
    auto queue = scope->readNotifier(transcriptionQueueProvider);
    // An unknown connection counts as Wi-Fi. With an empty value `wifi` is true and the download
    // starts at once; only a known false leads to the question.
    const bool wifi = queue->wifiAvailable().value_or(true);
    const QString sizeText = speechModelSizeText(*scope);
    // The order matters: with Wi-Fi the short circuit skips the dialog. Without it, both waiting
    // and cancelling give false and leave the function before the download.
    if (!wifi && !co_await askNetworkChoice(context, scope, sizeText))
        co_return;
    co_await queue->downloadSpeechModel();
}

SpeechModelBanner::SpeechModelBanner(ProviderContainer& scope, QWidget* parent)
    : QWidget(parent)
    , scope_(scope)
    , layout_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("speechModelBanner"));
    layout_->setContentsMargins(0, 0, 0, 0);
    // Starts hidden and empty; showState makes it visible once there is a card to show.
    hide();
}

namespace {

// The banner's heading row and its message, the same whatever the message says.
void addTitleAndMessage(QVBoxLayout* column, const AppTheme& theme, const AppLocalizations& t, const QString& text)
{
    addCardHeading(column, theme, kSubtitlesGlyph, t.lectureOnDeviceTranscription());
    column->addSpacing(8);
    auto* message = wrappedLabel(text);
    message->setObjectName(QStringLiteral("speechModelBannerMessage"));
    styleCardLabel(message, theme.text.bodyMedium);
    column->addWidget(message);
}

} // namespace

void SpeechModelBanner::clear()
{
    // takeAt() removes the item from the layout and passes ownership to the caller, so both the
    // widget and its layout item are deleted here. Deleting the card takes its labels, bar and
    // button with it. The loop ends when takeAt() returns null.
    while (QLayoutItem* item = layout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// Replaces the whole card unless a running download has merely advanced. States other than
// downloading take the rebuilding path every time, even when nothing has changed.
void SpeechModelBanner::showState(const TranscriptionState& state)
{
    const AppLocalizations& t = appTextsOrEnglish(parentWidget() ? parentWidget() : this);
    // The short path needs an earlier state and a label and bar already on screen. Going from an
    // offer to downloading fails the comparison, because modelState differs, and so builds the
    // progress card first. After that, a step to 0.425 only sets the text to 42 percent and the
    // bar to 425.
    if (shown_ && progressLabel_ && progressBar_ && state.modelState == SpeechModelState::downloading &&
        sameButProgress(*shown_, state)) {
        progressLabel_->setText(t.lectureModelDownloadProgress(wholePercent(state.downloadProgress)));
        moveBar(progressBar_, state.downloadProgress);
        shown_ = state;
        return;
    }
    shown_ = state;
    clear();
    // There is nothing to offer while the model is being checked or is ready, so the banner stays
    // empty and takes no room.
    if (state.modelState == SpeechModelState::checking || state.modelState == SpeechModelState::ready) {
        hide();
        return;
    }
    const AppTheme& theme = appThemeOrLight(this);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (state.modelState == SpeechModelState::downloading) {
        progressLabel_ = wrappedLabel(t.lectureModelDownloadProgress(wholePercent(state.downloadProgress)));
        progressLabel_->setObjectName(QStringLiteral("speechModelProgressText"));
        styleCardLabel(progressLabel_, theme.text.titleSmall);
        column->addWidget(progressLabel_);
        column->addSpacing(8);
        progressBar_ = progressBarAt(state.downloadProgress);
        column->addWidget(progressBar_);
    } else if (!scope_.read(speechModelStoreProvider)->canDownload()) {
        // Nothing to fetch a model from: offering a download could only end in a failure that
        // blames the connection.
        addTitleAndMessage(column, theme, t, t.lectureModelNotDownloadable());
    } else {
        // The remaining states share this branch: a failure changes the message and the button's
        // label, but the button still leads to a download.
        const bool failed = state.modelState == SpeechModelState::failed;
        addTitleAndMessage(column, theme, t,
                           failed ? t.lectureModelDownloadFailed()
                                  : t.lectureModelDownloadOffer(speechModelSizeText(scope_)));
        if (state.waitingForWifi) {
            column->addSpacing(8);
            auto* waitRow = new QHBoxLayout;
            waitRow->setSpacing(8);
            waitRow->addWidget(glyphLabel(kWifiGlyph, 18, nullptr,
                                          {.face = components::IconFace::material, .color = theme.scheme.secondary}));
            auto* wait = wrappedLabel(t.lectureDownloadsOnWifiHint());
            wait->setObjectName(QStringLiteral("speechModelWaitingForWifi"));
            styleCardLabel(wait, theme.text.bodySmall);
            waitRow->addWidget(wait, 1);
            column->addLayout(waitRow);
        }
        column->addSpacing(16);
        // Waiting for Wi-Fi wins over a failure in the label. If both hold, the message reports
        // the failure while the button says "download now", with the Wi-Fi hint between them.
        const QString label = state.waitingForWifi ? t.lectureModelDownloadNow()
            : failed                               ? t.retry()
                                                   : t.lectureModelDownload();
        auto* button = new ThemedButton(label, ThemedButton::Kind::filled);
        button->setObjectName(QStringLiteral("speechModelBannerButton"));
        button->setIconGlyph(glyphText(kDownloadButtonGlyph));
        // Copied because the click comes after this call, when the `state` reference may no longer
        // be valid.
        const bool waiting = state.waitingForWifi;
        connect(button, &QAbstractButton::clicked, this, [this, waiting] {
            auto* scope = &scope_;
            // A student who chose to wait has already seen the size and the warning, so this click
            // starts the download directly. Otherwise the prompt runs first.
            if (waiting)
                runWithReport(scope->readNotifier(transcriptionQueueProvider)->downloadSpeechModel());
            else
                runWithReport(promptSpeechModelDownload(this, scope));
        });
        column->addWidget(button, 0, Qt::AlignLeft);
    }
    layout_->addWidget(raisedCard(content, QStringLiteral("speechModelBannerCard")));
    show();
}

SpeechModelSettingsSection::SpeechModelSettingsSection(ProviderContainer& scope, QWidget* parent)
    : QWidget(parent)
    , scope_(scope)
    , layout_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("speechModelSettingsSection"));
    layout_->setContentsMargins(16, 0, 16, 8);
    // Each new queue state enters the section here and goes to showState, which chooses between
    // moving the progress and rebuilding.
    keepWhileAlive(this,
                   scope_.listen(
                       transcriptionQueueProvider,
                       [this](const auto&, const TranscriptionState& next) { showState(next); }, true));
}

void SpeechModelSettingsSection::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Texts and theme are looked up through this widget, so a new parent can bring different ones
    // and the rows are built again. Before the first state there is nothing to rebuild.
    if (event->type() == QEvent::ParentChange && shown_)
        rebuild();
}

void SpeechModelSettingsSection::showState(const TranscriptionState& state)
{
    if (shown_ && rows_ && sameButProgress(*shown_, state)) {
        // Stored before showProgress runs, because that method passes *shown_ to the banner, which
        // would otherwise draw the previous progress.
        shown_ = state;
        showProgress(state.downloadProgress);
        return;
    }
    shown_ = state;
    build(state);
}

void SpeechModelSettingsSection::rebuild()
{
    if (shown_)
        build(*shown_);
}

// Updates whichever progress displays the last build created: the banner while the model isn't
// ready, or the update card's label and the bars of the cards. Parts that don't exist are skipped.
void SpeechModelSettingsSection::showProgress(double progress)
{
    if (banner_)
        banner_->showState(*shown_);
    if (progressLabel_)
        progressLabel_->setText(appTextsOrEnglish(this).lectureModelDownloadProgress(wholePercent(progress)));
    for (const QPointer<QProgressBar>& bar : std::as_const(progressBars_))
        if (bar)
            moveBar(bar, progress);
}

// Throws away all rows and lays them out for `state`. A model that isn't ready gets only the cloud
// switch and the banner; a ready one gets the cards, the model row, the light switch and the
// delete button.
void SpeechModelSettingsSection::build(const TranscriptionState& state)
{
    // Counts full builds; updates that only move the progress leave it unchanged.
    ++rebuilds_;
    // Deleting the container also destroys its child widgets, including the bars, so the list of
    // bars is emptied before the cards below add new ones.
    delete rows_;
    progressBars_.clear();
    rows_ = new QWidget(this);
    layout_->addWidget(rows_);
    auto* column = new QVBoxLayout(rows_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const AppLocalizations& t = appTextsOrEnglish(this);
    const AppTheme& theme = appThemeOrLight(this);
    // Without a cloud transcriber the switch is left out in both the ready and the not ready
    // layout.
    const bool cloudConfigured = scope_.read(cloudTranscriberProvider) != nullptr;

    if (state.modelState != SpeechModelState::ready) {
        if (cloudConfigured)
            column->addWidget(cloudSwitch(state));
        banner_ = new SpeechModelBanner(scope_, rows_);
        column->addWidget(banner_);
        // The banner hides itself when constructed, so it needs this state before it can appear.
        banner_->showState(state);
        return;
    }
    if (cloudConfigured)
        column->addWidget(cloudSwitch(state));
    if (state.interrupted)
        column->addWidget(pausedCard(state));
    if (state.usingFallbackModel)
        column->addWidget(updateCard(state));

    auto store = scope_.read(speechModelStoreProvider);
    QStringList lines;
    // With a fallback model in use, the active model is still the one offered by the update card,
    // so the "ready" line with its size is left out and only the label of the model in use can
    // appear. Otherwise the subtitle can have both lines.
    if (!state.usingFallbackModel)
        lines << t.lectureModelReady(formatMegabytes(speechModelDownloadSize(store->activeModel())));
    if (!state.modelLabel.isEmpty())
        lines << t.lectureModelInUse(state.modelLabel);
    auto* modelRow = new QWidget;
    modelRow->setObjectName(QStringLiteral("speechModelRow"));
    auto* modelLayout = new QHBoxLayout(modelRow);
    modelLayout->setContentsMargins(0, 8, 0, 8);
    modelLayout->setSpacing(16);
    modelLayout->addWidget(glyphLabel(kSubtitlesGlyph, 24, nullptr, {.face = components::IconFace::material}), 0,
                           Qt::AlignTop);
    auto* modelTexts = new QVBoxLayout;
    auto* modelTitle = wrappedLabel(t.lectureModelTitle());
    styleLabel(modelTitle, theme.text.bodyLarge);
    modelTexts->addWidget(modelTitle);
    auto* modelSubtitle = wrappedLabel(lines.join(QLatin1Char('\n')));
    modelSubtitle->setObjectName(QStringLiteral("speechModelRowSubtitle"));
    styleLabel(modelSubtitle, theme.text.bodySmall);
    modelTexts->addWidget(modelSubtitle);
    modelLayout->addLayout(modelTexts, 1);
    column->addWidget(modelRow);

    if (store->offersLightModel()) {
        auto* light = new OptionSwitchRow(
            t.lectureModelLightTitle(), t.lectureModelLightHint(), store->lightOn(),
            [this](bool on) {
                runWithReport(scope_.readNotifier(transcriptionQueueProvider)->setLightSpeechModel(on));
            },
            rows_);
        light->setObjectName(QStringLiteral("speechModelLightSwitch"));
        light->setLeadingIcon(QStringLiteral("memory"));
        // Locked while a model update is running; the state that ends the update triggers a
        // rebuild, which enables it again.
        light->setEnabled(!state.updatingModel);
        column->addWidget(light);
    }

    auto* remove = new ThemedButton(t.lectureModelDelete(), ThemedButton::Kind::text);
    remove->setObjectName(QStringLiteral("speechModelDelete"));
    remove->setIconGlyph(glyphText(kTrashButtonGlyph));
    connect(remove, &QAbstractButton::clicked, this, [this] {
        auto* scope = &scope_;
        QPointer<QWidget> self(this);
        // The coroutine lambda captures nothing and takes its values as parameters. Parameters are
        // copied into the coroutine's frame, while captures would live in the temporary lambda
        // object and be gone after the first suspension.
        runWithReport([](QPointer<QWidget> self, ProviderContainer* scope) -> QCoro::Task<> {
            auto queue = scope->readNotifier(transcriptionQueueProvider);
            if (co_await confirmSpeechModelDeletion(self))
                co_await queue->deleteSpeechModelFiles();
        }(self, scope));
    });
    column->addWidget(remove, 0, Qt::AlignLeft);
}

QWidget* SpeechModelSettingsSection::cloudSwitch(const TranscriptionState& state)
{
    const AppLocalizations& t = appTextsOrEnglish(this);
    const bool languageOk = scope_.read(cloudTranscriptionLanguageSupported);
    // The switch shows off for an unsupported language even if state.cloudEnabled is true; the
    // stored setting itself isn't changed here.
    const bool on = languageOk && state.cloudEnabled;
    QStringList lines{t.lectureCloudDescription()};
    // At most one extra line follows the description. The language notice comes first, and the
    // notice about the service not responding needs the switch to be on.
    if (!languageOk)
        lines << t.lectureCloudLanguageUnavailable();
    else if (on && state.cloudPause == CloudTranscriptionPause::unavailable)
        lines << t.lectureCloudNotResponding();
    auto* row = new OptionSwitchRow(
        t.lectureCloudTitle(), lines.join(QLatin1Char('\n')), on,
        [this](bool next) {
            // Read at the moment of the toggle, not when the row is built. If the flag is false,
            // the handler returns and the queue's setting stays as it is.
            if (!scope_.read(adultFlagProvider))
                return;
            auto* scope = &scope_;
            QPointer<QWidget> self(this);
            runWithReport([](QPointer<QWidget> self, ProviderContainer* scope, bool next) -> QCoro::Task<> {
                auto queue = scope->readNotifier(transcriptionQueueProvider);
                // The notice is needed only for turning the cloud on. Turning it off skips the
                // dialog, and declining the notice leaves the queue's setting unchanged.
                if (next && !co_await confirmCloudAiNotice(self, scope))
                    co_return;
                queue->setCloudTranscription(next);
            }(self, scope, next));
        },
        rows_);
    row->setObjectName(QStringLiteral("cloudTranscriptionSwitch"));
    row->setLeadingIcon(QStringLiteral("cloud"));
    row->setEnabled(languageOk);
    return row;
}

QWidget* SpeechModelSettingsSection::updateCard(const TranscriptionState& state)
{
    const AppLocalizations& t = appTextsOrEnglish(this);
    const AppTheme& theme = appThemeOrLight(this);
    auto store = scope_.read(speechModelStoreProvider);
    // One flag picks the glyph, the title and the description, so the card describes either the
    // precise or the light model throughout.
    const bool precise = store->isPreciseModel();
    const QString size = formatMegabytes(speechModelDownloadSize(store->activeModel()));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    addCardHeading(column, theme, precise ? kSparkleGlyph : kMemoryGlyph,
                   precise ? t.lectureModelAccurateTitle() : t.lectureModelLightTitle());
    // A failed update replaces the description, whichever model it concerns, and the button below
    // then offers a retry.
    auto* body = wrappedLabel(state.modelUpdateFailed ? t.lectureModelDownloadFailed()
                                  : precise           ? t.lectureModelAccurateDescription(size)
                                                      : t.lectureModelLightDescription(size));
    styleCardLabel(body, theme.text.bodyMedium);
    column->addWidget(body);
    // Progress and button exclude each other, so a second update can't be started from this card
    // while one is running.
    if (state.updatingModel) {
        progressLabel_ = wrappedLabel(t.lectureModelDownloadProgress(wholePercent(state.downloadProgress)));
        progressLabel_->setObjectName(QStringLiteral("modelUpdateProgressText"));
        styleCardLabel(progressLabel_, theme.text.bodySmall);
        column->addWidget(progressLabel_);
        auto* bar = progressBarAt(state.downloadProgress);
        // Registered so that showProgress can move the bar without a rebuild.
        progressBars_ << bar;
        column->addWidget(bar);
    } else {
        auto* button = new ThemedButton(state.modelUpdateFailed ? t.retry() : t.lectureModelDownload(),
                                        ThemedButton::Kind::filled);
        button->setObjectName(QStringLiteral("modelUpdateButton"));
        button->setIconGlyph(glyphText(kDownloadButtonGlyph));
        connect(button, &QAbstractButton::clicked, this,
                [this] { runWithReport(promptSpeechModelUpdate(this, &scope_)); });
        column->addWidget(button, 0, Qt::AlignLeft);
    }
    return raisedCard(content, QStringLiteral("modelUpdateCard"));
}

QWidget* SpeechModelSettingsSection::pausedCard(const TranscriptionState& state)
{
    const AppLocalizations& t = appTextsOrEnglish(this);
    const AppTheme& theme = appThemeOrLight(this);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    addCardHeading(column, theme, kPauseGlyph, t.lectureTranscriptionPaused());
    QStringList lines{t.lectureTranscriptionInterruptedNotice()};
    // The low memory line and the button for the light model depend on the same flag, so the
    // advice and the means to follow it appear together.
    if (state.suggestLightModel)
        lines << t.lectureModelLowMemory();
    auto* body = wrappedLabel(lines.join(QLatin1Char('\n')));
    styleCardLabel(body, theme.text.bodyMedium);
    column->addWidget(body);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* retry = new ThemedButton(t.retry(), ThemedButton::Kind::filled);
    retry->setObjectName(QStringLiteral("transcriptionRetry"));
    retry->setIconGlyph(glyphText(kRefreshButtonGlyph));
    connect(retry, &QAbstractButton::clicked, this,
            [this] { runWithReport(scope_.readNotifier(transcriptionQueueProvider)->resumeTranscription()); });
    buttons->addWidget(retry);
    if (state.suggestLightModel) {
        auto* light = new ThemedButton(t.lectureUseLightModel(), ThemedButton::Kind::outlined);
        light->setObjectName(QStringLiteral("transcriptionUseLightModel"));
        light->setIconGlyph(glyphText(kCpuButtonGlyph));
        light->setEnabled(!state.updatingModel);
        connect(light, &QAbstractButton::clicked, this,
                [this] { runWithReport(scope_.readNotifier(transcriptionQueueProvider)->useLightModelAndResume()); });
        buttons->addWidget(light);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    // The paused card has its own bar. When transcription is interrupted and a fallback model is
    // being updated, this card and the update card both show one, which is why the bars are kept
    // in a list.
    if (state.updatingModel) {
        auto* bar = progressBarAt(state.downloadProgress);
        progressBars_ << bar;
        column->addWidget(bar);
    }
    return raisedCard(content, QStringLiteral("transcriptionPausedCard"));
}

QWidget* buildSpeechModelSettingsSection(QWidget* parent, ProviderContainer& container)
{
    // The parent owns the returned section, while `container` is held by reference and has to
    // outlive it.
    return new SpeechModelSettingsSection(container, parent);
}

} // namespace brivane
