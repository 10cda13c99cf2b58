#pragma once

// The settings page ("/settings"): one scrolling list of the account block, the profile name,
// the general display settings (language, appearance, full screen, input mode), the reminder
// switches, the sections other areas contribute and "About" (guide, legal pages, the crash
// report switch, the problem report and the version line). Rows read their holders and change
// them through setters that update the holder first and then write the preference; a flip
// updates only its own rows, the list is built again only for a new language or theme.

#include "app/ui/translated_screen.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QMenu;
class QLabel;
class QScrollArea;
class QToolButton;

namespace brivane {

class PushedPageBar;

class AppLocalizations;
class OptionSwitchRow;
class ProviderContainer;
class SettingsTile;

class SettingsScreen : public TranslatedScreen {
    Q_OBJECT
public:
    SettingsScreen(ProviderContainer& container, std::function<void()> back, QWidget* parent = nullptr);

    // The theme menu as it is built when the appearance button opens it (for tests).
    QMenu* buildThemeMenu();
    // How many times the list was built (a toggle must not build it again).
    int buildCount() const { return builds_; }

protected:
    void retranslate() override;
    void changeEvent(QEvent* event) override;

private:
    void styleHeader(const AppLocalizations& texts);
    void rebuild();
    enum class Part { profile, language, theme, fullScreen, input, reminders, crashReports, version };
    void refreshStates();
    void refresh(Part part);
    void openThemeMenu();

    ProviderContainer& container_;
    std::function<void()> back_;
    QScrollArea* scroll_ = nullptr;
    PushedPageBar* bar_ = nullptr;
    QToolButton* helpButton_ = nullptr;
    int builds_ = 0;
    bool rebuildPending_ = false;

    QPointer<SettingsTile> profile_;
    QPointer<SettingsTile> language_;
    QPointer<SettingsTile> theme_;
    QPointer<QToolButton> themeButton_;
    QPointer<OptionSwitchRow> fullScreen_;
    QPointer<SettingsTile> input_;
    QPointer<OptionSwitchRow> reminders_;
    QPointer<OptionSwitchRow> morning_;
    QPointer<OptionSwitchRow> evening_;
    QPointer<OptionSwitchRow> crashReports_;
    QPointer<QLabel> version_;
};

} // namespace brivane
