/*
 * Converts roles and sharing failures to and from their names, picks the text shown for a failure,
 * and checks ids. Each enum has one table that serves both directions, so a written name reads
 * back as the same member. The two differ on unknown text: a role becomes viewer, a failure
 * becomes none.
 */
#include "app/sync/sharing_types.h"

#include "app/core/enum_names.h"

namespace brivane {

namespace {

// The trailing viewer is the fallback for unlisted text: "admin" or "Owner" reads as viewer.
inline constexpr EnumNames<SharedRole, 3> sharedRoleNames{
    {{{SharedRole::owner, "owner"}, {SharedRole::editor, "editor"}, {SharedRole::viewer, "viewer"}}},
    SharedRole::viewer};

// These names are stored as a link's last error, so renaming one leaves rows already written
// without a match.
inline constexpr EnumNames<SharingFailure, 8> sharingFailureNames{{{{SharingFailure::notConfigured, "notConfigured"},
                                                                    {SharingFailure::offline, "offline"},
                                                                    {SharingFailure::notFound, "notFound"},
                                                                    {SharingFailure::removed, "removed"},
                                                                    {SharingFailure::forbidden, "forbidden"},
                                                                    {SharingFailure::tooLarge, "tooLarge"},
                                                                    {SharingFailure::rateLimit, "rateLimit"},
                                                                    {SharingFailure::server, "server"}}}};

} // namespace

QString sharedRoleName(SharedRole role)
{
    return enumName(sharedRoleNames, role);
}

SharedRole parseSharedRole(const std::optional<QString>& name)
{
    return name ? enumFromName(sharedRoleNames, *name) : SharedRole::viewer;
}

QString sharingFailureName(SharingFailure failure)
{
    return enumName(sharingFailureNames, failure);
}

std::optional<SharingFailure> sharingFailureFromName(QStringView name)
{
    return enumMember(sharingFailureNames, name);
}

QString sharingFailureText(const AppLocalizations& texts, SharingFailure failure)
{
    // Without a default label, a compiler that warns about unhandled members points here when a
    // failure is added.
    switch (failure) {
    case SharingFailure::notConfigured:
        return texts.sharingUnavailableInThisVersion();
    case SharingFailure::offline:
        return texts.sharingErrorOffline();
    case SharingFailure::notFound:
        return texts.sharingErrorInvalidCode();
    case SharingFailure::removed:
        return texts.sharingNoLongerMember();
    case SharingFailure::forbidden:
        return texts.sharingErrorForbidden();
    case SharingFailure::tooLarge:
        return texts.sharingErrorTooLarge();
    case SharingFailure::rateLimit:
        return texts.sharingErrorRateLimit();
    case SharingFailure::server:
        break;
    }
    return texts.somethingWentWrongTryLater();
}

// The text is built here so that what() can stay noexcept and return a pointer that lives as long
// as the exception.
SharingException::SharingException(SharingFailure failure)
    : failure_(failure)
    , text_("SharingException(SharingFailure." + sharingFailureName(failure).toStdString() + ")")
{
}

bool isValidSharedId(QStringView id)
{
    if (id.isEmpty() || id.size() > 64)
        return false;
    // Explicit ASCII ranges, because QChar's letter test would admit "é". "../x" fails at its
    // first dot.
    for (const QChar c : id) {
        const char16_t u = c.unicode();
        const bool ok =
            (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
        if (!ok)
            return false;
    }
    return true;
}

bool isValidSharedId(const std::optional<QString>& id)
{
    // The explicit view selects the overload above; a plain QString could convert to either
    // parameter type.
    return id && isValidSharedId(QStringView(*id));
}

} // namespace brivane
