#pragma once

// The app bar of a page pushed over the app (settings, account, language, data): the back
// arrow, the page's title, and any round buttons after it. Every such page styles it the same
// way, so the colours and the back tooltip follow the page's theme and language in one place.

#include <QWidget>

#include <functional>

class QHBoxLayout;
class QScrollArea;
class QToolButton;

namespace brivane {

class FitLineText;

class PushedPageBar : public QWidget {
public:
    PushedPageBar(std::function<void()> back, QWidget* parent = nullptr);

    // Puts a round button (see appBarButton) after the title, in call order.
    void addButton(QToolButton* button);

    // The title, its style and the buttons' colour from the theme of the page the bar is on, and
    // the back arrow's tooltip in `localeName`. Call it from the page's retranslate.
    void restyle(const QString& title, const QString& localeName);

    QToolButton* backButton() const { return back_; }
    FitLineText* title() const { return title_; }

private:
    QHBoxLayout* row_ = nullptr;
    QToolButton* back_ = nullptr;
    FitLineText* title_ = nullptr;
    std::function<void()> onBack_;
};

// What `buildPushedPage` made: the bar on top and the scroll area that fills the rest.
struct PushedPageFrame {
    PushedPageBar* bar = nullptr;
    QScrollArea* scroll = nullptr;
};

// Lays `page` out as every pushed page is: a column of its bar and a frameless scroll area that
// never scrolls sideways, so the pages cannot drift apart in margins or scrolling.
PushedPageFrame buildPushedPage(QWidget* page, std::function<void()> back);

} // namespace brivane
