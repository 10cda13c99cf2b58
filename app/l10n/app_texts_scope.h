#pragma once

// How a screen finds the catalogue of the current language: the app root installs one on its
// widget, and appTextsOf() walks up from a screen's widget to the nearest widget that has one.
// Installing again (the student picks another language) replaces it; the next call returns the
// new catalogue, so screens call appTextsOf() when they build their texts rather than keeping
// the reference. UI thread only.

#include "app/l10n/app_localizations.h"

#include <memory>
#include <stdexcept>

class QWidget;

namespace brivane {

// Raised when no widget at or above the context holds a catalogue: a screen outside the app root.
class AppTextsNotInstalled : public std::logic_error {
public:
    AppTextsNotInstalled()
        : std::logic_error("appTextsOf: no text catalogue installed at or above this widget")
    {
    }
};

// Makes `texts` the catalogue of `scope` and the widgets below it; it lives as long as the
// widget or until replaced. A null `texts` removes the installed one.
void installAppTexts(QWidget* scope, std::shared_ptr<const AppLocalizations> texts);

// The catalogue of the nearest enclosing scope. Throws AppTextsNotInstalled.
const AppLocalizations& appTextsOf(const QWidget* context);

// The same catalogue, or null for a widget outside every installed scope (a screen built
// before it is placed in the window), for code that simply waits to be placed.
const AppLocalizations* findAppTexts(const QWidget* context);

// The same catalogue, or the English one for a widget outside every installed scope, for a
// dialog or flow that must say something even when it was opened from nowhere in the app.
const AppLocalizations& appTextsOrEnglish(const QWidget* context);

// The same as appTextsOf, under the short name some screens use.
inline const AppLocalizations& textsFor(const QWidget* context)
{
    return appTextsOf(context);
}

} // namespace brivane
