#pragma once

// The editor's sheet with the stored PDF text of the current page: a header with the title and,
// when the page has a text, a copy button; below it the selectable text, or, for a page without
// one, a line that offers reading the notebook's pages with AI and a button that closes the
// sheet and starts that reading.

#include "app/notebook/page_queries.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QTextBrowser;

namespace brivane {

class ModalBottomSheet;

// The sheet's content. `readWithAi` runs after the sheet closed from its AI button.
class PageTextSheet : public QWidget {
public:
    PageTextSheet(std::optional<QString> text, std::function<void()> readWithAi, QWidget* parent = nullptr);

    const std::optional<QString>& text() const { return text_; }
    QToolButton* copyButton() const { return copy_; }
    QPushButton* readButton() const { return read_; }
    QTextBrowser* textView() const { return view_; }
    QLabel* titleLabel() const { return title_; }
    // Puts the text on the clipboard, then closes the sheet when it is still open.
    void copyPageText();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void closeSheet();

    std::optional<QString> text_;
    std::function<void()> readWithAi_;
    QLabel* title_ = nullptr;
    QToolButton* copy_ = nullptr;
    QTextBrowser* view_ = nullptr;
    QLabel* caption_ = nullptr;
    QPushButton* read_ = nullptr;
};

// Reads the notebook's stored PDF texts and, when `screen` is still shown, opens the sheet for
// `pageId` over its window (at most 0.8 of the window's height). Gives the sheet, or null when
// the screen went away meanwhile.
QCoro::Task<QPointer<ModalBottomSheet>> showPageTextSheet(QPointer<QWidget> screen,
                                                          std::shared_ptr<PdfPageTextStore> store, QString notebookId,
                                                          QString pageId, std::function<void()> readWithAi);

} // namespace brivane
