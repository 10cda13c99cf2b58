/*
 * Sends a report about an AI answer to the server when its client is available, and otherwise
 * opens a prepared e-mail. openAiContentReport collects what it needs from the screen and the
 * scope, waits for the app version, and gives the dialog a send function made by
 * contentReportSender. That function runs deliverContentReport, which picks the route and signals
 * failure by an exception.
 */
#include "app/ai/content_report.h"

#include "app/ai/ai_providers.h"
#include "app/ai/text_cut.h"
#include "app/base/app_state.h"
#include "app/l10n/app_texts_scope.h"
#include "platform/providers/provider_container.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace brivane {

namespace {

constexpr qsizetype kMailContentCut = 6000;

// "it_IT" becomes "it-IT"; a name without an underscore stays as it is.
QString languageTag(const QString& locale)
{
    QString tag = locale;
    tag.replace(QLatin1Char('_'), QLatin1Char('-'));
    return tag;
}

QCoro::Task<std::optional<AppVersionInfo>> readVersion(ProviderContainer* scope)
{
    try {
        // A known value is used at once, and a known error means no version. In the remaining
        // case, with neither at hand, the source itself is asked and awaited.
        const AsyncValue<AppVersionInfo> known = scope->read(appVersionProvider);
        if (known.hasValue())
            co_return known.value();
        if (known.hasError())
            co_return std::nullopt;
        const AppVersionSource source = scope->read(appVersionSourceProvider);
        auto reading = source();
        co_return co_await std::move(reading);
    } catch (...) {
        co_return std::nullopt; // the context line goes without the version
    }
}

} // namespace

QString contentReportContextLine(const QString& kindLabel, const std::optional<AppVersionInfo>& version,
                                 const QString& locale)
{
    QStringList parts{kindLabel};
    if (version)
        parts.append(QStringLiteral("Brivane ") + version->version + QStringLiteral(" (") +
                     QString::number(version->build) + QLatin1Char(')'));
    parts.append(languageTag(locale));
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString contentReportMailBody(const ContentReport& report)
{
    // The empty strings become blank lines around the content. An empty comment still takes its
    // line.
    return QStringList{reportReasonName(report.reason),         report.comment, QString(), report.content, QString(),
                       QStringLiteral("\u2014 ") + report.about}
        .join(QLatin1Char('\n'));
}

QUrl contentReportMailLink(const ContentReport& report, const QString& subject, const QString& address)
{
    QUrl link = composeSupportMail(contentReportMailBody(report), subject, address);
    // The encoded form is measured because it can be much longer: "è" takes six characters as
    // %C3%A8. Content of 6000 units or fewer is left alone, as the cut would take nothing from it.
    if (link.toEncoded().size() <= kMailLinkLimit || report.content.size() <= kMailContentCut)
        return link;
    ContentReport shorter = report;
    shorter.content = cutUtf16(report.content, kMailContentCut) + QChar(0x2026);
    return composeSupportMail(contentReportMailBody(shorter), subject, address);
}

QCoro::Task<> deliverContentReport(ContentReport report, ContentReportDelivery delivery)
{
    // An available client settles the route: if it throws, the exception goes to the caller and no
    // e-mail is opened. The report can be moved because the mail route below is then not reached.
    if (delivery.client && delivery.client->isAvailable()) {
        auto sending = delivery.client->reportAiContent(std::move(report));
        co_await std::move(sending);
        co_return;
    }
    const QUrl link = contentReportMailLink(report, delivery.mailSubject, delivery.mailAddress);
    // A missing opener, one that answers false and one that throws all leave this false and end in
    // the same exception.
    bool opened = false;
    if (delivery.opener) {
        try {
            auto opening = delivery.opener(link);
            opened = co_await std::move(opening);
        } catch (...) {
            opened = false; // a failing opener is no mail program
        }
    }
    if (!opened)
        throw ContentReportException(QStringLiteral("no email app"));
}

ContentReportSend contentReportSender(QWidget* screen, ProviderContainer* scope)
{
    // Everything is read now and copied into the returned function, which itself uses neither the
    // screen nor the scope.
    ContentReportDelivery delivery;
    delivery.client = scope->read(aiReportClientProvider);
    delivery.opener = scope->read(urlOpenerProvider);
    delivery.mailSubject = appTextsOf(screen).aiReportEmailSubject();
    delivery.mailAddress = scope->read(reportMailAddressProvider);
    return [delivery](ContentReport report) { return deliverContentReport(std::move(report), delivery); };
}

QCoro::Task<> openAiContentReport(QWidget* screen, ProviderContainer* scope, QString content, QString kindLabel,
                                  ContentReportDialogFn dialog)
{
    // The screen can close during the waits below, so its texts are read before the first one and
    // the widget is tracked by a pointer that turns null.
    const QPointer<QWidget> shown(screen);
    const std::shared_ptr<AiReportClient> client = scope->read(aiReportClientProvider);
    const QString thanks = appTextsOf(screen).aiReportSent();
    const ContentReportSend send = contentReportSender(screen, scope);
    const QString locale = scope->read(appLocaleProvider);

    auto reading = readVersion(scope);
    const std::optional<AppVersionInfo> version = co_await std::move(reading);
    const QString about = contentReportContextLine(kindLabel, version, locale);

    if (!shown || !dialog)
        co_return;
    auto asking = dialog(shown, content, about, send);
    const bool sent = co_await std::move(asking);
    if (sent && client && client->isAvailable())
        showAppMessage(scope, shown, thanks, 4000);
}

} // namespace brivane
