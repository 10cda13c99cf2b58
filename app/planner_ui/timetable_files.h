#pragma once

// Getting the student's timetable file for the reader: a photo from the gallery or a document
// (a PDF, or an office document converted to PDF when the conversion exists), read whole, every
// photo (HEIF included) re-encoded as a JPEG of at most 2400 px, with every picked or converted
// copy in the app's temporary folder deleted afterwards.

#include "app/planner/timetable_reading.h"
#include "platform/providers/provider.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace brivane {

class ProviderContainer;

enum class TimetableSource { camera, photo, pdf };

// Given the picked path and name: the path to read, or none to cancel; it may throw.
using TimetableConversion = std::function<QCoro::Task<std::optional<QString>>(QString path, QString name)>;
using TimetableFilePicker = std::function<QCoro::Task<std::optional<TimetableFile>>(
    QWidget* screen, ProviderContainer* scope, TimetableSource source, TimetableConversion convert)>;

// None when nothing was picked or the conversion gave none. The desktop has no camera: it
// picks a photo as for the gallery.
QCoro::Task<std::optional<TimetableFile>> pickTimetableFile(QWidget* screen, ProviderContainer* scope,
                                                            TimetableSource source, TimetableConversion convert);

// A PDF unchanged; any picture the decoders read as "image/jpeg" named "<name>.jpg", decoded
// and encoded on a worker; anything else unchanged, for the reader to judge. Throws
// TimetableReadException(unsupportedFile) for a HEIF or image/* file that cannot be decoded.
QCoro::Task<TimetableFile> normalizeTimetableImage(TimetableFile file);

inline const Provider<TimetableFilePicker> timetableFilePickerProvider{
    [](Ref&) -> TimetableFilePicker { return pickTimetableFile; }, KeepAlive::yes, "timetableFilePicker"};

} // namespace brivane
