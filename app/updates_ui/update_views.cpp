/*
 * Shows the checker's state in three places: a banner, a screen that covers the app when the
 * update is required, and a settings section. Each widget listens to updateCheckerProvider and
 * rebuilds what it shows in refresh(), reading the state anew instead of keeping a copy. Clicks go
 * the other way, as detached coroutines on the checker or to the download page, and their effect
 * comes back through the same listeners. Texts are looked up from the widget's place in the window
 * and may be missing while it is built, so the refresh() methods set visibility first and stop
 * before the texts when there are none.
 */
#include "app/updates_ui/update_views.h"

#include "app/base/app_state.h"
#include "app/base/external_pages.h"
#include "app/l10n/app_texts_scope.h"
#include "app/settings/app_version.h"
#include "app/settings_page/settings_rows.h"
#include "app/ui/components/component_support.h"
#include "app/ui/components/option_switch_row.h"
#include "app/ui/components/spinning_indicator.h"
#include "app/ui/small_dialogs.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "app/updates/update_checker.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_subscription.h"
#include "platform/widgets/themed_button.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QStackedLayout>
#include <QToolButton>
#include <QUrlQuery>

namespace brivane {

namespace {

// Width in pixels from which the banner fits on one row: 520 is wide, 519 is narrow.
constexpr int kBannerWideFrom = 520;

// A check, download or install under way: no button may start another.
bool updateIsWorking(UpdatePhase phase)
{
    return phase == UpdatePhase::checking || phase == UpdatePhase::downloading || phase == UpdatePhase::installing;
}

// Empty until a manifest has told the version; the sentences are then built with an empty name.
QString versionOf(const UpdateState& state)
{
    return state.version.value_or(QString());
}

// 0.4237 becomes floor(42.37) / 100 = 0.42. Rounding down keeps 99.9% from reading as 100% before
// the download is complete, and the clamp holds stray values between 0 and 1.
QString percentOf(const UpdateState& state, const QString& locale)
{
    // Whole percentages only, so the text changes with the checker's steps and not in between.
    return formatPercent(std::floor(std::clamp(state.progress, 0.0, 1.0) * 100.0) / 100.0, locale);
}

// The label's text is the icon's name, which the Material Icons font draws as one glyph. It has no
// parent yet; the layout it is added to gives it one.
QLabel* materialIcon(const QString& name, int pixels)
{
    auto* icon = new QLabel(name);
    QFont font(fonts::materialIcons);
    font.setPixelSize(pixels);
    icon->setFont(font);
    icon->setAlignment(Qt::AlignCenter);
    return icon;
}

// A widget not yet placed under a window with texts makes appTextsOf throw. Null lets the caller
// leave its labels alone and fill them on a later refresh. The pointer is fetched again each time
// because a language or parent change can put other texts in its place.
const AppLocalizations* textsOrNull(const QWidget* widget)
{
    try {
        return &appTextsOf(widget);
    } catch (const AppTextsNotInstalled&) {
        return nullptr;
    }
}

std::shared_ptr<UpdateChecker> checkerOf(ProviderContainer& container)
{
    return container.readNotifier(updateCheckerProvider);
}

void installNow(ProviderContainer& container)
{
    // A click handler cannot await, so the coroutine is started and left to run; its result is
    // seen as a change of the checker's state.
    runDetached(checkerOf(container)->installUpdateNow());
}

void download(QWidget* context, ProviderContainer& container)
{
    runDetached(openDownloadPage(context, &container));
}

void checkAgain(ProviderContainer& container)
{
    // False asks for a full check, whose phases reach the widgets; a required-only check would
    // leave the state as it was unless the update is required.
    runDetached(checkerOf(container)->checkForUpdates(false));
}

// What the action button offers in the checker's phase: install a ready update, open the
// download page of one installed by hand, else check again.
void takeUpdateStep(QWidget* context, ProviderContainer& container)
{
    // The phase is read at the moment of the click, so the step fits the present state even if it
    // changed since the button was last drawn.
    switch (container.read(updateCheckerProvider).phase) {
    case UpdatePhase::ready:
        installNow(container);
        break;
    case UpdatePhase::manual:
        download(context, container);
        break;
    // Idle, up to date and failed come here. The working phases would too, but the button is
    // hidden while they last.
    default:
        checkAgain(container);
    }
}

} // namespace

QString readyUpdateText(const UpdateState& state, const AppLocalizations& texts)
{
    // The Debian package is left out of the install on quit, so its text must not promise one. A
    // state without a kind gets the text about closing the app.
    if (state.kind == UpdatePackageKind::linuxDeb)
        return texts.settingsUpdateReadyNeedsPassword(versionOf(state));
    return texts.settingsUpdateReadyOnClose(versionOf(state));
}

// versionLabel is the running build and is used only in idle; the other texts that name a version
// take the manifest's from the state. locale serves only to write the percentage.
QString updateStatusText(const UpdateState& state, const AppLocalizations& texts, const QString& versionLabel,
                         const QString& locale)
{
    switch (state.phase) {
    case UpdatePhase::idle:
        // "1.4.2 (57)" gives "Brivane 1.4.2 (57)". An empty label gives an empty text, not a bare
        // name, so the caller can tell and show something else.
        return versionLabel.isEmpty() ? QString() : QStringLiteral("Brivane ") + versionLabel;
    case UpdatePhase::checking:
        return texts.settingsCheckingForUpdates();
    case UpdatePhase::upToDate:
        return texts.settingsUpToDate();
    case UpdatePhase::downloading:
        return texts.settingsUpdateDownloading(versionOf(state), percentOf(state, locale));
    case UpdatePhase::ready:
        return readyUpdateText(state, texts);
    case UpdatePhase::manual:
        return texts.settingsUpdateAvailableManual(versionOf(state));
    case UpdatePhase::installing:
        return texts.settingsInstallingUpdate();
    case UpdatePhase::failed:
        return texts.settingsUpdateCheckFailed();
    }
    return {};
}

QUrl downloadPageUrl(const QString& locale, const QString& host)
{
    // Without a host there is no page to build an address for; the caller gets an empty URL.
    if (host.isEmpty())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    url.setPath(QStringLiteral("/brivane/"));
    QUrlQuery query;
    // guideLanguage reduces the locale to the page's language, for example pt_BR to pt.
    query.addQueryItem(QStringLiteral("lang"), guideLanguage(locale));
    url.setQuery(query);
    url.setFragment(QStringLiteral("scarica"));
    return url;
}

// Everything taken from the widget or the providers is read before the wait. While the page opens
// the widget may be deleted, so only the guard, which then turns null, is used afterwards. The
// container is a plain pointer and must outlive the coroutine.
QCoro::Task<> openDownloadPage(QWidget* context, ProviderContainer* container)
{
    const QPointer<QWidget> guard(context);
    const QUrl url = downloadPageUrl(container->read(appLocaleProvider), container->read(websiteHostProvider));
    // Kept as a local of this coroutine: an opener written as a coroutine lambda reads its
    // captures from the function object, which therefore has to live until the wait is over.
    const UrlOpener open = container->read(urlOpenerProvider);
    const QString failed = textsOrNull(context) ? textsOrNull(context)->webPageOpenFailed() : QString();
    auto opening = open(url);
    const bool opened = co_await std::move(opening);
    // The message text was copied before the wait; if the widget had no texts then, the failure
    // passes without a message.
    if (!opened && !failed.isEmpty())
        showAppMessage(container, guard.data(), failed);
}

// --- Banner -------------------------------------------------------------------------------------

UpdateBanner::UpdateBanner(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , container_(container)
    , icon_(materialIcon(QStringLiteral("system_update"), 20))
    , text_(new QLabel)
    , busy_(new SpinningIndicator(18))
    , action_(new ThemedButton(QString(), ThemedButton::Kind::text))
    , hide_(new QToolButton)
{
    setObjectName(QStringLiteral("update-banner"));
    // Makes the banner paint its own background in the Window colour that refresh() sets.
    setAutoFillBackground(true);
    text_->setObjectName(QStringLiteral("updateBannerText"));
    text_->setWordWrap(true);
    action_->setObjectName(QStringLiteral("updateBannerAction"));
    hide_->setObjectName(QStringLiteral("updateBannerHide"));
    hide_->setText(glyphText(0xE1B2)); // x
    hide_->setAutoRaise(true);
    // Indicator, action and hide button share one widget, so arrange() can move them as a single
    // piece between the row and the line below.
    controls_ = new QWidget;
    auto* controls = new QHBoxLayout(controls_);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(4);
    controls->addWidget(busy_);
    controls->addWidget(action_);
    controls->addWidget(hide_);
    // Unlike takeUpdateStep this has no check to offer: the button is visible only in ready and
    // manual, so whatever is not manual is an install.
    connect(action_, &QPushButton::clicked, this, [this] {
        if (container_.read(updateCheckerProvider).phase == UpdatePhase::manual)
            download(this, container_);
        else
            installNow(container_);
    });
    connect(hide_, &QToolButton::clicked, this, [this] {
        // refresh() tests this flag together with the phase, so a banner hidden in ready stays
        // away when installing begins.
        hidden_ = true;
        refresh();
    });
    // The callback holds this, so the subscription is tied to the widget's life. The refresh() at
    // the end of the constructor shows the state that is already there.
    keepWhileAlive(this,
                   container_.listen(updateCheckerProvider, [this](const auto&, const UpdateState&) { refresh(); }));
    arrange();
    refresh();
}

// A widget holds one layout at a time, so the old one has to be deleted before the new one is
// made. Deleting a layout does not delete the widgets in it: icon, text and controls stay children
// of the banner and are added again. The inner line of the narrow form goes with its column.
void UpdateBanner::arrange()
{
    // Wide: icon, text, controls in one row. Narrow: the controls on a line of their own, at
    // the end.
    delete layout_;
    if (wide_) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 6, 8, 6);
        row->setSpacing(10);
        row->addWidget(icon_);
        // The stretch gives the text all spare width, which pushes the controls to the end of the
        // row.
        row->addWidget(text_, 1);
        row->addWidget(controls_);
        layout_ = row;
    } else {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 6, 8, 6);
        column->setSpacing(2);
        auto* line = new QHBoxLayout;
        line->setSpacing(10);
        line->addWidget(icon_);
        line->addWidget(text_, 1);
        column->addLayout(line);
        column->addWidget(controls_, 0, Qt::AlignRight);
        layout_ = column;
    }
}

