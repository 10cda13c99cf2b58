#pragma once

// What the app can hand to Google Drive to turn into a PDF: the Office, OpenDocument, RTF, text
// and CSV types with the Drive type they are converted into and a size limit, how a picked file
// is recognised (by its name first, then by its first bytes and, for ZIP files, by the entries of
// its central directory), and the one failure type of a conversion.
//
//   std::optional<ConvertibleType> type = detectConvertibleType(path, "Notes.DOCX"); // document
//   throw DocumentConversionException(ConversionFailure::tooLarge);

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace brivane {

class AppLocalizations;

enum class ConvertibleKind { document, presentation, spreadsheet };

// The Google type Drive converts an upload of that kind into, and the largest upload in MiB.
QString driveTargetMimeType(ConvertibleKind kind);
qint64 convertibleKindLimitMiB(ConvertibleKind kind);
// "ConvertibleKind.document".
QString convertibleKindText(ConvertibleKind kind);

struct ConvertibleType {
    ConvertibleKind kind = ConvertibleKind::document;
    QString mimeType; // the source type sent to Drive

    bool operator==(const ConvertibleType& other) const = default;
};

// The type of a lower-case extension ("docx"), or none.
std::optional<ConvertibleType> convertibleTypeForExtension(const QString& extension);
// The 22 convertible extensions, in the order the picker lists them.
const QStringList& convertibleExtensions();
// "pdf", then, when conversion is available, the 22 convertible extensions.
QStringList importableExtensions(bool conversionAvailable);

// The type to convert the file with, or none: import it as a PDF. The name's extension decides
// first ("pdf" is never converted); a name without a known extension is recognised by its first
// bytes ("{\rtf" for RTF; a ZIP of a Word, PowerPoint, Excel or OpenDocument file). Read errors
// give none.
std::optional<ConvertibleType> detectConvertibleType(const QString& path, const QString& name);
// The type of a ZIP file by its entries ("word/", "ppt/", "xl/"; an uncompressed "mimetype"
// entry of at most 100 bytes naming an OpenDocument type), or none.
std::optional<ConvertibleType> detectZipOfficeType(const QString& path);

enum class ConversionFailure { cancelled, network, tooLarge, unreadable, driveFull, failed };

// "network", and its printed form "ConversionFailure.network".
QString conversionFailureName(ConversionFailure failure);
QString conversionFailureQualifiedName(ConversionFailure failure);

// The failure of a conversion. what(): "DocumentConversionException(tooLarge: export link)".
class DocumentConversionException : public std::runtime_error {
public:
    explicit DocumentConversionException(ConversionFailure failure, QString detail = {});

    ConversionFailure failure() const { return failure_; }
    const QString& detail() const { return detail_; }
    QString toString() const { return QString::fromStdString(what()); }

private:
    ConversionFailure failure_;
    QString detail_;
};

// The message shown for a failure; none for cancelled, which the student chose.
std::optional<QString> conversionFailureText(const AppLocalizations& texts, ConversionFailure failure);

} // namespace brivane
