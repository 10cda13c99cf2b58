#pragma once

// Links the app opens outside itself: the online guide (one page per area, in the interface
// language, for a desktop or a phone layout), the legal and support pages, and the support
// e-mail. The web site host and the support address are build settings; while they are empty
// the links cannot be built and opening one reports that the page was not opened.

#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QWidget;

namespace brivane {

class ProviderContainer;

enum class GuideTopic { start, editor, recorder, planner, notebooks, account, backup, settings, shared, ai };
QString guideTopicPathWord(GuideTopic topic);
std::optional<QString> guideTopicAnchor(GuideTopic topic);

// In this order; the path word of each is its name.
enum class AppPage { privacy, terms, support };
QString appPageName(AppPage page);

// The build settings (empty when the build has none).
QString websiteHost();
QString supportEmailAddress();
// The build's web site host, for the screens that offer its pages only when there is one.
inline const Provider<QString> websiteHostProvider{[](Ref&) { return websiteHost(); }, KeepAlive::yes, "websiteHost"};

// The locale's canonical language when it is one of the eight, else "en" ("mo" reads "ro").
QString guideLanguage(const QString& locale);

// https://HOST/brivane/guide/LANG/TOPIC/?device=desktop|phone#anchor
QUrl guidePageUrl(GuideTopic topic, const QString& locale, bool desktop, const QString& host = websiteHost());
// https://HOST/brivane/PAGE/?lang=LANG
QUrl legalDocumentUri(AppPage page, const QString& locale, const QString& host = websiteHost());
// mailto:ADDRESS?subject=...&body=... with both parts percent-encoded as URI components.
QUrl composeSupportMail(const QString& body, const QString& subject, const QString& address = supportEmailAddress());

// Asks the platform's URL launcher to open the URL outside the app; false when it cannot.
bool openExternalUrl(const QUrl& url);

using UrlOpener = std::function<QCoro::Task<bool>(QUrl)>;
inline const Provider<UrlOpener> urlOpenerProvider{
    [](Ref&) -> UrlOpener {
        return [](QUrl url) -> QCoro::Task<bool> { co_return !url.isEmpty() && url.isValid() && openExternalUrl(url); };
    },
    KeepAlive::yes, "urlOpener"};

// Open the page for the student; when it does not open, a 4-second notice says so (through
// the app's message host taken before anything is awaited).
QCoro::Task<> openGuidePage(QWidget* context, ProviderContainer* container, GuideTopic topic);
QCoro::Task<> openInfoPage(QWidget* context, ProviderContainer* container, AppPage page);

// The guide asks for its desktop layout from 1000 logical pixels of width.
bool guideWantsDesktop(double width);

} // namespace brivane
