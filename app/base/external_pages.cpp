#include "app/base/external_pages.h"

#include "app/base/app_state.h"
#include "app/l10n/app_texts_scope.h"
#include "platform/engine/plugin_registry.h"
#include "platform/plugins/basic_services.h"
#include "platform/widgets/snack_bar_host.h"

#include <QLocale>
#include <QUrlQuery>
#include <QWidget>

namespace brivane {

namespace {

QString percentEncoded(const QString& text)
{
    // As a URI component: everything but the unreserved characters is encoded, spaces as %20.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

struct Notice {
    QPointer<SnackBarHost> host;
    QString text;
};

Notice takeNotice(QWidget* context, ProviderContainer* container)
{
    Notice notice;
    notice.host = container->read(scaffoldMessengerProvider)->host;
    try {
        notice.text = appTextsOf(context).webPageOpenFailed();
    } catch (const AppTextsNotInstalled&) {
        notice.text = QStringLiteral("Couldn't open the page");
    }
    return notice;
}

QCoro::Task<> openWithNotice(QUrl url, Notice notice, UrlOpener opener)
{
    auto opening = opener(url);
    const bool opened = co_await std::move(opening);
    if (!opened && notice.host)
        notice.host->showSnackBar(SnackBarRequest{notice.text, 4000, {}, {}});
}

} // namespace

QString guideTopicPathWord(GuideTopic topic)
{
    switch (topic) {
    case GuideTopic::start:
        return QStringLiteral("start");
    case GuideTopic::editor:
        return QStringLiteral("editor");
    case GuideTopic::recorder:
        return QStringLiteral("lectures");
    case GuideTopic::planner:
        return QStringLiteral("planner");
    case GuideTopic::notebooks:
        return QStringLiteral("notebooks");
    case GuideTopic::account:
        return QStringLiteral("account");
    case GuideTopic::backup:
        return QStringLiteral("backup");
    case GuideTopic::settings:
        return QStringLiteral("settings");
    case GuideTopic::shared:
        return QStringLiteral("shared-notebooks");
    case GuideTopic::ai:
        break;
    }
    return QStringLiteral("study");
}

std::optional<QString> guideTopicAnchor(GuideTopic topic)
{
    if (topic == GuideTopic::backup)
        return QStringLiteral("backup");
    return std::nullopt;
}

QString appPageName(AppPage page)
{
    switch (page) {
    case AppPage::privacy:
        return QStringLiteral("privacy");
    case AppPage::terms:
        return QStringLiteral("terms");
    case AppPage::support:
        break;
    }
    return QStringLiteral("support");
}

QString websiteHost()
{
    return QStringLiteral(BRIVANE_WEBSITE_HOST);
}

QString supportEmailAddress()
{
    return QStringLiteral(BRIVANE_SUPPORT_EMAIL);
}

QString guideLanguage(const QString& locale)
{
    QString language = locale.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0).toLower();
    if (language == u"mo")
        language = QStringLiteral("ro"); // the retired code of Romanian in Moldova
    static const QStringList supported = {QStringLiteral("it"), QStringLiteral("en"), QStringLiteral("es"),
                                          QStringLiteral("fr"), QStringLiteral("de"), QStringLiteral("pt"),
                                          QStringLiteral("ro"), QStringLiteral("pl")};
    return supported.contains(language) ? language : QStringLiteral("en");
}

QUrl guidePageUrl(GuideTopic topic, const QString& locale, bool desktop, const QString& host)
{
    if (host.isEmpty())
        return QUrl();
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    url.setPath(QStringLiteral("/brivane/guide/") + guideLanguage(locale) + QLatin1Char('/') +
                guideTopicPathWord(topic) + QLatin1Char('/'));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("device"), desktop ? QStringLiteral("desktop") : QStringLiteral("phone"));
    url.setQuery(query);
    if (const auto anchor = guideTopicAnchor(topic))
        url.setFragment(*anchor);
    return url;
}

QUrl legalDocumentUri(AppPage page, const QString& locale, const QString& host)
{
    if (host.isEmpty())
        return QUrl();
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    url.setPath(QStringLiteral("/brivane/") + appPageName(page) + QLatin1Char('/'));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("lang"), guideLanguage(locale));
    url.setQuery(query);
    return url;
}

QUrl composeSupportMail(const QString& body, const QString& subject, const QString& address)
{
    if (address.isEmpty())
        return QUrl();
    const QString text = QStringLiteral("mailto:") + address + QStringLiteral("?subject=") + percentEncoded(subject) +
        QStringLiteral("&body=") + percentEncoded(body);
    return QUrl(text, QUrl::StrictMode);
}

bool openExternalUrl(const QUrl& url)
{
    const auto launcher = PluginRegistry::instance().find<UrlLauncher>();
    return launcher && launcher->launch(url);
}

bool guideWantsDesktop(double width)
{
    return width >= 1000.0;
}

QCoro::Task<> openGuidePage(QWidget* context, ProviderContainer* container, GuideTopic topic)
{
    Notice notice = takeNotice(context, container);
    const bool desktop = guideWantsDesktop(context && context->window() ? context->window()->width() : 0);
    UrlOpener opener = container->read(urlOpenerProvider);
    const QUrl url = guidePageUrl(topic, container->read(appLocaleProvider), desktop);
    auto opening = openWithNotice(url, std::move(notice), std::move(opener));
    co_await std::move(opening);
}

QCoro::Task<> openInfoPage(QWidget* context, ProviderContainer* container, AppPage page)
{
    Notice notice = takeNotice(context, container);
    UrlOpener opener = container->read(urlOpenerProvider);
    const QUrl url = legalDocumentUri(page, container->read(appLocaleProvider));
    auto opening = openWithNotice(url, std::move(notice), std::move(opener));
    co_await std::move(opening);
}

} // namespace brivane
