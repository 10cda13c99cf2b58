#pragma once

// The data page ("/settings/data"): where the student's data lives, how much room it takes on
// this computer, the age choice, each case in which something leaves the device, and the way
// to the full privacy policy.

#include "app/ui/translated_screen.h"

#include <QPointer>

#include <functional>

class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace brivane {

class PushedPageBar;

class ChipGroup;
class ProviderContainer;

class PrivacyDataPage : public TranslatedScreen {
    Q_OBJECT
public:
    PrivacyDataPage(ProviderContainer& container, std::function<void()> back, QWidget* parent = nullptr);

protected:
    void retranslate() override;

private:
    void rebuild();
    void refreshStorage();
    void refreshAgeBand();

    ProviderContainer& container_;
    std::function<void()> back_;
    PushedPageBar* bar_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QPointer<QVBoxLayout> storageSlot_;
    QPointer<ChipGroup> ageChoice_;
    QString builtFor_;
};

} // namespace brivane
