#pragma once

// The values every part of shared notebooks speaks in: a member's role, the kinds of failure a
// request to the server can end in (with the exception that carries one and its text for the
// student), this device's membership of one shared notebook, and the check that an id from the
// server is safe to put into a path, a file name or a row.

#include "app/l10n/app_localizations.h"

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <exception>
#include <optional>
#include <string>

namespace brivane {

enum class SharedRole { owner, editor, viewer };

QString sharedRoleName(SharedRole role);
// The member of exactly that name; any other text, and none, is a viewer.
SharedRole parseSharedRole(const std::optional<QString>& name);

enum class SharingFailure { notConfigured, offline, notFound, removed, forbidden, tooLarge, rateLimit, server };

// "offline", "rateLimit": what `last_error` of a link stores.
QString sharingFailureName(SharingFailure failure);
std::optional<SharingFailure> sharingFailureFromName(QStringView name);
// What the student reads for the failure.
QString sharingFailureText(const AppLocalizations& texts, SharingFailure failure);

class SharingException : public std::exception {
public:
    explicit SharingException(SharingFailure failure);
    SharingFailure failure() const { return failure_; }
    // "SharingException(SharingFailure.offline)"
    const char* what() const noexcept override { return text_.c_str(); }

private:
    SharingFailure failure_;
    std::string text_;
};

// This device's membership of one shared notebook: one shared_links row.
struct SharedLink {
    QString notebookId; // also the local notebook's id
    QString memberId;
    QString token; // only ever sent inside the member authorisation
    SharedRole role = SharedRole::viewer;
    QString myName;
    qint64 rev = 0; // pulled up to this server revision
    std::optional<QDateTime> lastSyncAt;
    std::optional<QString> lastError; // a SharingFailure name

    bool operator==(const SharedLink&) const = default;
};

// Letters, digits, "_" and "-", 1 to 64 of them: nothing that could climb out of a folder or
// change a URL's path.
bool isValidSharedId(const std::optional<QString>& id);
bool isValidSharedId(QStringView id);

} // namespace brivane
