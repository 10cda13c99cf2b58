/*
 * Turns Enter into a submit and sizes the field to its wrapped line count; keyPressEvent offers
 * each key to submitOnEnter first and passes on only what that declines.
 */
#include "app/ui/components/growing_text_field.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>

namespace brivane {

GrowingTextField::GrowingTextField(int maxLines, QWidget* parent)
    : QPlainTextEdit(parent)
    , maxLines_(maxLines)
{
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void GrowingTextField::keyPressEvent(QKeyEvent* event)
{
    if (!submitOnEnter(event))
        QPlainTextEdit::keyPressEvent(event);
}

bool GrowingTextField::submitOnEnter(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || (event->modifiers() & Qt::ShiftModifier))
        return false;
    event->accept();
    // Enter is consumed even while onSubmit is unset, so it never breaks the line.
    if (onSubmit)
        onSubmit();
    return true;
}

void GrowingTextField::fitHeight()
{
    int lines = 0;
    // Counts wrapped lines, not paragraphs: blocks of 2 and 1 lines give 3. A block whose layout
    // has no lines yet counts as one.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    lines = std::clamp(lines, 1, maxLines_);
    const int line = fontMetrics().lineSpacing();
    const QMargins margins = contentsMargins();
    setFixedHeight(lines * line + static_cast<int>(document()->documentMargin() * 2) + margins.top() +
                   margins.bottom() + 2);
}

} // namespace brivane
