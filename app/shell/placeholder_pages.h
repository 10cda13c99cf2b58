#pragma once

// Stand-in pages for the screens that come later (library, planner, recorder, study and
// the rest): the route's title from the catalogue on the theme's background, so that every
// route leads somewhere real. A page pushed over another has a back button.

#include "app/l10n/app_localizations.h"

#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace brivane {

using TitleOf = std::function<QString(const AppLocalizations&)>;

class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    // `back` leaves the page; none: the page has no back button (a section's own page).
    PlaceholderPage(QString objectName, TitleOf title, std::function<void()> back = {}, QWidget* parent = nullptr);
    QString title() const;
    QToolButton* backButton() const { return back_; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void retranslate();

    TitleOf titleOf_;
    QLabel* title_;
    QToolButton* back_ = nullptr;
};

} // namespace brivane
