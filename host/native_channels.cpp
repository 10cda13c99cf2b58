#include "native_channels.h"

#include "host/audio_decoder.h"
#include "host/audio_import.h"
#include "host/handwriting_channel.h"
#include "host/media_module.h"
#include "platform/channels/method_channel.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTabletEvent>

#include <limits>
#include <unistd.h>

namespace brivane {

std::int64_t physicalMemoryBytes()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    const unsigned __int128 bytes = static_cast<unsigned __int128>(pages) * static_cast<unsigned long>(pageSize);
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    return bytes > static_cast<unsigned __int128>(max) ? max : static_cast<std::int64_t>(bytes);
}

TabletMonitor::TabletMonitor(MessengerEnd& messenger, QObject* parent)
    : QObject(parent)
    , messenger_(messenger)
{
}

namespace {

bool fromPenDevice(const QPointingDevice* device)
{
    if (!device)
        return false;
    const auto type = device->pointerType();
    return device->type() == QInputDevice::DeviceType::Stylus || device->type() == QInputDevice::DeviceType::Airbrush ||
        type == QPointingDevice::PointerType::Pen || type == QPointingDevice::PointerType::Eraser;
}

} // namespace

bool TabletMonitor::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::TabletEnterProximity:
        // A pen, an eraser or an unidentified device counts as a pen; the puck does not.
        penNear_ = static_cast<QTabletEvent*>(event)->pointerType() != QPointingDevice::PointerType::Cursor;
        break;
    case QEvent::TabletLeaveProximity:
        penNear_ = false;
        break;
    case QEvent::MouseButtonPress: {
        // Widgets pass a press on to their parents, and every hop passes this filter: report
        // the press once, where the platform delivers it, at the window.
        if (!watched->isWindowType())
            break;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        const bool pen = penNear_ || fromPenDevice(mouse->pointingDevice());
        MethodChannel(messenger_, QStringLiteral("varnelode/tablet"))
            .invokeMethod(QStringLiteral("pointerDown"), pen, {});
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

namespace NativeChannels {

void registerChannels(MessengerEnd& messenger)
{
    // Tablet: carries calls from the host only. The monitor belongs to the bridge it reports on,
    // which lives as long as the process in the host.
    QCoreApplication::instance()->installEventFilter(new TabletMonitor(messenger, &messenger));

    MethodChannel(messenger, QStringLiteral("varnelode/device")).setSyncMethodCallHandler([](const MethodCall& call) {
        if (call.method == u"totalMemory")
            return MethodResult::success(QVariant::fromValue<qint64>(physicalMemoryBytes()));
        return MethodResult::notImplemented();
    });

    // FFmpeg and Tesseract are loaded with the first call that needs them.
    registerMediaChannel(messenger, QString::fromLatin1(AudioDecoder::kName));
    registerMediaChannel(messenger, QString::fromLatin1(AudioImport::kName));
    registerMediaChannel(messenger, QString::fromLatin1(HandwritingChannel::kName));
}

} // namespace NativeChannels

} // namespace brivane
