/*
 * Runs a real AccountClient over a ServerTransport pointed at a FakeHttpServer, and hands the
 * client, the reporter and the preference store to a ProviderContainer as overrides. Tests set
 * server.handler to choose the replies, may store a session record before building a widget on the
 * window, and then read server.requests or reporter->labels. The fixture keeps pointers to the
 * same objects the container gives out, so a test can act on the client directly and watch the
 * widgets follow. Teardown starts with the widgets, then pending events, then the members.
 */
#pragma once

// A container whose account client talks to a fake server on loopback, with the English texts
// on a window for the account widgets, and an error reporter that keeps the labels it is given.

#include "app/account/account_client.h"
#include "app/account/account_providers.h"
#include "app/account/google_sign_in.h"
#include "app/base/error_reporting.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/settings/preference_store_provider.h"
#include "platform/preferences/preferences_backend.h"
#include "platform/providers/provider_container.h"
#include "platform/testing/fake_http_server.h"
#include "platform/testing/test_support.h"

#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace brivane::testing {

class RecordingErrorReporter final : public ErrorReporter {
public:
    // A report without a label is kept as "error", so each call adds exactly one entry.
    void reportError(std::exception_ptr, const QString&, const std::optional<QString>& label) const override
    {
        labels->append(label.value_or(QStringLiteral("error")));
    }
    // Held through a pointer because reportError is const: the list behind it can still grow.
    std::shared_ptr<QStringList> labels = std::make_shared<QStringList>();
};

// The final false sends the reply at once; true makes the server hold it back.
inline HttpResponse jsonReply(int status, const QByteArray& body)
{
    return HttpResponse{status, {{"Content-Type", "application/json"}}, body, false};
}

class AccountFixture {
public:
    explicit AccountFixture(std::vector<Override> extra = {})
    {
        transport->baseUrl = server.origin(QStringLiteral("127.0.0.1"));
        transport->tokenGetter = []() -> QCoro::Task<QString> { co_return QStringLiteral("install:abc"); };
        client = std::make_shared<AccountClient>(
            transport, preferences, std::make_shared<PlainSessionRecordCodec>(), QStringLiteral("linux"),
            []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("Desk"); },
            [] { return QStringLiteral("en"); });
        std::vector<Override> overrides{
            accountClientProvider.overrideWithValue(std::static_pointer_cast<AccountService>(client)),
            errorReporterProvider.overrideWithValue(std::static_pointer_cast<const ErrorReporter>(reporter)),
            preferenceStoreProvider.overrideWithValue(preferences),
        };
        // Extras follow the fixture's own overrides, and all of them must be in the list before
        // the container is built from it.
        for (Override& entry : extra)
            overrides.push_back(std::move(entry));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(u"en")));
        window.resize(560, 800);
    }
    ~AccountFixture()
    {
        // The widgets go before the container they listen to.
        // (One at a time: deleting one can take others with it.)
        while (QWidget* child = window.findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            delete child;
        // Queued events run here while the container, client and server still exist, since members
        // are destroyed only after this body.
        drainEvents();
    }

    int requestsTo(const QByteArray& path) const
    {
        // Counts exact path matches over everything received since the server started or its list
        // was last cleared.
        int count = 0;
        for (const HttpRequest& request : server.requests)
            count += request.path().toLatin1() == path ? 1 : 0;
        return count;
    }
    void storeSignedInRecord(const QByteArray& record)
    {
        // Waits for the write to finish, so a widget built on the next line can find the record.
        await(preferences->writePreference(QString::fromLatin1(kAccountSessionKey), QString::fromUtf8(record)));
    }

    // Comes first because preferences asks it for a file path while being initialized. Members are
    // destroyed in reverse order, so the folder goes last.
    QTemporaryDir dir;
    std::shared_ptr<PreferenceStore> preferences = std::make_shared<PreferenceStore>(
        std::make_shared<JsonFilePreferences>(dir.filePath(QStringLiteral("preferences.json"))));
    FakeHttpServer server;
    std::shared_ptr<ServerTransport> transport = std::make_shared<ServerTransport>();
    std::shared_ptr<AccountClient> client;
    std::shared_ptr<RecordingErrorReporter> reporter = std::make_shared<RecordingErrorReporter>();
    std::unique_ptr<ProviderContainer> container;
    // Declared after the container, so it is also destroyed before it.
    QWidget window;
};

} // namespace brivane::testing
