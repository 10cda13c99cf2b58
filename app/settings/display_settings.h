#pragma once

// The look of the app as the settings page changes it: the theme mode, and the native names of
// the interface languages that the language choices show.

#include "app/base/theme_mode.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace brivane {

class ProviderContainer;

// Sets the theme mode, then stores "app.theme_mode" ("light", "dark", "system"). A failed write
// propagates and the new mode stays shown.
QCoro::Task<> selectThemeMode(ProviderContainer& container, ThemeMode mode);

// The language's own name for a supported locale ("pl" is "Polski"); empty for any other code.
QString nativeLanguageName(const QString& locale);

} // namespace brivane