void UpdateBanner::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool wide = width() >= kBannerWideFrom;
    // The layout is rebuilt only when the width crosses the limit, for example from 530 to 510,
    // and not at each step of a resize.
    if (wide != wide_) {
        wide_ = wide;
        arrange();
    }
}

void UpdateBanner::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Texts and theme colours are looked up from the widget, so a new language, parent or palette
    // can each make what is on show out of date.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange ||
        event->type() == QEvent::PaletteChange)
        refresh();
}

void UpdateBanner::refresh()
{
    const UpdateState state = container_.read(updateCheckerProvider);
    // Checking, downloading and failed stay out of the banner; it speaks up only when there is
    // something for the student to do, or an install is running.
    const bool shown = !hidden_ &&
        (state.phase == UpdatePhase::ready || state.phase == UpdatePhase::manual ||
         state.phase == UpdatePhase::installing);
    setVisible(shown);
    // A hidden banner keeps old texts and colours. That does no harm, because each refresh that
    // shows it sets them all again.
    if (!shown)
        return;
    const AppLocalizations* texts = textsOrNull(this);
    const AppPalette& palette = appPaletteOf(this);
    // Starts from the widget's present palette and replaces three roles, so the others keep their
    // values: Window is the fill, WindowText the labels, ButtonText the buttons.
    QPalette colors = this->palette();
    colors.setColor(QPalette::Window, palette.primarySoft);
    colors.setColor(QPalette::WindowText, palette.onSoft);
    colors.setColor(QPalette::ButtonText, palette.onSoft);
    setPalette(colors);
    hide_->setFont(components::iconFont(18));
    // During an install only the indicator remains, so the student can neither start a second one
    // nor hide the banner.
    const bool installing = state.phase == UpdatePhase::installing;
    busy_->setVisible(installing);
    action_->setVisible(!installing);
    hide_->setVisible(!installing);
    if (!texts)
        return;
    if (installing)
        text_->setText(texts->settingsInstallingUpdate());
    else if (state.phase == UpdatePhase::manual)
        text_->setText(texts->settingsUpdateAvailableManual(versionOf(state)));
    else
        text_->setText(readyUpdateText(state, *texts));
    // lectureModelDownload() is simply "Download" in English; the banner shares that text.
    action_->setText(state.phase == UpdatePhase::manual ? texts->lectureModelDownload() : texts->settingsUpdateNow());
    hide_->setToolTip(texts->settingsUpdateBannerHide());
}

