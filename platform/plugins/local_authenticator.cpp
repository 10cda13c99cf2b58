#include "platform/plugins/local_authenticator.h"

#include <QtConcurrent/QtConcurrentRun>

#include <security/pam_appl.h>

#include <dlfcn.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace brivane {

namespace {

struct Conversation {
    const char* login = nullptr;
    const char* password = nullptr;
};

// Answers the stack's prompts: the hidden one with the password, a shown one with the login;
// messages need no answer.
int converse(int count, const struct pam_message** messages, struct pam_response** responses, void* data)
{
    if (count <= 0 || !messages || !responses)
        return PAM_CONV_ERR;
    const auto* conversation = static_cast<const Conversation*>(data);
    auto* answers = static_cast<pam_response*>(std::calloc(size_t(count), sizeof(pam_response)));
    if (!answers)
        return PAM_BUF_ERR;
    for (int i = 0; i < count; ++i) {
        const char* text = nullptr;
        switch (messages[i]->msg_style) {
        case PAM_PROMPT_ECHO_OFF:
            text = conversation->password;
            break;
        case PAM_PROMPT_ECHO_ON:
            text = conversation->login;
            break;
        default:
            continue;
        }
        answers[i].resp = strdup(text ? text : "");
        if (!answers[i].resp) {
            for (int j = 0; j < i; ++j) {
                if (answers[j].resp) {
                    explicit_bzero(answers[j].resp, std::strlen(answers[j].resp));
                    std::free(answers[j].resp);
                }
            }
            std::free(answers);
            return PAM_BUF_ERR;
        }
    }
    *responses = answers; // the stack frees them
    return PAM_SUCCESS;
}

LocalAuthOutcome fromAuthStatus(int status)
{
    switch (status) {
    case PAM_SUCCESS:
        return LocalAuthOutcome::success;
    case PAM_AUTH_ERR:
        return LocalAuthOutcome::wrongPassword;
    case PAM_MAXTRIES:
        return LocalAuthOutcome::tooManyTries;
    case PAM_AUTHINFO_UNAVAIL:
    case PAM_USER_UNKNOWN:
        return LocalAuthOutcome::unavailable;
    default:
        return LocalAuthOutcome::failed;
    }
}

// libpam and the libraries it brings are opened with the first check, on the worker that runs
// it, instead of with the program.
struct PamFunctions {
    decltype(&pam_start) start = nullptr;
    decltype(&pam_authenticate) authenticate = nullptr;
    decltype(&pam_acct_mgmt) accountManagement = nullptr;
    decltype(&pam_end) end = nullptr;

    bool loaded() const { return start && authenticate && accountManagement && end; }
};

template <class Function>
void resolve(Function& function, const char* name)
{
    // From the process's scope, not the library's own: a library loaded before libpam (a test's
    // stand-in stack) still answers the calls, as it would for a program linked to libpam.
    function = reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

const PamFunctions& pamFunctions()
{
    static const PamFunctions functions = [] {
        PamFunctions found;
        if (!dlopen("libpam.so.0", RTLD_NOW | RTLD_GLOBAL))
            return found;
        resolve(found.start, "pam_start");
        resolve(found.authenticate, "pam_authenticate");
        resolve(found.accountManagement, "pam_acct_mgmt");
        resolve(found.end, "pam_end");
        return found;
    }();
    return functions;
}

void wipe(QByteArray& bytes)
{
    if (!bytes.isEmpty()) {
        // data() would copy a shared array and wipe only the copy; callers hand over the only one.
        explicit_bzero(bytes.data(), size_t(bytes.size()));
    }
    bytes.clear();
}

} // namespace

PamLocalAuthenticator::PamLocalAuthenticator(QString service)
    : service_(std::move(service))
{
}

QString PamLocalAuthenticator::loginName() const
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size_t(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return QString();
    return QString::fromLocal8Bit(found->pw_name);
}

LocalAuthOutcome PamLocalAuthenticator::check(const QString& service, const QString& login, QByteArray& password)
{
    const QByteArray serviceName = service.toLocal8Bit();
    const QByteArray user = login.toLocal8Bit();
    Conversation conversation{user.constData(), password.constData()};
    const pam_conv conv{&converse, &conversation};
    const PamFunctions& pam = pamFunctions();
    pam_handle_t* handle = nullptr;
    int status = pam.loaded() ? pam.start(serviceName.constData(), user.constData(), &conv, &handle) : PAM_SYSTEM_ERR;
    if (status != PAM_SUCCESS || !handle) {
        wipe(password);
        return LocalAuthOutcome::unavailable;
    }
    status = pam.authenticate(handle, 0);
    LocalAuthOutcome outcome = fromAuthStatus(status);
    if (outcome == LocalAuthOutcome::success) {
        status = pam.accountManagement(handle, 0);
        // A password due for a change still proves who is there; changing it is not our business.
        if (status == PAM_NEW_AUTHTOK_REQD)
            status = PAM_SUCCESS;
        outcome = status == PAM_USER_UNKNOWN ? LocalAuthOutcome::unavailable
            : status == PAM_SUCCESS          ? LocalAuthOutcome::success
                                             : LocalAuthOutcome::failed;
    }
    pam.end(handle, status);
    wipe(password);
    return outcome;
}

QFuture<LocalAuthOutcome> PamLocalAuthenticator::authenticate(QString login, QByteArray password)
{
    // Held once behind a pointer, so no copy of the bytes outlives the wipe.
    auto secret = std::make_shared<QByteArray>(std::move(password));
    return QtConcurrent::run(
        [service = service_, login = std::move(login), secret] { return check(service, login, *secret); });
}

} // namespace brivane
