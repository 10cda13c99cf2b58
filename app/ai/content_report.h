#pragma once

// Reporting an AI answer: the context line that goes with it, the delivery (to the server, or
// without one as an e-mail to support through the link opener) and the flow behind the report
// button. The report dialog itself belongs to the study tools and is handed in as a function.

#include "app/ai/ai_client.h"
#include "app/base/external_pages.h"
#include "app/settings/app_version.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace brivane {

class ProviderContainer;

// Where report e-mails go: the build's support address.
inline const Provider<QString> reportMailAddressProvider{[](Ref&) { return supportEmailAddress(); }, KeepAlive::yes,
                                                         "reportMailAddress"};

// The longest link the mail program is handed in one piece: the platform's opener passes it as
// one process argument, and the kernel takes at most 128 KiB per argument, its final NUL included.
inline constexpr qsizetype kMailLinkLimit = 128 * 1024 - 1;

// "answer · Brivane 1.4.2 (57) · it-IT": the kind label, the version when known and the locale
// as a language tag.
QString contentReportContextLine(const QString& kindLabel, const std::optional<AppVersionInfo>& version,
                                 const QString& locale);

// The e-mail body: reason, comment, the content whole, and "— " with the context line.
QString contentReportMailBody(const ContentReport& report);

// The mailto link of a report; only a link too long for the opener has its content cut to 6000
// UTF-16 units and "…".
QUrl contentReportMailLink(const ContentReport& report, const QString& subject, const QString& address);

struct ContentReportDelivery {
    std::shared_ptr<AiReportClient> client;
    UrlOpener opener;
    QString mailSubject;
    QString mailAddress;
};

// Completes once the report was handed over: accepted by the server, or opened in the mail
// program. Raises ContentReportException otherwise ("no email app" when no mail program opened).
QCoro::Task<> deliverContentReport(ContentReport report, ContentReportDelivery delivery);

// deliverContentReport over the scope's report client, link opener and texts.
using ContentReportSend = std::function<QCoro::Task<>(ContentReport)>;
ContentReportSend contentReportSender(QWidget* screen, ProviderContainer* scope);

// The report dialog: shows the content, takes reason and comment and sends through `send`;
// answers true when a report went out, false when the student cancelled.
// The texts are the flow's own and outlive the dialog's task.
using ContentReportDialogFn = std::function<QCoro::Task<bool>(QWidget* screen, const QString& content,
                                                              const QString& about, const ContentReportSend& send)>;

// The report button's flow: the context line, the dialog, and the 4-second thanks when the server
// took the report (after an e-mail the mail program speaks for itself).
QCoro::Task<> openAiContentReport(QWidget* screen, ProviderContainer* scope, QString content, QString kindLabel,
                                  ContentReportDialogFn dialog);

} // namespace brivane
