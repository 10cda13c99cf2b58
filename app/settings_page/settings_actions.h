#pragma once

// What the settings page's rows do beyond flipping a holder: the profile name dialog, the
// problem report by mail, and the one way a failed change is told.

#include "app/settings/app_version.h"
#include "app/settings/privacy_settings.h"
#include "app/ui/small_dialogs.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace brivane {

class ProviderContainer;

// The address problem reports go to: the build's support address (empty: no report row).
QString buildSupportAddress();
inline const Provider<QString> supportAddressProvider{[](Ref&) { return buildSupportAddress(); }, KeepAlive::yes,
                                                      "supportAddress"};

// Runs a setting's change. A failure is reported with the label "settings" and told in a
// 4-second note; the change's own state stays as it is. Answers whether the change completed.
QCoro::Task<bool> runSettingChange(QPointer<QWidget> context, ProviderContainer* container,
                                   std::function<QCoro::Task<>()> change);

// The name dialog: "Your name", at most 40 characters, never ending inside a character.
class ProfileNameDialog : public NameInputDialog {
    Q_OBJECT
public:
    ProfileNameDialog(const QString& title, const QString& initial, const QString& hint, QWidget* parent);
};

// Shows the dialog with the stored name and saves what it closes with.
QCoro::Task<> editProfileName(QWidget* context, ProviderContainer* container);

// Three empty lines, "—", then the app line (when the version is known) and the language,
// joined by " · ".
QString problemReportBody(const std::optional<AppVersionInfo>& version, const QString& locale);

// Opens a mail to the support address with the subject and that body; when no mail program
// opens it, a 4-second note gives the address.
QCoro::Task<> reportProblemByMail(QWidget* context, ProviderContainer* container);

// The age choice of the data page: nothing without a band; a raise within 24 hours of the last
// change is refused with a 4-second note and the band stays; under 14 leads to the privacy
// set-up while the page is shown. A failed write is told as any setting's.
QCoro::Task<> changeAgeBandFromDataPage(QPointer<QWidget> page, ProviderContainer* container,
                                        std::optional<AgeBand> band);

} // namespace brivane
