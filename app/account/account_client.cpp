/*
 * Signs the user in and out against the account server and keeps the session as one JSON record in
 * the preference store. Replies that change the account pass through storeAccountSession, which
 * writes or removes the record, reads it back as an AccountState and publishes that to the
 * watchers. cached_ stands in front of the store, so decoding happens on the first successful
 * read. Other calls may run while a coroutine waits, so a refresh compares its session with the
 * stored one before it touches the record. A sign-in refused for too many devices can leave a
 * retryToken_ for the next signInWithGoogle.
 */
#include "app/account/account_client.h"

#include "platform/async/task_chain.h"

namespace brivane {

namespace {

using Json = nlohmann::ordered_json;

// The result points into `json` and is valid only while that value lives unchanged. A key that
// holds JSON null still gives a pointer; null means no such key, or not an object.
const Json* member(const Json& json, const char* key)
{
    if (!json.is_object())
        return nullptr;
    const auto found = json.find(key);
    return found == json.end() ? nullptr : &*found;
}

// A missing key, a null and a number all give nullopt, but an empty string counts as present:
// {"name": ""} gives an empty QString.
std::optional<QString> textMember(const Json& json, const char* key)
{
    const Json* value = member(json, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get<std::string>());
}

// JSON null stands for a missing key, so the result can be stored in a record or handed to
// parseDeviceList, which turns it into an empty list.
Json memberOrNull(const Json& json, const char* key)
{
    const Json* value = member(json, key);
    return value ? *value : Json();
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}

QString sessionKey()
{
    return QString::fromLatin1(kAccountSessionKey);
}

} // namespace

AccountFailure mapAccountError(const Json& body, int status)
{
    // A known code wins over the HTTP status: a 400 with BAD_CODE gives badCode. An unknown code
    // falls through to the status, so the same 400 with "OTHER" gives invalidEmail, and a 500
    // gives unavailable.
    if (const Json* error = member(body, "error"); error && error->is_object()) {
        if (const std::optional<QString> code = textMember(*error, "status")) {
            if (*code == u"BAD_LOGIN")
                return AccountFailure::badLogin;
            if (*code == u"NOT_VERIFIED")
                return AccountFailure::notVerified;
            if (*code == u"BAD_CODE")
                return AccountFailure::badCode;
            if (*code == u"WEAK_PASSWORD")
                return AccountFailure::weakPassword;
            if (*code == u"RATE_LIMIT")
                return AccountFailure::tooManyAttempts;
        }
    }
    return status == 400 ? AccountFailure::invalidEmail : AccountFailure::unavailable;
}

QList<AccountDevice> parseDeviceList(const Json& value)
{
    QList<AccountDevice> devices;
    if (!value.is_array())
        return devices;
    for (const Json& entry : value) {
        const std::optional<QString> id = textMember(entry, "id");
        const std::optional<QString> platform = textMember(entry, "platform");
        const Json* addedAt = member(entry, "addedAt");
        const Json* seenAt = member(entry, "seenAt");
        // addedAt is required although its value is not kept: an entry with id, platform and
        // seenAt alone is skipped. Both times must be JSON integers, so 1000.0 is refused too.
        if (!id || !platform || !addedAt || !addedAt->is_number_integer() || !seenAt || !seenAt->is_number_integer())
            continue;
        AccountDevice device;
        device.id = *id;
        device.platform = *platform;
        // seenAt counts milliseconds since the epoch: 1000 is one second after the start of 1970
        // UTC.
        device.lastSeen = QDateTime::fromMSecsSinceEpoch(seenAt->get<qint64>());
        // A blank name stays unset, which nameCurrentDeviceOnce takes as a device that still needs
        // one.
        if (const std::optional<QString> name = textMember(entry, "name"); name && !name->trimmed().isEmpty())
            device.name = name->trimmed();
        const Json* current = member(entry, "current");
        // The type check comes before get<bool>(), which would throw on a 1 or a "true"; those
        // count as false here.
        device.current = current && current->is_boolean() && current->get<bool>();
        devices.append(device);
    }
    return devices;
}

// The object must be owned by a shared_ptr before its coroutines are called, since they use
// shared_from_this(). `deviceName` may be empty; `language` and `clock` are called without a check
// and must be callable.
AccountClient::AccountClient(std::shared_ptr<ServerTransport> transport, std::shared_ptr<PreferenceStore> preferences,
                             std::shared_ptr<SessionRecordCodec> codec, QString platform, DeviceNameGetter deviceName,
                             LanguageGetter language, Clock clock)
    : transport_(std::move(transport))
    , preferences_(std::move(preferences))
    , codec_(std::move(codec))
    , platform_(std::move(platform))
    , deviceName_(std::move(deviceName))
    , language_(std::move(language))
    , clock_(std::move(clock))
{
}

void AccountClient::close()
{
    // A call still under way holds the client and can outlive this; storeAccountSession then
    // updates the record but finds states_ closed and publishes nothing.
    states_.close();
    transport_->close();
}

// ---- session record and state

QCoro::Task<std::optional<Json>> AccountClient::readSessionRecord()
{
    // Keeps the client alive across the suspension points, here and in the other coroutines.
    // Without it the last owner could let go during a co_await, and the next member access would
    // touch a destroyed object.
    auto self = shared_from_this();
    if (cached_) {
        // A copy: QCoro moves from an lvalue handed to co_return.
        std::optional<Json> cached = cached_;
        co_return cached;
    }
    const std::optional<QString> stored = co_await preferences_->readPreference(sessionKey());
    if (!stored)
        co_return std::nullopt;
    const std::optional<QString> decoded = co_await codec_->decode(*stored);
    // Text the codec cannot decode is removed, so the next read finds nothing stored. Text that
    // decodes to something other than a JSON object is left in place and reads as no session.
    if (!decoded) {
        co_await preferences_->removePreference(sessionKey());
        co_return std::nullopt;
    }
    // With exceptions off, a syntax error yields a discarded value, which the next check catches.
    Json record = Json::parse(utf8(*decoded), nullptr, /*allow_exceptions=*/false);
    if (record.is_discarded() || !record.is_object())
        co_return std::nullopt;
    // Equal texts mean that decode() handed the stored value back unchanged, so the record is
    // written again through encode().
    if (*decoded == *stored)
        co_await writeSessionRecord(record); // into the codec's form
    // Reached only with a usable record: an absent or unreadable one is not cached, and the next
    // call asks the store again. The copy must come before the move below.
    cached_ = record;
    co_return std::optional<Json>(std::move(record));
}

QCoro::Task<> AccountClient::writeSessionRecord(Json record)
{
    auto self = shared_from_this();
    // Set before the first suspension, so a read that runs during encoding or writing already gets
    // the new record.
    cached_ = record;
    const QString encoded = co_await codec_->encode(QString::fromStdString(record.dump()));
    co_await preferences_->writePreference(sessionKey(), encoded);
}

QCoro::Task<AccountState> AccountClient::readAccountState()
{
    auto self = shared_from_this();
    std::optional<Json> record;
    // A store or codec that throws reads as signed out, so startWatching can still give its
    // watcher a state.
    try {
        record = co_await readSessionRecord();
    } catch (...) {
        record.reset();
    }
    if (!record || !textMember(*record, "session"))
        co_return AccountState::signedOut();
    const Json* account = member(*record, "account");
    const Json* checked = member(*record, "checked");
    // A record may hold a session and still give signed out: {"session": "a", "account": null}
    // fails here, while currentSessionId() returns "a" for it.
    if (!account || !account->is_object() || !checked || !checked->is_number_integer())
        co_return AccountState::signedOut();
    const std::optional<QString> email = textMember(*account, "email");
    if (!email)
        co_return AccountState::signedOut();
    // A missing or non-boolean flag counts as false; unlike the e-mail, it does not void the
    // state.
    const Json* google = member(*account, "google");
    const Json* password = member(*account, "password");
    AccountUser user{*email, google && google->is_boolean() && google->get<bool>(),
                     password && password->is_boolean() && password->get<bool>()};
    co_return AccountState::signedInAs(std::move(user), parseDeviceList(memberOrNull(*record, "devices")));
}

QCoro::Task<> AccountClient::storeAccountSession(std::optional<Json> body, std::optional<QString> session)
{
    auto self = shared_from_this();
    std::optional<QString> id = session;
    // Callers that know the session pass it; otherwise the stored one is carried over to the new
    // record.
    if (!id) {
        const std::optional<Json> record = co_await readSessionRecord();
        if (record)
            id = textMember(*record, "session");
    }
    if (body && id) {
        Json record = Json::object();
        record["session"] = utf8(*id);
        record["account"] = memberOrNull(*body, "account");
        record["devices"] = memberOrNull(*body, "devices");
        // Written as an integer because readAccountState treats a record without an integer here
        // as signed out.
        record["checked"] = clock_().toMSecsSinceEpoch();
        co_await writeSessionRecord(std::move(record));
    } else {
        // The cache has to go along with the stored text, or readSessionRecord would keep
        // answering with the old session.
        cached_.reset();
        co_await preferences_->removePreference(sessionKey());
    }
    // The state is read back from the record instead of being built from `body`, so watchers see
    // what the next start of the app would show.
    const AccountState state = co_await readAccountState();
    // close() may have run during one of the waits above.
    if (!states_.isClosed())
        states_.add(state);
}

QCoro::Task<bool> AccountClient::storeForSession(Json body, QString session)
{
    auto self = shared_from_this();
    // An absent session compares unequal as well. If a reply for "A" arrives after a sign-in as
    // "B", the result is false and the record of "B" stays as it is.
    if (co_await currentSessionId() != session)
        co_return false;
    co_await storeAccountSession(std::move(body), session);
    co_return true;
}

QCoro::Task<std::optional<QString>> AccountClient::currentSessionId()
{
    auto self = shared_from_this();
    // Errors of the store or the codec pass through to the caller here, unlike in
    // readAccountState.
    const std::optional<Json> record = co_await readSessionRecord();
    co_return record ? textMember(*record, "session") : std::nullopt;
}

// ---- the state stream

Stream<AccountState> AccountClient::watchAccountState()
{
    // The stream holds the client weakly, so a stream kept by a subscriber does not keep the
    // client alive.
    std::weak_ptr<AccountClient> weak = weak_from_this();
    return Stream<AccountState>([weak](StreamSink<AccountState> sink) -> std::function<void()> {
        auto self = weak.lock();
        // A client that is gone or closed gives a stream that ends at once, without a state.
        if (!self || self->states_.isClosed()) {
            sink.close();
            return {};
        }
        // A change published before the stored state was read makes that state stale.
        auto overtaken = std::make_shared<bool>(false);
        // Listening starts before the stored state is read; in the other order a change published
        // during the read would be lost.
        auto changes = std::make_shared<StreamSubscription>(self->states_.stream().listen(
            [sink, overtaken](const AccountState& state) {
                *overtaken = true;
                sink.add(state);
            },
            [sink](std::exception_ptr error) { sink.addError(error); }, [sink] { sink.close(); }));
        runDetached(self->startWatching(sink, overtaken));
        // Cancelling stops later changes. A startWatching already running still finishes and may
        // start the refresh.
        return [changes] { changes->cancel(); };
    });
}

QCoro::Task<> AccountClient::startWatching(StreamSink<AccountState> sink, std::shared_ptr<bool> overtaken)
{
    auto self = shared_from_this();
    const AccountState stored = co_await readAccountState();
    // If a sign-in finishes while the read waits, the watcher already has the newer state; adding
    // the stored one now would set it back.
    if (!*overtaken)
        sink.add(stored);
    // exchange() returns the old value, so the first watcher gets false and starts the refresh,
    // and later ones get true and skip it. The stored state has been handed out by then and cannot
    // follow the refreshed one.
    if (!std::exchange(refreshStarted_, true))
        runDetached(backgroundRefresh());
}

QCoro::Task<> AccountClient::backgroundRefresh()
{
    auto self = shared_from_this();
    // Runs detached, with no caller to take an exception, so being offline and any other error end
    // here.
    try {
        co_await refreshAccount();
    } catch (...) {
        // The stored state stays; the next watcher of a new client tries again.
    }
}

// ---- calls

QCoro::Task<AccountOutcome> AccountClient::runAccountCall(QByteArray method, QString path,
                                                          std::optional<QString> session, Json body)
{
    auto self = shared_from_this();
    bool offline = false;
    AccountReply reply;
    try {
        reply = co_await sendAccountRequest(transport_, method, path, session, std::move(body));
    } catch (const AccountOfflineException&) {
        offline = true;
    }
    if (offline)
        co_return AccountFailure::offline;
    // An empty outcome means success, and only 200 earns it: a 204 without an error code would
    // come out as unavailable.
    if (reply.status == 200)
        co_return std::nullopt;
    co_return mapAccountError(reply.body, reply.status);
}

QCoro::Task<SignInResult> AccountClient::runSignInCall(QString path, Json body)
{
    auto self = shared_from_this();
    bool offline = false;
    AccountReply reply;
    try {
        reply = co_await sendAccountRequest(transport_, "POST", path, std::nullopt, std::move(body));
    } catch (const AccountOfflineException&) {
        offline = true;
    }
    if (offline)
        co_return SignInResult::failedWith(AccountFailure::offline);
    // A 200 without a session text is no sign-in; it falls through to the last line and is
    // reported as a failure.
    if (reply.status == 200) {
        if (const std::optional<QString> session = textMember(reply.body, "session")) {
            // The token belongs to the attempt that has just succeeded; if kept, a later
            // signInWithGoogle with `replace` would send it instead of its new code.
            retryToken_.reset();
            co_await storeAccountSession(reply.body, *session);
            co_return SignInResult::success();
        }
    }
    // 409 means that the account has reached its device limit. The devices go to the caller to
    // choose from, and the retry token waits for the second signInWithGoogle.
    if (reply.status == 409) {
        const Json* error = member(reply.body, "error");
        QList<AccountDevice> devices;
        if (error && error->is_object()) {
            if (const std::optional<QString> retry = textMember(*error, "retry"))
                retryToken_ = *retry;
            devices = parseDeviceList(memberOrNull(*error, "devices"));
        }
        co_return SignInResult::deviceLimit(std::move(devices));
    }
    co_return SignInResult::failedWith(mapAccountError(reply.body, reply.status));
}

QCoro::Task<std::optional<QString>> AccountClient::deviceNameOrNothing()
{
    auto self = shared_from_this();
    std::optional<QString> name;
    try {
        // The name is optional for a sign-in: an empty getter or one that throws gives nullopt,
        // and the request goes out without a name.
        if (deviceName_)
            name = co_await deviceName_();
    } catch (...) {
        name.reset();
    }
    co_return name;
}

Json AccountClient::signInBody(Json body, const std::optional<QString>& deviceName,
                               const std::optional<QString>& replace) const
{
    // Absent values leave their key out of the request instead of sending null.
    if (deviceName)
        body["deviceName"] = utf8(*deviceName);
    if (replace)
        body["replace"] = utf8(*replace);
    return body;
}

QCoro::Task<AccountOutcome> AccountClient::registerAccount(QString email, QString password)
{
    auto self = shared_from_this();
    Json body = Json::object();
    body["email"] = utf8(email.trimmed());
    body["password"] = utf8(password);
    body["lang"] = utf8(language_());
    co_return co_await runAccountCall("POST", QStringLiteral("/v1/account/register"), std::nullopt, std::move(body));
}

QCoro::Task<SignInResult> AccountClient::verifyEmailCode(QString email, QString code, QString password,
                                                         std::optional<QString> replace)
{
    auto self = shared_from_this();
    const std::optional<QString> deviceName = co_await deviceNameOrNothing();
    Json body = Json::object();
    body["email"] = utf8(email.trimmed());
    body["code"] = utf8(code.trimmed());
    body["platform"] = utf8(platform_);
    body["password"] = utf8(password);
    // Verifying the code also signs in: the reply is handled like that of a login, with its
    // session stored and the device limit applied.
    co_return co_await runSignInCall(QStringLiteral("/v1/account/verify"),
                                     signInBody(std::move(body), deviceName, replace));
}

QCoro::Task<AccountOutcome> AccountClient::resendVerificationEmail(QString email)
{
    auto self = shared_from_this();
    Json body = Json::object();
    body["email"] = utf8(email.trimmed());
    body["lang"] = utf8(language_());
    co_return co_await runAccountCall("POST", QStringLiteral("/v1/account/resend"), std::nullopt, std::move(body));
}

QCoro::Task<SignInResult> AccountClient::signInWithEmail(QString email, QString password,
                                                         std::optional<QString> replace)
{
    auto self = shared_from_this();
    const std::optional<QString> deviceName = co_await deviceNameOrNothing();
    Json body = Json::object();
    body["email"] = utf8(email.trimmed());
    body["password"] = utf8(password);
    body["platform"] = utf8(platform_);
    // After a deviceLimit result the caller repeats the whole call with `replace`; the e-mail and
    // password are sent again, and retryToken_ plays no part.
    co_return co_await runSignInCall(QStringLiteral("/v1/account/login"),
                                     signInBody(std::move(body), deviceName, replace));
}

QCoro::Task<AccountOutcome> AccountClient::requestPasswordReset(QString email)
{
    auto self = shared_from_this();
    Json body = Json::object();
    body["email"] = utf8(email.trimmed());
    body["lang"] = utf8(language_());
    co_return co_await runAccountCall("POST", QStringLiteral("/v1/account/password/forgot"), std::nullopt,
                                      std::move(body));
}

QCoro::Task<AccountOutcome> AccountClient::resetPassword(QString email, QString code, QString newPassword)
{
    auto self = shared_from_this();
    Json body = Json::object();
    body["email"] = utf8(email.trimmed());
    body["code"] = utf8(code.trimmed());
    body["password"] = utf8(newPassword);
    // Success changes the password on the server only. No session is stored, so the user still has
    // to sign in.
    co_return co_await runAccountCall("POST", QStringLiteral("/v1/account/password/reset"), std::nullopt,
                                      std::move(body));
}

QCoro::Task<SignInResult> AccountClient::signInWithGoogle(GoogleAuthCode code, std::optional<QString> replace)
{
    auto self = shared_from_this();
    const std::optional<QString> deviceName = co_await deviceNameOrNothing();
    Json body = Json::object();
    // Say the first call got a 409 with retry "r1". A second call with replace "d7" then sends
    // "r1" and "d7" and ignores `code`. Without `replace`, or without a token, the code itself is
    // sent below.
    if (replace && retryToken_) {
        // The server has used the code already; the retry token stands for it.
        body["retry"] = utf8(*retryToken_);
        body["platform"] = utf8(platform_);
        co_return co_await runSignInCall(QStringLiteral("/v1/account/google"),
                                         signInBody(std::move(body), deviceName, replace));
    }
    // In OAuth with PKCE a code is redeemed with the verifier and redirect address of the request
    // that obtained it, so the three travel together.
    body["code"] = utf8(code.code);
    body["verifier"] = utf8(code.verifier);
    body["redirectUri"] = utf8(code.redirectUri);
    body["platform"] = utf8(platform_);
    co_return co_await runSignInCall(QStringLiteral("/v1/account/google/desktop"),
                                     signInBody(std::move(body), deviceName, replace));
}

QCoro::Task<> AccountClient::refreshAccount()
{
    auto self = shared_from_this();
    const std::optional<QString> session = co_await currentSessionId();
    if (!session)
        co_return;
    // Being offline is not caught here: renameDevice, releaseDevice and confirmAccountEmail turn
    // it into a failure value, and backgroundRefresh drops it.
    const AccountReply reply = co_await sendAccountRequest(transport_, "GET", QStringLiteral("/v1/account"), session);
    if (reply.status == 200) {
        // The device is named only if the reply was stored; after a change of session the name
        // would go out under the old one.
        if (co_await storeForSession(reply.body, *session))
            co_await nameCurrentDeviceOnce(*session, reply.body);
    } else if (reply.status == 401) {
        // A 401 for "A" must not sign out a user who has meanwhile signed in as "B". Other
        // statuses, such as 500, leave the record alone.
        if (co_await currentSessionId() == session)
            co_await storeAccountSession(std::nullopt, std::nullopt);
    }
}

QCoro::Task<> AccountClient::nameCurrentDeviceOnce(QString session, Json accountReply)
{
    auto self = shared_from_this();
    if (deviceNamed_)
        co_return;
    const QList<AccountDevice> devices = parseDeviceList(memberOrNull(accountReply, "devices"));
    const auto current = std::find_if(devices.begin(), devices.end(), [](const AccountDevice& d) { return d.current; });
    // Returns with deviceNamed_ still false, so the next refresh looks again.
    if (current == devices.end() || current->name)
        co_return;
    const QString deviceId = current->id;
    deviceNamed_ = true; // before the request, so overlapping refreshes send one
    const std::optional<QString> name = co_await deviceNameOrNothing();
    // The flag stays set here and after a refusal by the server, so this client does not try
    // again; only being offline clears it.
    if (!name)
        co_return;
    Json body = Json::object();
    body["id"] = utf8(deviceId);
    body["name"] = utf8(*name);
    bool offline = false;
    AccountReply reply;
    try {
        reply = co_await sendAccountRequest(transport_, "POST", QStringLiteral("/v1/account/devices/name"), session,
                                            std::move(body));
    } catch (const AccountOfflineException&) {
        offline = true;
    }
    if (offline) {
        deviceNamed_ = false; // a later refresh tries again
        co_return;
    }
    if (reply.status != 200)
        co_return;
    // The record is replaced as a whole, so the account from the earlier reply is joined with the
    // device list from this one.
    Json updated = accountReply;
    updated["devices"] = memberOrNull(reply.body, "devices");
    co_await storeForSession(std::move(updated), session);
}

QCoro::Task<AccountOutcome> AccountClient::renameDevice(QString deviceId, QString name)
{
    auto self = shared_from_this();
    const std::optional<QString> session = co_await currentSessionId();
    if (!session)
        co_return AccountFailure::unavailable;
    Json body = Json::object();
    body["id"] = utf8(deviceId);
    body["name"] = utf8(name);
    bool offline = false;
    AccountReply reply;
    try {
        reply = co_await sendAccountRequest(transport_, "POST", QStringLiteral("/v1/account/devices/name"), session,
                                            std::move(body));
        // The refresh shares the try block, so an offline result can also mean that the rename
        // went through and only the refresh did not.
        if (reply.status == 200)
            co_await refreshAccount();
    } catch (const AccountOfflineException&) {
        offline = true;
    }
    if (offline)
        co_return AccountFailure::offline;
    if (reply.status == 200)
        co_return std::nullopt;
    // A name the server refuses is no e-mail problem.
    if (reply.status == 400)
        co_return AccountFailure::unavailable;
    co_return mapAccountError(reply.body, reply.status);
}

QCoro::Task<AccountOutcome> AccountClient::releaseDevice(QString deviceId)
{
    auto self = shared_from_this();
    const std::optional<QString> session = co_await currentSessionId();
    if (!session)
        co_return AccountFailure::unavailable;
    Json body = Json::object();
    body["id"] = utf8(deviceId);
    auto releasing = runAccountCall("POST", QStringLiteral("/v1/account/devices/release"), session, std::move(body));
    const AccountOutcome outcome = co_await releasing;
    // A set outcome is a failure; the record is left as it was.
    if (outcome)
        co_return outcome;
    bool offline = false;
    try {
        // Brings the shorter device list into the record. If the server answers this with 401,
        // refreshAccount signs out locally and the release still counts as a success.
        co_await refreshAccount();
    } catch (const AccountOfflineException&) {
        offline = true;
    }
    if (offline)
        co_return AccountFailure::offline;
    co_return std::nullopt;
}

QCoro::Task<> AccountClient::signOutAccount()
{
    auto self = shared_from_this();
    if (const std::optional<QString> session = co_await currentSessionId()) {
        try {
            co_await sendAccountRequest(transport_, "POST", QStringLiteral("/v1/account/logout"), session,
                                        Json::object());
        } catch (const AccountOfflineException&) {
            // Signed out here all the same; the server lets the session expire.
        }
    }
    // Runs without a stored session too, so watchers are told signed out in either case. The
    // status of the logout reply plays no part.
    co_await storeAccountSession(std::nullopt, std::nullopt);
}

QCoro::Task<AccountOutcome> AccountClient::deleteAccount(std::optional<QString> password)
{
    auto self = shared_from_this();
    const std::optional<QString> session = co_await currentSessionId();
    if (!session)
        co_return AccountFailure::unavailable;
    Json body = Json::object();
    if (password)
        body["password"] = utf8(*password);
    const AccountOutcome outcome =
        co_await runAccountCall("POST", QStringLiteral("/v1/account/delete"), session, std::move(body));
    // An empty outcome is success. After a refusal such as BAD_LOGIN the user stays signed in.
    if (!outcome)
        co_await storeAccountSession(std::nullopt, std::nullopt);
    co_return outcome;
}

QCoro::Task<std::optional<Json>> AccountClient::fetchAccountExport()
{
    auto self = shared_from_this();
    const std::optional<QString> session = co_await currentSessionId();
    if (!session)
        co_return std::nullopt;
    // No session, a refusal and an unreachable server all end as nullopt, so the caller cannot
    // tell them apart.
    std::optional<Json> result;
    try {
        AccountReply reply =
            co_await sendAccountRequest(transport_, "GET", QStringLiteral("/v1/account/export"), session);
        if (reply.status == 200)
            result = std::move(reply.body);
    } catch (const AccountOfflineException&) {
        result.reset();
    }
    co_return result;
}

QCoro::Task<AccountOutcome> AccountClient::changeAccountEmail(QString newEmail)
{
    auto self = shared_from_this();
    const std::optional<QString> session = co_await currentSessionId();
    if (!session)
        co_return AccountFailure::unavailable;
    Json body = Json::object();
    body["email"] = utf8(newEmail.trimmed());
    body["lang"] = utf8(language_());
    // Success here leaves the record and the published state with the old address; they change
    // after confirmAccountEmail.
    co_return co_await runAccountCall("POST", QStringLiteral("/v1/account/email/change"), session, std::move(body));
}

QCoro::Task<AccountOutcome> AccountClient::confirmAccountEmail(QString code)
{
    auto self = shared_from_this();
    const std::optional<QString> session = co_await currentSessionId();
    if (!session)
        co_return AccountFailure::unavailable;
    Json body = Json::object();
    body["code"] = utf8(code.trimmed());
    body["lang"] = utf8(language_());
    AccountOutcome outcome =
        co_await runAccountCall("POST", QStringLiteral("/v1/account/email/confirm"), session, std::move(body));
    if (outcome)
        co_return outcome;
    bool offline = false;
    try {
        co_await refreshAccount(); // the new e-mail reaches the state
    } catch (const AccountOfflineException&) {
        offline = true;
    }
    // The address has changed on the server by now, but the record shows the old one until a later
    // refresh succeeds.
    if (offline)
        co_return AccountFailure::offline;
    co_return std::nullopt;
}

} // namespace brivane
