#pragma once

// A plain text field that grows with its lines, from one up to `maxLines`, and scrolls beyond:
// Enter sends (`onSubmit`), Shift+Enter breaks the line, Tab moves on. The field that holds it
// refits it (`fitHeight`) when its text changes.

#include <QPlainTextEdit>

#include <functional>

namespace brivane {

class GrowingTextField : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit GrowingTextField(int maxLines, QWidget* parent = nullptr);
    std::function<void()> onSubmit;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Enter without Shift: takes the key and calls onSubmit. Whether it did.
    bool submitOnEnter(QKeyEvent* event);
    // As high as its lines (at most maxLines) at the current font.
    void fitHeight();

private:
    int maxLines_;
};

} // namespace brivane
