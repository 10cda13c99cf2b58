/*
 * Builds a searchable list of languages and stores the one that is tapped. The constructor lays
 * out only the bar, the search field and an empty slot; the rows come with the first retranslate
 * that finds texts, and again when the theme changes between light and dark. Typing runs
 * applyQuery, which shows and hides existing rows, while a change of the stored choice runs
 * refreshChecks, which moves the check mark. Both can be called before the rows exist and then do
 * nothing. A tap starts chooseLanguage, which outlives the click and therefore watches whether the
 * screen is still there.
 */
#include "app/settings_page/language_screen.h"

#include "app/base/app_state.h"
#include "app/base/text_helpers.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/l10n/device_kind.h"
#include "app/settings/display_settings.h"
#include "app/settings/language_settings.h"
#include "app/settings_page/settings_actions.h"
#include "app/ui/components/app_bar_button.h"
#include "app/ui/components/label_style.h"
#include "app/ui/components/pushed_page_bar.h"
#include "app/ui/components/search_pill.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/see_through_scroll.h"
#include "platform/widgets/toolkit_labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace brivane {

namespace {

constexpr int kListMaxWidth = 760;

} // namespace

// The subtitle starts empty, because the name in the interface language needs the texts;
// LanguageScreen::retranslate fills it in.
LanguageTile::LanguageTile(const QString& code, QWidget* parent)
    : SettingsTile(QString(), nativeLanguageName(code), QString(), parent)
    , code_(code)
{
    setObjectName(QStringLiteral("language-") + code);
}

// Keeps the flag and the icon in step; an empty icon name takes the check away.
void LanguageTile::setChosen(bool chosen)
{
    chosen_ = chosen;
    setTrailingIcon(chosen ? QStringLiteral("check") : QString());
}

// The arguments are taken by value because they must live on in the coroutine while it waits. The
// container is a plain pointer and has to outlive the task.
QCoro::Task<> chooseLanguage(QPointer<QWidget> screen, ProviderContainer* container, std::optional<QString> locale,
                             std::function<void()> leave)
{
    std::function<QCoro::Task<>()> change = [container, locale] { return setChosenLocale(*container, locale); };
    auto changing = runSettingChange(screen, container, std::move(change));
    const bool stored = co_await std::move(changing);
    // The screen may have been destroyed during the wait, which leaves the QPointer null. It is
    // tested before leave is called, since the screen's own leave captures a raw this.
    if (stored && screen && leave)
        leave();
}

LanguageScreen::LanguageScreen(ProviderContainer& container, std::function<void()> back, QWidget* parent)
    : TranslatedScreen(parent)
    , container_(container)
    , back_(std::move(back))
{
    setObjectName(QStringLiteral("languageScreen"));
    // Uses the member, as the parameter has already been moved from.
    const PushedPageFrame frame = buildPushedPage(this, back_);
    bar_ = frame.bar;
    QScrollArea* scroll = frame.scroll;

    auto* content = setCentredScrollColumn(scroll, kListMaxWidth);
    content->setObjectName(QStringLiteral("languageList"));
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(8, 0, 8, 24);
    list->setSpacing(0);

    search_ = new SearchPill(SearchPill::Form::field, QString(), content);
    search_->setObjectName(QStringLiteral("language-search"));
    search_->setAutofocus(true);
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(16, 8, 16, 8);
    searchRow->addWidget(search_);
    list->addLayout(searchRow);
    // Each keystroke filters at once; the rows only show or hide.
    connect(search_, &SearchPill::searchTextChanged, this, [this] { applyQuery(); });

    // A slot of their own lets the rows be replaced without touching the search field, which keeps
    // its text and focus.
    rowsSlot_ = new QVBoxLayout;
    rowsSlot_->setContentsMargins(0, 0, 0, 0);
    list->addLayout(rowsSlot_);
    list->addStretch(1);

    keepWhileAlive(this,
                   container_.listen(chosenLocaleProvider, [this](const auto&, const auto&) { refreshChecks(); }));
}