// --- Required screen ----------------------------------------------------------------------------

RequiredUpdateScreen::RequiredUpdateScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , container_(container)
    , icon_(materialIcon(QStringLiteral("system_update"), 40))
    , title_(new QLabel)
    , body_(new QLabel)
    , status_(new QLabel)
    , action_(new ThemedButton(QString(), ThemedButton::Kind::filled))
    , website_(new ThemedButton(QString(), ThemedButton::Kind::text))
    , progress_(new QProgressBar)
{
    setObjectName(QStringLiteral("required-update"));
    setAutoFillBackground(true);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    auto* content = new QWidget;
    // Up to 440 pixels the content takes nearly all the width, 100 parts against 1 at each side.
    // Beyond that the side stretches share the rest: a width of 800 less the margins leaves 752,
    // so about 156 on each side of the 440.
    content->setMaximumWidth(440);
    outer->addStretch(1);
    outer->addWidget(content, 100);
    outer->addStretch(1);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(icon_);
    for (QLabel* label : {title_, body_, status_}) {
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
    }
    title_->setObjectName(QStringLiteral("requiredUpdateTitle"));
    status_->setObjectName(QStringLiteral("requiredUpdateStatus"));
    action_->setMinimumHeight(52);
    action_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(action_);
    // The bar is a thin line without a number of its own; the percentage stands in status_.
    progress_->setTextVisible(false);
    progress_->setFixedHeight(4);
    progress_->setObjectName(QStringLiteral("requiredUpdateProgress"));
    column->addWidget(progress_);
    website_->setObjectName(QStringLiteral("required-update-website"));
    column->addWidget(website_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // One button serves install, download and retry. takeUpdateStep picks the action from the
    // phase, and refresh() changes only the name and the label.
    connect(action_, &QPushButton::clicked, this, [this] { takeUpdateStep(this, container_); });
    connect(website_, &QPushButton::clicked, this, [this] { download(this, container_); });
    keepWhileAlive(this,
                   container_.listen(updateCheckerProvider, [this](const auto&, const UpdateState&) { refresh(); }));
    refresh();
}

void RequiredUpdateScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The gate creates this screen without a parent, so the first refresh() may find no texts.
    // Being added to the gate's stack raises ParentChange, which fills them in.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange)
        refresh();
}

