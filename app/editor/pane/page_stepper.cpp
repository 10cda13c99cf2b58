/*
 * Keeps the page position for the step controls and has the subclass refresh itself after setPage,
 * on show and on the listed changes. The constructor cannot call the pure virtual retranslate, so
 * each subclass constructor makes the first call.
 */
#include "app/editor/pane/page_stepper.h"

#include <QEvent>

namespace brivane {

bool retranslatesPaneControl(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::LanguageChange:
    case QEvent::ParentChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        return true;
    default:
        return false;
    }
}

PageStepper::PageStepper(QWidget* parent)
    : QWidget(parent)
{
}

void PageStepper::setPage(int index, int count)
{
    index_ = index;
    count_ = count;
    retranslate();
}

void PageStepper::showEvent(QShowEvent* event)
{
    retranslate();
    QWidget::showEvent(event);
}

void PageStepper::changeEvent(QEvent* event)
{
    if (retranslatesPaneControl(event))
        retranslate();
    QWidget::changeEvent(event);
}

} // namespace brivane
