#pragma once

// The import button of the lectures screen: the student picks an audio file, a progress dialog
// with a cancel button follows the conversion, and the new recording opens. A cancel shows
// nothing; missing audio tools show the tools dialog; any other failure is reported with the
// label "recording_import" and shown as the import-failed notice. The picked file is the
// student's own and is never deleted.

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace brivane {

class ProviderContainer;

// The extensions the audio picker offers.
QStringList importAudioExtensions();

// The flow up to the new recording's id; none when nothing was picked, the screen went away,
// or the import was cancelled or failed (its notices already shown).
QCoro::Task<std::optional<QString>> importAudioRecordingFromScreen(QWidget* context, ProviderContainer& container);

// The whole flow: the new recording then opens through the navigator ("/recording/<id>").
QCoro::Task<void> importAudioFromScreen(QWidget* context, ProviderContainer& container);

} // namespace brivane
