#pragma once

// The language screen ("/settings/language"): a search over the eight languages' names in every
// interface language, the device's language, and one row per supported language. A tap stores
// the choice and, once it is stored, returns to the page that opened the screen; a failed write
// keeps the screen and says so.

#include "app/settings_page/settings_rows.h"
#include "app/ui/translated_screen.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace brivane {

class PushedPageBar;

class ProviderContainer;
class SearchPill;

// A supported language: its native name, its name in the interface language when that differs,
// a check while it is the chosen one.
class LanguageTile : public SettingsTile {
    Q_OBJECT
public:
    LanguageTile(const QString& code, QWidget* parent = nullptr);
    QString code() const { return code_; }
    void setChosen(bool chosen);
    bool isChosen() const { return chosen_; }

private:
    QString code_;
    bool chosen_ = false;
};

// Stores the choice (none: follow the device) and, when that completed and the screen is still
// shown, leaves it through `leave`.
QCoro::Task<> chooseLanguage(QPointer<QWidget> screen, ProviderContainer* container, std::optional<QString> locale,
                             std::function<void()> leave);

class LanguageScreen : public TranslatedScreen {
    Q_OBJECT
public:
    LanguageScreen(ProviderContainer& container, std::function<void()> back, QWidget* parent = nullptr);

    SearchPill* search() const { return search_; }

protected:
    void retranslate() override;

private:
    void buildRows();
    void applyQuery();
    void refreshChecks();

    ProviderContainer& container_;
    std::function<void()> back_;
    PushedPageBar* bar_ = nullptr;
    SearchPill* search_ = nullptr;
    QVBoxLayout* rowsSlot_ = nullptr;
    QPointer<QWidget> rows_;
    bool builtDark_ = false;
    QPointer<SettingsTile> device_;
    std::vector<LanguageTile*> languages_;
    QPointer<QLabel> nothing_;
};

} // namespace brivane
