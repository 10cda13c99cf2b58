#pragma once

// The change history of a shared notebook ("/sharing/:notebookId/history"), as the server keeps
// it: who changed what, how much, when and on which page. Fetched once when it opens.

#include "app/ui/translated_screen.h"

#include <QString>

#include <functional>

class QScrollArea;

namespace brivane {

class ProviderContainer;
class PushedPageBar;

class SharedHistoryScreen : public TranslatedScreen {
    Q_OBJECT
public:
    SharedHistoryScreen(ProviderContainer& container, QString notebookId, std::function<void()> back,
                        QWidget* parent = nullptr);

protected:
    void retranslate() override;

private:
    void rebuild();

    ProviderContainer& container_;
    QString notebookId_;
    PushedPageBar* bar_ = nullptr;
    QScrollArea* scroll_ = nullptr;
};

} // namespace brivane
