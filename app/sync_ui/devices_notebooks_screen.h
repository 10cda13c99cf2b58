#pragma once

// "Notebooks from your devices": the shared notebooks the student registered on the account
// elsewhere, each opened here without a code. The page closes with the id of a notebook opened
// with "Open here"; "Open all here" opens the rest and stays.

#include "app/ui/translated_screen.h"

#include <QString>

#include <functional>

class QScrollArea;

namespace brivane {

class ProviderContainer;
class PushedPageBar;

class DevicesNotebooksScreen : public TranslatedScreen {
    Q_OBJECT
public:
    // `close` leaves the page with the id of the notebook opened here.
    DevicesNotebooksScreen(ProviderContainer& container, std::function<void()> back,
                           std::function<void(QString notebookId)> close, QWidget* parent = nullptr);

protected:
    void retranslate() override;

private:
    void rebuild();

    ProviderContainer& container_;
    std::function<void(QString)> close_;
    PushedPageBar* bar_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    bool busy_ = false;
};

} // namespace brivane