void RequiredUpdateScreen::refresh()
{
    const UpdateState state = container_.read(updateCheckerProvider);
    const UpdatePhase phase = state.phase;
    const bool busy = updateIsWorking(phase);
    // These phases have no update at hand, so the website is offered as a second way beside trying
    // again. Ready and manual already lead to the update through the main button.
    const bool retry = phase == UpdatePhase::idle || phase == UpdatePhase::upToDate || phase == UpdatePhase::failed;
    // Exactly one of the button and the bar is visible, whatever the phase.
    action_->setVisible(!busy);
    progress_->setVisible(busy);
    website_->setVisible(retry);
    if (phase == UpdatePhase::downloading) {
        // A thousand steps move the bar more finely than whole percentages: 0.4237 sets 424 while
        // the text says 42%.
        progress_->setRange(0, 1000);
        progress_->setValue(int(std::lround(1000 * std::clamp(state.progress, 0.0, 1.0))));
    } else {
        // In Qt a range of 0 to 0 means a busy bar without a position, as checking and installing
        // have no progress to show.
        progress_->setRange(0, 0);
    }
    // The name tells which step the button offers. While work is under way it reads retry, but the
    // button is then hidden.
    const char* key = phase == UpdatePhase::ready ? "required-update-install"
        : phase == UpdatePhase::manual            ? "required-update-download"
                                                  : "required-update-retry";
    action_->setObjectName(QLatin1String(key));
    const AppLocalizations* texts = textsOrNull(this);
    if (!texts)
        return;
    title_->setText(texts->settingsUpdateRequiredTitle());
    body_->setText(texts->settingsUpdateRequiredBody());
    switch (phase) {
    case UpdatePhase::checking:
        status_->setText(texts->settingsCheckingForUpdates());
        break;
    case UpdatePhase::downloading:
        status_->setText(
            texts->settingsUpdateDownloading(versionOf(state), percentOf(state, container_.read(appLocaleProvider))));
        break;
    case UpdatePhase::ready:
        status_->setText(readyUpdateText(state, *texts));
        break;
    case UpdatePhase::manual:
        status_->setText(texts->settingsUpdateDownloadManually(versionOf(state)));
        break;
    case UpdatePhase::installing:
        status_->setText(texts->settingsInstallingUpdate());
        break;
    // Idle, up to date and failed share this message: the screen is up because an update is
    // required, and none of them has one to install.
    default:
        status_->setText(texts->settingsUpdateDownloadFailed());
    }
    action_->setText(phase == UpdatePhase::ready        ? texts->settingsUpdateNow()
                         : phase == UpdatePhase::manual ? texts->lectureModelDownload()
                                                        : texts->retry());
    website_->setText(texts->settingsUpdateDownloadFromWebsite());
}

