/*
 * Shows what data stays on the device, how much space it takes, the user's age band and the cases
 * in which data leaves. The constructor makes only the frame and the two listeners; retranslate
 * builds the content once texts are available and again for each new language or theme. Two parts
 * change in between: the storage card, made anew by refreshStorage, and the age chips, set by
 * refreshAgeBand. Both read their provider afresh, so they can be called at any time, and both
 * return early while the content has not been built.
 */
#include "app/settings_page/privacy_data_page.h"

#include "app/base/app_state.h"
#include "app/base/external_pages.h"
#include "app/l10n/app_texts_scope.h"
#include "app/settings/privacy_settings.h"
#include "app/settings/settings_sections.h"
#include "app/settings/storage_usage.h"
#include "app/settings_page/settings_actions.h"
#include "app/settings_page/settings_rows.h"
#include "app/ui/components/app_bar_button.h"
#include "app/ui/components/label_style.h"
#include "app/ui/components/pushed_page_bar.h"
#include "app/ui/components/surfaces.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/chips.h"
#include "platform/widgets/see_through_scroll.h"
#include "platform/widgets/toolkit_labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <iterator>

namespace brivane {

namespace {

constexpr int kPageMaxWidth = 760;
// The position in this table is the chip's index, so the chips in rebuild must be added in the
// same order: chip 1 is AgeBand::minor.
constexpr AgeBand kBands[] = {AgeBand::under14, AgeBand::minor, AgeBand::adult};

// The text is an icon's name, such as "cloud", which the Material Icons font draws as a single
// glyph through its ligatures. With any other font the name itself would show.
QLabel* iconGlyph(const QString& glyph, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(glyph, parent);
    QFont font(fonts::materialIcons);
    font.setPixelSize(24);
    label->setFont(font);
    // HexArgb writes the alpha as well, so a translucent theme colour keeps its opacity in the
    // style sheet.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    label->setFixedWidth(24);
    label->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    return label;
}

// Wrapping text that can be selected with the mouse. The colour is optional: callers pass nullopt
// where they choose none of their own.
QLabel* paragraph(const QString& text, const TextStyle& style, std::optional<QColor> color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    styleLabel(label, style, color);
    return label;
}

// An icon, a title and an explanation below it.
QWidget* caseRow(const char* name, const QString& icon, const QString& title, const QString& text, QWidget* parent)
{
    // The theme is looked up from the parent, so that must already stand inside the themed window.
    const AppTheme& theme = appThemeOrLight(parent);
    auto* row = new QWidget(parent);
    row->setObjectName(QString::fromLatin1(name));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 10, 0, 10);
    layout->setSpacing(16);
    // Aligned to the top so that the icon stays beside the title when the explanation wraps over
    // several lines.
    layout->addWidget(iconGlyph(icon, theme.scheme.primary, row), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(paragraph(title, theme.text.titleSmall, std::nullopt, row));
    column->addWidget(paragraph(text, theme.text.bodyMedium, theme.scheme.onSurfaceVariant, row));
    layout->addLayout(column, 1);
    return row;
}

QLabel* heading(const QString& text, QWidget* parent)
{
    const AppTheme& theme = appThemeOrLight(parent);
    auto* label = paragraph(text, theme.text.titleMedium, theme.scheme.primary, parent);
    // The page's column has no spacing of its own, so the heading brings it: 20 above to part the
    // sections, 4 below to stay close to its text.
    label->setContentsMargins(0, 20, 0, 4);
    return label;
}

// Starts the task and returns without waiting for its end. An exception that escapes the task
// stops here.
void runOnPage(QCoro::Task<> task)
{
    runDetached(std::move(task), [](std::exception_ptr) {
        // The page's actions report their own failures.
    });
}

} // namespace

PrivacyDataPage::PrivacyDataPage(ProviderContainer& container, std::function<void()> back, QWidget* parent)
    : TranslatedScreen(parent)
    , container_(container)
    , back_(std::move(back))
{
    setObjectName(QStringLiteral("privacyDataPage"));
    const PushedPageFrame frame = buildPushedPage(this, back_);
    bar_ = frame.bar;
    // Kept because rebuild puts a new column into the same scroll area each time.
    scroll_ = frame.scroll;

    // Listening is the page's one watch of the count: it runs once while the page is open.
    keepWhileAlive(this,
                   container_.listen(storageUsageProvider, [this](const auto&, const auto&) { refreshStorage(); }));
    keepWhileAlive(this, container_.listen(ageBandProvider, [this](const auto&, const auto&) { refreshAgeBand(); }));
}

// The bar is restyled on every call, but the content only when the key differs, for example from
// "de:light" to "de:dark". A call that changes neither keeps the existing widgets.
void PrivacyDataPage::retranslate()
{
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    bar_->restyle(texts->settingsPrivacyTitle(), texts->localeName());
    // The page is small: a new language or theme builds it again.
    const QString key =
        texts->localeName() + (appThemeOrLight(this).dark ? QStringLiteral(":dark") : QStringLiteral(":light"));
    if (key != builtFor_) {
        builtFor_ = key;
        rebuild();
    }
}

// Makes a whole new column and points storageSlot_ and ageChoice_ at its parts, then fills both.
// Values read here without a listener, such as the website host, are picked up only at the next
// rebuild.
void PrivacyDataPage::rebuild()
{
    const AppLocalizations& texts = appTextsOf(this);
    auto* content = setCentredScrollColumn(scroll_, kPageMaxWidth);
    content->setObjectName(QStringLiteral("privacyContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    const AppTheme& theme = appThemeOrLight(content);
    ProviderContainer* scope = &container_;
    // The actions below may still be running when the page closes, so they get a guarded pointer
    // and not this.
    QPointer<QWidget> page = this;

    column->addWidget(heading(texts.settingsPrivacyOnDevice(), content));
    column->addWidget(
        paragraph(texts.settingsPrivacyOnDeviceText(), theme.text.bodyMedium, theme.scheme.onSurfaceVariant, content));

    // Left empty here to hold the card's place between the introduction and the age section; the
    // count may finish long after the page is shown.
    auto* storage = new QVBoxLayout;
    storage->setContentsMargins(0, 12, 0, 0);
    column->addLayout(storage);
    storageSlot_ = storage;

    column->addWidget(heading(texts.settingsYourAge(), content));
    column->addWidget(
        paragraph(texts.settingsYourAgeHint(), theme.text.bodyMedium, theme.scheme.onSurfaceVariant, content));
    auto* ages = new ChipGroup(ChipGroup::Mode::choice, content);
    ages->setObjectName(QStringLiteral("privacy-age"));
    // Same order as kBands: under 14, 14 to 17, 18 or older.
    ages->addChip(texts.privacyAgeUnder14());
    ages->addChip(texts.privacyAge14To17());
    ages->addChip(texts.privacyAge18OrOlder());
    // Indexes kBands by chip, so there must not be more chips than bands.
    for (int i = 0; i < ages->count(); ++i)
        ages->chip(i)->setObjectName(QStringLiteral("privacy-age-") + ageBandName(kBands[i]));
    connect(ages, &ChipGroup::currentChanged, this, [this, page, scope](int index) {
        // An index outside the table stands for no band, like the -1 that refreshAgeBand sets, and
        // must not reach kBands.
        if (index < 0 || index >= int(std::size(kBands)))
            return;
        // The task may still be waiting when this returns, so the refresh below shows the band
        // held at that moment. A change that goes through later arrives by the ageBandProvider
        // listener.
        runOnPage(changeAgeBandFromDataPage(page, scope, kBands[index]));
        // A refused or failed change leaves the band as it was: show that one again.
        refreshAgeBand();
    });
    auto* agesRow = new QHBoxLayout;
    agesRow->setContentsMargins(0, 8, 0, 0);
    agesRow->addWidget(ages);
    agesRow->addStretch(1);
    column->addLayout(agesRow);
    ageChoice_ = ages;

    column->addWidget(heading(texts.settingsPrivacyWhenLeaves(), content));
    column->addWidget(caseRow("privacy-online-ai", QStringLiteral("cloud"), texts.settingsPrivacyOnlineAi(),
                              texts.settingsPrivacyOnlineAiText(), content));
    column->addWidget(caseRow("privacy-transcription", QStringLiteral("record_voice_over"),
                              texts.settingsPrivacyTranscription(), texts.settingsPrivacyTranscriptionText(), content));
    column->addWidget(caseRow("privacy-account", QStringLiteral("account_circle"), texts.settingsAccountAndPlanner(),
                              texts.settingsAccountAndPlannerText(), content));
    column->addWidget(caseRow("privacy-sharing", QStringLiteral("share"), texts.settingsPrivacySharing(),
                              texts.settingsPrivacySharingText(), content));
    column->addWidget(caseRow("privacy-backup", QStringLiteral("backup"), texts.settingsPrivacyBackup(),
                              texts.settingsPrivacyBackupText(), content));
    // Read once for this build: the row is there only while conversion is available.
    if (container_.read(officeConversionAvailableProvider)) {
        column->addWidget(caseRow("privacy-office", QStringLiteral("description"),
                                  texts.settingsDataDocumentsToConvert(),
                                  texts.settingsDataDocumentsToConvertExplained(), content));
    }
    column->addWidget(caseRow("privacy-app-errors", QStringLiteral("bug_report"), texts.settingsPrivacyAppErrors(),
                              texts.settingsPrivacyAppErrorsText(), content));

    // The policy lives on the web site; without one the link could only fail.
    if (!container_.read(websiteHostProvider).isEmpty()) {
        auto* policy =
            new SettingsTile(QStringLiteral("privacy_tip"), texts.settingsPrivacyReadPolicy(), QString(), content);
        policy->setObjectName(QStringLiteral("privacy-read-policy"));
        policy->setTrailingIcon(QStringLiteral("open_in_new"));
        connect(policy, &QAbstractButton::clicked, this,
                [page, scope] { runOnPage(openInfoPage(page.data(), scope, AppPage::privacy)); });
        column->addSpacing(12);
        column->addWidget(policy);
    }
    // Takes up the spare height, so a short page stays at the top instead of spreading its rows.
    column->addStretch(1);

    // The listeners report changes only, so the new widgets must be given the current values here,
    // after both members point at them.
    refreshStorage();
    refreshAgeBand();
}

// Clears the slot and, if there is a count, makes the card again from it. Clearing comes first, so
// a card with old figures does not stay when there is no value to show.
void PrivacyDataPage::refreshStorage()
{
    if (!storageSlot_)
        return;
    // takeAt hands the item to the caller, who has to delete it. The item does not own its widget,
    // so that is disposed of separately, once control is back in the event loop.
    while (QLayoutItem* item = storageSlot_->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const AsyncValue<StorageUsage> usage = container_.read(storageUsageProvider);
    const AppLocalizations* texts = findAppTexts(this);
    if (!usage.hasValue() || !texts)
        return; // still counting, or a length could not be read: no card
    // The slot is a nested layout; its parent widget is the page's content, which gives the theme
    // and becomes the card's parent.
    QWidget* parent = storageSlot_->parentWidget();
    const AppTheme& theme = appThemeOrLight(parent);
    const QString locale = texts->localeName();
    // Has no parent yet; it is handed to the card once the rows are in.
    auto* rows = new QWidget;
    auto* list = new QVBoxLayout(rows);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(12);
    // Adds one line to the list: icon, title, size. It captures by reference, so it may be used
    // only within this call.
    const auto row = [&](const char* name, const QString& icon, const QString& title, qint64 bytes) {
        auto* line = new QWidget(rows);
        line->setObjectName(QString::fromLatin1(name));
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(16);
        layout->addWidget(iconGlyph(icon, theme.scheme.onSurfaceVariant, line));
        // The stretch gives the title all the spare width, which lines the sizes up at the right
        // edge.
        layout->addWidget(paragraph(title, theme.text.bodyLarge, std::nullopt, line), 1);
        auto* size =
            paragraph(formatByteSize(bytes, locale), theme.text.bodyLarge, theme.scheme.onSurfaceVariant, line);
        size->setObjectName(QStringLiteral("size"));
        // A size such as "2.5 MB" could otherwise break at its blank when the title is long.
        size->setWordWrap(false);
        layout->addWidget(size);
        list->addWidget(line);
    };
    const StorageUsage& value = usage.value();
    // A part that holds nothing still gets its line and reads "0 KB", so the card has the same
    // four lines every time.
    row("privacy-storage-database", QStringLiteral("storage"), texts->settingsPrivacyLocalData(), value.database);
    row("privacy-storage-assets", QStringLiteral("photo_library"), texts->settingsPrivacyImports(), value.assets);
    row("privacy-storage-recordings", QStringLiteral("mic"), texts->settingsPrivacyLectureAudio(), value.recordings);
    row("privacy-storage-models", QStringLiteral("model_training"), texts->settingsPrivacyModel(), value.models);
    auto* card = new SurfaceCard(rows, parent);
    card->setObjectName(QStringLiteral("privacy-storage"));
    card->setPadding(16);
    storageSlot_->addWidget(card);
}

// Selects the chip of the stored band, for example index 2 for AgeBand::adult.
void PrivacyDataPage::refreshAgeBand()
{
    if (!ageChoice_)
        return;
    const std::optional<AgeBand> band = container_.read(ageBandProvider);
    // Stays -1 when no band is stored, as an empty optional equals none of the bands; no chip is
    // then selected.
    int index = -1;
    for (int i = 0; i < int(std::size(kBands)); ++i)
        if (band == kBands[i])
            index = i;
    ageChoice_->setCurrentIndex(index);
}

} // namespace brivane
