#pragma once

// The one client of Google Drive for backups: the backup files in the hidden application data
// folder of the student's Drive (list, the account's e-mail, a resumable upload in 8 MiB chunks,
// a download through a ".part" file, delete). It keeps no account state: every operation gets a
// token getter from the Drive backup service. Every failure that leaves it is a BackupException
// of cloudDisconnected, cloudFull, cloudUnavailable or noSpace. The access token goes only to the
// API base's own scheme, host and port, also for the upload session Drive names.
//
//   DriveClient drive;                       // Google's API host, waits on real timers
//   auto entries = co_await drive.listDriveBackups(tokens);

#include "app/backup/backup_failure.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

namespace brivane {

class HttpClient;

struct DriveBackupEntry {
    QString id;
    QString name;
    qint64 size = 0;
    QDateTime createdTime; // local time
    bool isAuto = false;
    bool operator==(const DriveBackupEntry&) const = default;
};

// Gives an access token; forceRefresh asks for a fresh one. Throws BackupException
// cloudDisconnected when there is none, which the client passes on unchanged.
using DriveBackupTokenGetter = std::function<QCoro::Task<QString>(bool forceRefresh)>;
using DriveProgress = std::function<void(double fraction)>;
// Waits the given time without blocking the thread; tests give one that only records it.
using DriveDelay = std::function<QCoro::Task<>(std::chrono::milliseconds)>;

// 500 ms × 2^n before retry n (1 s, 2 s, 4 s, 8 s).
std::chrono::milliseconds driveRetryDelay(int n);
// A single-shot timer.
QCoro::Task<> waitOnTimer(std::chrono::milliseconds wait);

// The build's Drive API base (BRIVANE_DRIVE_API_BASE, Google's API host when empty).
QUrl defaultDriveApiBase();

class DriveClient {
public:
    static constexpr qint64 kChunkSize = 8388608;
    static constexpr int kRetryLimit = 4;

    explicit DriveClient(QUrl apiBase = defaultDriveApiBase(), DriveDelay delay = waitOnTimer);
    ~DriveClient();
    DriveClient(const DriveClient&) = delete;
    DriveClient& operator=(const DriveClient&) = delete;

    const QUrl& apiBase() const { return apiBase_; }

    // Every page, newest first.
    QCoro::Task<QList<DriveBackupEntry>> listDriveBackups(DriveBackupTokenGetter tokens);
    // "" when Drive names none.
    QCoro::Task<QString> fetchDriveAccountEmail(DriveBackupTokenGetter tokens);
    QCoro::Task<> uploadDriveFile(DriveBackupTokenGetter tokens, bool isAuto, QString name, DriveProgress progress,
                                  QString path);
    // Writes target + ".part" and renames it onto target when complete; a failure leaves no
    // ".part" and does not touch target.
    QCoro::Task<> downloadDriveFile(DriveBackupTokenGetter tokens, QString id, QString target, DriveProgress progress);
    // A file Drive no longer has counts as deleted.
    QCoro::Task<> deleteDriveBackup(DriveBackupTokenGetter tokens, QString id);

    struct Response {
        int status = 0;
        QList<QPair<QByteArray, QByteArray>> headers;
        QString body;
        QByteArray header(const QByteArray& name) const;
    };

private:
    QUrl address(const QString& encodedPath, const QList<QPair<QString, QString>>& query) const;
    QCoro::Task<Response> sendDriveRequest(QByteArray method, QUrl url, QString token,
                                           QList<QPair<QByteArray, QByteArray>> headers,
                                           std::optional<QByteArray> body);
    QCoro::Task<Response> sendDriveRequestWithRetry(QByteArray method, QUrl url, DriveBackupTokenGetter tokens,
                                                    QList<QPair<QByteArray, QByteArray>> headers,
                                                    std::optional<QByteArray> body);
    QCoro::Task<nlohmann::ordered_json> getDriveJson(QUrl url, DriveBackupTokenGetter tokens);
    QCoro::Task<QUrl> startDriveUploadSession(DriveBackupTokenGetter tokens, bool isAuto, QString name, qint64 length);
    // True when complete, false when the session was lost.
    QCoro::Task<bool> uploadDriveChunks(DriveBackupTokenGetter tokens, QUrl session, QString path, qint64 length,
                                        DriveProgress progress);
    QCoro::Task<> downloadOnce(DriveBackupTokenGetter tokens, QUrl url, QString target, DriveProgress progress,
                               bool refreshed, bool* unauthorized);

    QUrl apiBase_;
    DriveDelay delay_;
    std::unique_ptr<HttpClient> http_;
};

} // namespace brivane