// Keeps the app's widget and the required screen in one stack and switches between them by the
// state's required flag alone, not by the phase. The child is only covered, not destroyed, so it
// comes back as it was when a later check clears the flag. Both widgets become children of the
// gate through the stack.
RequiredUpdateGate::RequiredUpdateGate(ProviderContainer& container, QWidget* child, QWidget* parent)
    : QWidget(parent)
    , stack_(new QStackedLayout(this))
    , child_(child)
    , screen_(new RequiredUpdateScreen(container))
{
    setObjectName(QStringLiteral("requiredUpdateGate"));
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(child_);
    stack_->addWidget(screen_);
    auto show = [this](bool required) { stack_->setCurrentWidget(required ? static_cast<QWidget*>(screen_) : child_); };
    // show is copied into the callback because the local one ends with the constructor; it holds
    // only this, whose life bounds the subscription.
    keepWhileAlive(this, container.listen(updateCheckerProvider, [show](const auto&, const UpdateState& state) {
        show(state.required);
    }));
    // Applies the present state, so a gate built when the update is already known to be required
    // starts on the screen.
    show(container.read(updateCheckerProvider).required);
}

bool RequiredUpdateGate::showsRequiredScreen() const
{
    return stack_->currentWidget() == screen_;
}

// --- Settings section ---------------------------------------------------------------------------

