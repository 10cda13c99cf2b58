/*
 * Builds the three kinds of call result, each filling only the part its kind uses, and the two
 * exceptions, which format their text once at construction so that what() can hand out a lasting
 * pointer.
 */
#include "method_call.h"

namespace brivane {

MethodResult MethodResult::success(QVariant value)
{
    MethodResult result(Kind::success);
    result.value_ = std::move(value);
    return result;
}

MethodResult MethodResult::error(QString code, QString message, QVariant details)
{
    MethodResult result(Kind::error);
    result.error_ = {std::move(code), std::move(message), std::move(details)};
    return result;
}

MethodResult MethodResult::notImplemented()
{
    return MethodResult(Kind::notImplemented);
}

// what_ reads error_, not the moved-from parameter, so error_ has to stay declared before what_.
// Code "args" with message "bad" gives "PlatformException(args, bad)".
PlatformException::PlatformException(PlatformError error)
    : error_(std::move(error))
    , what_(QString("PlatformException(" + error_.code + ", " + error_.message + ")").toStdString())
{
}

MissingPluginException::MissingPluginException(QString channel, QString method)
    : channel_(std::move(channel))
    , method_(std::move(method))
    , what_(QString("No implementation found for method " + method_ + " on channel " + channel_).toStdString())
{
}

} // namespace brivane
