#pragma once

// What the controls that step through a notebook's pages share (the floating navigation bar, its
// compact form and the side strip): the page shown and the page count, the callback that asks for
// another page, and their texts and colours taken again when shown and when the language, the
// palette, the style or the parent changes.

#include <QWidget>

#include <functional>

class QEvent;

namespace brivane {

// A change of language, palette, style or parent: a pane control takes its texts and colours again.
bool retranslatesPaneControl(const QEvent* event);

class PageStepper : public QWidget {
public:
    // The 0-based index of the page shown and the notebook's page count.
    void setPage(int index, int count);

    std::function<void(int)> goToPage;

protected:
    explicit PageStepper(QWidget* parent);

    // Enabling by position and the texts, for index_ of count_.
    virtual void retranslate() = 0;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

    int index_ = 0;
    int count_ = 1;
};

} // namespace brivane