// Makes every row anew and leaves the translated texts empty, so retranslate must go on to fill
// them and apply the query again.
void LanguageScreen::buildRows()
{
    // Built inside the window's theme, so the rows take its colours from the start.
    if (rows_)
        rows_->deleteLater();
    // The old tiles go with their parent once the event loop runs, so the plain pointers to them
    // are dropped now.
    languages_.clear();
    auto* rows = new QWidget(search_->parentWidget());
    auto* list = new QVBoxLayout(rows);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    ProviderContainer* scope = &container_;
    QPointer<QWidget> page = this;
    // Captures this without a guard; chooseLanguage calls it only after finding the page alive.
    const auto leave = [this] {
        if (back_)
            back_();
    };
    device_ = new SettingsTile(QString(), QString(), QString(), rows);
    device_->setObjectName(QStringLiteral("language-device"));
    // No locale means following the device, which removes the stored choice.
    connect(device_, &QAbstractButton::clicked, this, [page, scope, leave] {
        runDetached(chooseLanguage(page, scope, std::nullopt, leave), [](std::exception_ptr) {});
    });
    list->addWidget(device_);
    for (const QString& code : supportedAppLocales()) {
        auto* tile = new LanguageTile(code, rows);
        // The code is copied, as the loop's reference is gone by the time of a click.
        connect(tile, &QAbstractButton::clicked, this, [page, scope, leave, code] {
            runDetached(chooseLanguage(page, scope, code, leave), [](std::exception_ptr) {});
        });
        languages_.push_back(tile);
        list->addWidget(tile);
    }
    nothing_ = new QLabel(rows);
    nothing_->setObjectName(QStringLiteral("language-none"));
    nothing_->setAlignment(Qt::AlignCenter);
    nothing_->setContentsMargins(16, 32, 16, 32);
    list->addWidget(nothing_);
    rowsSlot_->addWidget(rows);
    rows_ = rows;
    // New tiles start unchecked, and the listener fires only on a change, so the current choice is
    // marked here.
    refreshChecks();
}

// A new language only resets texts on the existing rows; a switch between light and dark rebuilds
// them first. Without texts in reach nothing is built, and a later call does the work.
void LanguageScreen::retranslate()
{
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    const AppTheme& theme = appThemeOrLight(this);
    if (!rows_ || builtDark_ != theme.dark) {
        builtDark_ = theme.dark;
        buildRows();
    }
    bar_->restyle(texts->settingsLanguage(), texts->localeName());
    search_->setHint(texts->settingsSearchLanguage());
    if (QToolButton* clear = search_->clearButton())
        clear->setToolTip(texts->settingsClearSearch());

    const QString deviceText = texts->settingsDeviceLanguage(deviceKindName(this));
    device_->setTitle(deviceText);
    // Passing no choice gives the language the device would lead to, even while another one is
    // chosen.
    const QString deviceLanguage = resolveAppLocale(std::nullopt, container_.read(deviceLocalesProvider));
    device_->setSubtitle(nativeLanguageName(deviceLanguage));
    for (LanguageTile* tile : languages_) {
        const QString native = nativeLanguageName(tile->code());
        const QString inInterface = languageNameInInterface(*texts, tile->code());
        // The second name is left out when it would repeat the title, as for English in an English
        // interface.
        tile->setSubtitle(inInterface == native ? QString() : inInterface);
    }
    nothing_->setText(texts->settingsNoLanguageFound());
    styleLabel(nothing_, theme.text.bodyLarge, theme.scheme.onSurfaceVariant);
    // The device row is matched by its translated title, and rebuilt rows have not been filtered
    // yet, so the query has to run again.
    applyQuery();
}

void LanguageScreen::applyQuery()
{
    if (!device_)
        return;
    // Without a field the query is empty, and every row shows.
    const QString query = foldLanguageQuery(search_->field() ? search_->field()->text() : QString());
    const bool deviceShown = query.isEmpty() || foldDiacritics(device_->text()).contains(query);
    device_->setVisible(deviceShown);
    bool any = false;
    for (LanguageTile* tile : languages_) {
        const bool shown = languageMatchesQuery(tile->code(), query);
        tile->setVisible(shown);
        any = any || shown;
    }
    // The note appears only when the device row is hidden too, as for "zzz".
    nothing_->setVisible(!any && !deviceShown);
}

void LanguageScreen::refreshChecks()
{
    if (!device_)
        return;
    const std::optional<QString> chosen = container_.read(chosenLocaleProvider);
    device_->setTrailingIcon(chosen ? QString() : QStringLiteral("check"));
    // An empty optional equals no code, so following the device clears every language's check.
    for (LanguageTile* tile : languages_)
        tile->setChosen(chosen == tile->code());
}

} // namespace brivane
