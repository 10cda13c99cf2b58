/*
 * Translates between failure kinds and their names, and turns any caught exception into a
 * BackupException. Names and kinds are matched by position, so the name table and the enum must
 * change together. toBackupException orders its handlers from the most specific type to the most
 * general, because the later ones would also catch the earlier types.
 */
#include "app/backup/backup_failure.h"

#include <array>
#include <cerrno>
#include <system_error>

namespace brivane {
namespace {

// Indexed by the enum's value: cloudFull is 8 and must stay at index 8 here.
constexpr std::array<const char*, 11> kFailureNames{
    "notABackup",      "newerVersion",      "damaged",          "noSpace",   "folderUnavailable",
    "passwordMissing", "cloudDisconnected", "cloudUnavailable", "cloudFull", "cloudNeedsPassword",
    "unknown"};

std::string describe(BackupFailure failure, const std::optional<QString>& detail)
{
    return "BackupException(BackupFailure." + backupFailureName(failure).toStdString() + ", " +
        (detail ? detail->toStdString() : std::string("null")) + ")";
}

} // namespace

QString backupFailureName(BackupFailure failure)
{
    return QString::fromLatin1(kFailureNames.at(static_cast<std::size_t>(failure)));
}

std::optional<BackupFailure> parseBackupFailure(const QString& name)
{
    for (std::size_t i = 0; i < kFailureNames.size(); ++i)
        if (name == QLatin1String(kFailureNames[i]))
            return static_cast<BackupFailure>(i);
    return std::nullopt;
}

// The base class is initialised first, so describe sees the detail before it is moved into
// detail_.
BackupException::BackupException(BackupFailure failure, std::optional<QString> detail)
    : std::runtime_error(describe(failure, detail))
    , failure_(failure)
    , detail_(std::move(detail))
{
}

BackupException toBackupException(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const BackupException& e) {
        return e;
    } catch (const std::system_error& e) {
        // ENOSPC arrives from ZipWriter in the generic category; the second test accepts the raw
        // code in the system category.
        if (e.code() == std::errc::no_space_on_device ||
            (e.code().category() == std::system_category() && e.code().value() == ENOSPC))
            return BackupException(BackupFailure::noSpace);
        return BackupException(BackupFailure::unknown, QString::fromStdString(e.what()));
    } catch (const std::exception& e) {
        return BackupException(BackupFailure::unknown, QString::fromStdString(e.what()));
    } catch (...) {
        return BackupException(BackupFailure::unknown, QStringLiteral("unknown error"));
    }
}

} // namespace brivane
