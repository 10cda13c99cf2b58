#pragma once

// The values that cross a method channel: a call (method name plus arguments) and its result,
// which is exactly one of a value, an error or "not implemented".

#include <QString>
#include <QVariant>

#include <exception>
#include <string>

namespace brivane {

struct MethodCall {
    QString method;
    QVariant arguments;
};

struct PlatformError {
    QString code;
    QString message;
    QVariant details;
};

class MethodResult {
public:
    enum class Kind { success, error, notImplemented };

    static MethodResult success(QVariant value = {});
    static MethodResult error(QString code, QString message = {}, QVariant details = {});
    static MethodResult notImplemented();

    Kind kind() const { return kind_; }
    bool isSuccess() const { return kind_ == Kind::success; }
    bool isError() const { return kind_ == Kind::error; }
    bool isNotImplemented() const { return kind_ == Kind::notImplemented; }
    const QVariant& value() const { return value_; }
    const PlatformError& error() const { return error_; }

private:
    MethodResult(Kind kind)
        : kind_(kind)
    {
    }
    Kind kind_;
    QVariant value_;
    PlatformError error_;
};

// Thrown by an awaited call whose handler answered with an error.
class PlatformException : public std::exception {
public:
    explicit PlatformException(PlatformError error);
    const PlatformError& error() const { return error_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    PlatformError error_;
    std::string what_;
};

// Thrown by an awaited call that nobody implements: no handler on the channel, or the handler
// does not know the method. This is what a platform lacking the service answers.
class MissingPluginException : public std::exception {
public:
    MissingPluginException(QString channel, QString method);
    const QString& channel() const { return channel_; }
    const QString& method() const { return method_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    QString channel_;
    QString method_;
    std::string what_;
};

} // namespace brivane
