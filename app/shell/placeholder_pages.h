#pragma once

// Stand-in pages for the screens that come later (library, planner, recorder, study and
// the rest): the route's title from the catalogue on the theme's background, so that every
// route leads somewhere real.

#include "app/l10n/app_localizations.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace brivane {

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

} // namespace brivane
