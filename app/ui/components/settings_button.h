#pragma once

// The app-bar button that opens the settings page, for the headers of the screens that carry
// one (the notebooks list, the recorder): a gear with the tooltip "Settings".

#include <QToolButton>

namespace brivane {

class ProviderContainer;

class SettingsButton : public QToolButton {
    Q_OBJECT
public:
    explicit SettingsButton(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void retranslate();
};

} // namespace brivane
