#pragma once

// The conversion of an Office file to PDF through the student's Google Drive: a resumable upload
// that Drive turns into a Google document, an export as PDF (through the file's export link when
// the direct export is too large), the download with its checks, and the deletion of the
// uploaded copy. Redirects are never followed by the HTTP client: the download accepts at most
// one hop to Google's content host, and the access token goes only to the Drive API host and
// the documents host, never anywhere else.
//
//   auto converter = container.read(officeConverterProvider);           // null: no conversion
//   QString pdf = co_await convertOfficeFileToPdf(converter, path, "Notes.docx", type);

#include "app/pages/import/conversion_types.h"
#include "app/pages/import/import_files.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace brivane {

class HttpClient;

// Gives a Drive access token, or none when there is none (the student cancelled the sign-in).
// `interactive` may ask the student to sign in; `forceRefresh` asks for a fresh token.
using DriveTokenGetter = std::function<QCoro::Task<std::optional<QString>>(bool interactive, bool forceRefresh)>;

// Where the Drive API lives and how to get its tokens; filled by the account set-up.
struct DriveConversionAccess {
    QUrl apiBase;          // scheme, host (and port); no path
    QString documentsHost; // the only host an export link may name
    QString contentDomain; // downloads may be redirected to hosts below it, without the token
    DriveTokenGetter tokens;
};

// Google's own addresses with the given token source.
DriveConversionAccess googleDriveAccess(DriveTokenGetter tokens);

// None unless the app has an account set-up that can give Drive tokens.
inline const Provider<std::optional<DriveConversionAccess>> driveConversionAccessProvider{
    [](Ref&) { return std::optional<DriveConversionAccess>(); }, KeepAlive::yes, "driveConversionAccess"};

// Passes for 200-299; otherwise throws the failure the status and reason map to, with the
// detail "HTTP <status>[ <reason>]".
void checkDriveResponse(int status, const QString& body);

class OfficeConverter {
public:
    OfficeConverter(DriveConversionAccess access, TemporaryDirectory temporaryDirectory);
    ~OfficeConverter();
    OfficeConverter(const OfficeConverter&) = delete;
    OfficeConverter& operator=(const OfficeConverter&) = delete;

    const DriveConversionAccess& access() const { return access_; }
    // Aborts the requests in flight; every later request fails.
    void close();

    // The size checks, the token, upload, export and deletion. Conversions must not overlap.
    QCoro::Task<QString> convert(QString path, QString name, ConvertibleType type);

    struct Response {
        int status = 0;
        QList<QPair<QByteArray, QByteArray>> headers;
        QString body;
        QList<QByteArray> headerValues(const QByteArray& name) const;
    };
    struct FileBody {
        QString path;
        qint64 length = 0;
    };

private:
    QCoro::Task<Response> sendDriveRequest(QByteArray method, QUrl address,
                                           QList<QPair<QByteArray, QByteArray>> headers, std::optional<FileBody> file,
                                           std::optional<QByteArray> bytes);
    QCoro::Task<bool> refreshDriveTokenOnce();
    QCoro::Task<QString> uploadToDrive(QString path, qint64 size, ConvertibleType type, QString name);
    QCoro::Task<QString> exportDriveFileAsPdf(QString fileId);
    QCoro::Task<std::optional<std::pair<int, QString>>> downloadDriveExport(QUrl address, QString outputPath);
    QCoro::Task<> deleteDriveFile(QString fileId);
    QUrl apiAddress(const QString& encodedPath, const QList<std::pair<QString, QString>>& query) const;
    bool mayCarryToken(const QUrl& address) const;

    DriveConversionAccess access_;
    TemporaryDirectory temporaryDirectory_;
    std::unique_ptr<HttpClient> network_;
    std::optional<QString> token_;
    bool refreshed_ = false;
    bool closed_ = false;
};

// The converter of the app's Drive access, closed with its container; null without access.
inline const Provider<std::shared_ptr<OfficeConverter>> officeConverterProvider{
    [](Ref& ref) -> std::shared_ptr<OfficeConverter> {
        const std::optional<DriveConversionAccess> access = ref.watch(driveConversionAccessProvider);
        if (!access)
            return nullptr;
        auto converter = std::make_shared<OfficeConverter>(*access, ref.watch(temporaryDirectoryProvider));
        ref.onDispose([converter] { converter->close(); });
        return converter;
    },
    KeepAlive::yes, "officeConverter"};

// The path of the converted PDF in the temporary folder's "conversions", owned by the caller.
// Fails with DocumentConversionException.
QCoro::Task<QString> convertOfficeFileToPdf(std::shared_ptr<OfficeConverter> converter, QString path, QString name,
                                            ConvertibleType type);

} // namespace brivane