UpdatesSettingsSection::UpdatesSettingsSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , container_(container)
{
    setObjectName(QStringLiteral("updatesSettingsSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const AppLocalizations* texts = textsOrNull(parent);
    // The switch starts on, the value that holds when nothing is stored, and refresh() corrects it
    // once the setting is loaded. A click only tells the notifier, whose new value returns through
    // the listener below.
    auto_ = new OptionSwitchRow(
        texts ? texts->settingsAutoUpdates() : QString(), texts ? texts->settingsAutoUpdatesHint() : QString(), true,
        [this](bool on) { runDetached(container_.readNotifier(autoUpdateSettingProvider)->setEnabled(on)); });
    auto_->setObjectName(QStringLiteral("updates-auto"));
    auto_->setLeadingIcon(QStringLiteral("autorenew"));
    column->addWidget(auto_);
    status_ = new SettingsTile(QStringLiteral("system_update"), QString(), QString());
    status_->setObjectName(QStringLiteral("updates-status"));
    // Indicator and button sit in one trailing widget, as the tile is given a single one;
    // refresh() shows one of the two.
    auto* trailing = new QWidget;
    auto* row = new QHBoxLayout(trailing);
    row->setContentsMargins(0, 0, 0, 0);
    busy_ = new SpinningIndicator(22);
    action_ = new ThemedButton(QString(), ThemedButton::Kind::text);
    row->addWidget(busy_);
    row->addWidget(action_);
    status_->setTrailingWidget(trailing);
    column->addWidget(status_);
    connect(action_, &QPushButton::clicked, this, [this] { takeUpdateStep(this, container_); });
    keepWhileAlive(this,
                   container_.listen(updateCheckerProvider, [this](const auto&, const UpdateState&) { refresh(); }));
    // The setting and the app version can arrive after the section is built, so each has a
    // listener of its own beside the checker's.
    keepWhileAlive(this, container_.listen(autoUpdateSettingProvider, [this](const auto&, const std::optional<bool>&) {
        refresh();
    }));
    keepWhileAlive(this, container_.listen(appVersionProvider, [this](const auto&, const auto&) { refresh(); }));
    refresh();
}

void UpdatesSettingsSection::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A change of language or parent can bring other texts, so the status and the button label are
    // written again.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange)
        refresh();
}

void UpdatesSettingsSection::refresh()
{
    // None means the setting is still loading; on is shown meanwhile, the same answer an empty
    // store gives.
    auto_->setOn(container_.read(autoUpdateSettingProvider).value_or(true));
    const UpdateState state = container_.read(updateCheckerProvider);
    const UpdatePhase phase = state.phase;
    const bool busy = updateIsWorking(phase);
    busy_->setVisible(busy);
    action_->setVisible(!busy);
    // Only a ready update gets the filled look; a check or the way to the website stays a plain
    // text button.
    action_->setKind(phase == UpdatePhase::ready ? ThemedButton::Kind::filled : ThemedButton::Kind::text);
    action_->setObjectName(phase == UpdatePhase::ready        ? QStringLiteral("updates-install")
                               : phase == UpdatePhase::manual ? QStringLiteral("updates-download")
                                                              : QStringLiteral("updates-check"));
    const AppLocalizations* texts = textsOrNull(this);
    if (!texts)
        return;
    const AsyncValue<AppVersionInfo> version = container_.read(appVersionProvider);
    // Until the version is loaded the label is empty. In idle that makes the status text empty
    // too, and the title below falls back to the invitation to check for updates.
    const QString label = version.hasValue() ? appVersionLabel(version.value()) : QString();
    const QString text = updateStatusText(state, *texts, label, container_.read(appLocaleProvider));
    status_->setTitle(text.isEmpty() ? texts->settingsCheckForUpdates() : text);
    // The label follows the same three cases as the object name above and as takeUpdateStep; a new
    // case has to be added in all of them.
    action_->setText(phase == UpdatePhase::ready        ? texts->settingsUpdateNow()
                         : phase == UpdatePhase::manual ? texts->lectureModelDownload()
                                                        : texts->settingsCheckForUpdates());
}

QWidget* buildUpdatesSettingsSection(QWidget* parent, ProviderContainer& container)
{
    // The parent owns the section, so the caller must not delete it separately; the container has
    // to outlive it, since the section keeps a reference.
    return new UpdatesSettingsSection(container, parent);
}

} // namespace brivane
