#pragma once

// The student's one-time consent to converting Office files with their Google Drive. Once given
// it is kept under "documents.conversion_ok" = "true" and never asked again; declining or closing
// the dialog stores nothing, so the question comes back next time.
//
//   if (!co_await confirmDriveConversion(screen, scope)) return;

#include <QCoro/QCoroTask>

class QWidget;

namespace brivane {

class ProviderContainer;

inline constexpr char kConversionConsentKey[] = "documents.conversion_ok";

// The dialog alone: true only for its confirming button.
QCoro::Task<bool> showConversionConsentDialog(QWidget* screen);

// Yes at once when consent is stored; no when the screen has gone; else asks.
QCoro::Task<bool> confirmDriveConversion(QWidget* screen, ProviderContainer* scope);

} // namespace brivane
