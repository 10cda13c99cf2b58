#pragma once

// The update state on screen: the settings page's "Updates" rows, the banner above every
// screen, and the full screen that takes the app's place while the running build may no longer
// be used. All of them follow the update checker and exist only while updates are on.

#include "app/updates/update_state.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <QWidget>

class QLabel;
class QProgressBar;
class QStackedLayout;
class QToolButton;
class QBoxLayout;

namespace brivane {

class AppLocalizations;
class OptionSwitchRow;
class ProviderContainer;
class SettingsTile;
class ThemedButton;

// "Brivane 1.5 is ready: …", the password text for a system package.
QString readyUpdateText(const UpdateState& state, const AppLocalizations& texts);
// The settings row's text; `versionLabel` is the running version ("1.4.2 (57)"), empty while
// it loads; `locale` formats the percentage.
QString updateStatusText(const UpdateState& state, const AppLocalizations& texts, const QString& versionLabel,
                         const QString& locale);
// https://HOST/brivane/?lang=LANG#scarica
QUrl downloadPageUrl(const QString& locale, const QString& host);
// Opens the download page; "Couldn't open the page" for 4 seconds when it does not open.
QCoro::Task<> openDownloadPage(QWidget* context, ProviderContainer* container);

class UpdateBanner : public QWidget {
    Q_OBJECT
public:
    explicit UpdateBanner(ProviderContainer& container, QWidget* parent = nullptr);
    QLabel* textLabel() const { return text_; }
    ThemedButton* actionButton() const { return action_; }
    QToolButton* hideButton() const { return hide_; }
    bool hiddenByStudent() const { return hidden_; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void arrange();

    ProviderContainer& container_;
    QLabel* icon_;
    QLabel* text_;
    QWidget* busy_;
    ThemedButton* action_;
    QToolButton* hide_;
    QBoxLayout* layout_ = nullptr;
    QWidget* controls_ = nullptr;
    bool hidden_ = false;
    bool wide_ = true;
};

class RequiredUpdateScreen : public QWidget {
    Q_OBJECT
public:
    explicit RequiredUpdateScreen(ProviderContainer& container, QWidget* parent = nullptr);
    QLabel* statusLabel() const { return status_; }
    ThemedButton* actionButton() const { return action_; }
    ThemedButton* websiteButton() const { return website_; }
    QProgressBar* progressBar() const { return progress_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    ProviderContainer& container_;
    QLabel* icon_;
    QLabel* title_;
    QLabel* body_;
    QLabel* status_;
    ThemedButton* action_;
    ThemedButton* website_;
    QProgressBar* progress_;
};

// Shows its child, or the required screen while the running build is no longer allowed.
class RequiredUpdateGate : public QWidget {
    Q_OBJECT
public:
    RequiredUpdateGate(ProviderContainer& container, QWidget* child, QWidget* parent = nullptr);
    bool showsRequiredScreen() const;
    RequiredUpdateScreen* requiredScreen() const { return screen_; }

private:
    QStackedLayout* stack_;
    QWidget* child_;
    RequiredUpdateScreen* screen_;
};

// The settings page's two rows: the automatic-updates switch and the status with its action.
class UpdatesSettingsSection : public QWidget {
    Q_OBJECT
public:
    explicit UpdatesSettingsSection(ProviderContainer& container, QWidget* parent = nullptr);
    OptionSwitchRow* autoRow() const { return auto_; }
    SettingsTile* statusRow() const { return status_; }
    ThemedButton* actionButton() const { return action_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    ProviderContainer& container_;
    OptionSwitchRow* auto_;
    SettingsTile* status_;
    QWidget* busy_;
    ThemedButton* action_;
};

QWidget* buildUpdatesSettingsSection(QWidget* parent, ProviderContainer& container);

} // namespace brivane
