#pragma once

// A screen whose texts and colours come from the installed catalogue and theme: it fills them in
// when it is shown and again whenever the language or the palette changes while it is shown.

#include <QEvent>
#include <QWidget>

namespace brivane {

class TranslatedScreen : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Sets every text and colour from the current catalogue and palette.
    virtual void retranslate() = 0;

    void showEvent(QShowEvent* event) override
    {
        retranslate();
        QWidget::showEvent(event);
    }
    void changeEvent(QEvent* event) override
    {
        // A hidden screen catches up when it is shown; at start the theme and the texts arrive
        // before the first show, which would fill everything in twice more.
        if ((event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) && isVisible())
            retranslate();
        QWidget::changeEvent(event);
    }
};

} // namespace brivane
