#pragma once

// Stand-in pages for the screens that come later (home, library, planner, recorder, study and
// the rest): the route's title from the catalogue on the theme's background, so that every
// route leads somewhere real. The section frame is the same kind of stand-in: a navigation
// rail with the five sections ("nav-0" to "nav-4") beside the branch pages.

#include "app/l10n/app_localizations.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace brivane {

class Router;

using TitleOf = std::function<QString(const AppLocalizations&)>;

class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    PlaceholderPage(QString objectName, TitleOf title, QWidget* parent = nullptr);
    QString title() const;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void retranslate();

    TitleOf titleOf_;
    QLabel* title_;
};

// The frame of the five sections around `content` (the branch pages).
QWidget* buildSectionFrame(Router& router, QWidget* content);

} // namespace brivane
