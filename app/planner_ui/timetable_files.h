#pragma once

// Getting the student's timetable file for the reader: a photo from the gallery or a document
// (a PDF, or an office document converted to PDF when the conversion exists), read whole, with
// every picked or converted copy in the app's temporary folder deleted afterwards.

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

// The MIME type of a file name by its extension (pdf, jpg, jpeg, png, webp, heic, heif), else none.
std::optional<QString> timetableMimeTypeForName(const QString& name);

inline const Provider<TimetableFilePicker> timetableFilePickerProvider{
    [](Ref&) -> TimetableFilePicker { return pickTimetableFile; }, KeepAlive::yes, "timetableFilePicker"};

} // namespace brivane
