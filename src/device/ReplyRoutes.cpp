#include "device/ReplyRoutes.h"

#include "platform/Logging.h"

#include <QHash>

namespace ReplyRoutes {

namespace {

// Filled during start-up, read-only afterwards.
QHash<int, ReplyRoute> &routeTable()
{
    static QHash<int, ReplyRoute> table;
    return table;
}

} // namespace

bool add(ReplyRoute route)
{
    for (DeviceType kind : route.kinds) {
        if (routeTable().contains(int(kind))) {
            debugLog() << QStringLiteral("reply route of %1 registered twice; the first is kept")
                              .arg(deviceTypeName(kind));
            continue;
        }
        routeTable().insert(int(kind), route);
    }
    return true;
}

const ReplyRoute *find(DeviceType kind)
{
    const auto it = routeTable().constFind(int(kind));
    return it == routeTable().constEnd() ? nullptr : &it.value();
}

bool isBootloader(DeviceType kind)
{
    const ReplyRoute *route = find(kind);
    return route && route->bootloaders.contains(kind);
}

std::function<void(const RoutedReply &)> toDataManager(DataManagerFamily family)
{
    return [family](const RoutedReply &r) { r.toDataManager(family); };
}

std::function<void(const RoutedReply &)> loggedToDataManager(DataManagerFamily family)
{
    return [family](const RoutedReply &r) {
        r.logArrival();
        r.toDataManager(family);
    };
}

std::function<void(const RoutedReply &)> awaitedToDataManager(DataManagerFamily family)
{
    return [family](const RoutedReply &r) {
        r.endControllerWait();
        r.toDataManager(family);
    };
}

std::function<void(const RoutedReply &)> controllerReplies()
{
    return [](const RoutedReply &r) {
        if (!r.isInputState()) {
            r.logHex();
            r.endControllerWait();
        }
        r.toControllerParser(GamepadReplyParser::Variant::Controller);
    };
}

namespace {

std::function<void(const RoutedReply &)> awaitedByParser(GamepadReplyParser::Variant variant)
{
    return [variant](const RoutedReply &r) {
        if (!r.isInputState())
            r.logHex();
        r.endControllerWait();
        r.toControllerParser(variant);
    };
}

} // namespace

std::function<void(const RoutedReply &)> receiverReplies()
{
    return awaitedByParser(GamepadReplyParser::Variant::Receiver);
}

std::function<void(const RoutedReply &)> bootloaderReplies()
{
    return awaitedByParser(GamepadReplyParser::Variant::Bootloader);
}

std::function<void(const RoutedReply &)> receiverManagerReplies()
{
    return [](const RoutedReply &r) {
        r.logArrival();
        // An answer the receiver owes to a query given up answers nothing
        // now, whichever request is out on its line (and ends none).
        if (r.hub().takeOwedAnswer(r.deviceId(), r.report()))
            return;
        r.endControllerWait();
        // A field write to the controller behind the receiver waits for
        // this answer on the receiver's device.
        if (r.hub().controllerAnswers().takes(r.deviceId(), r.report()))
            return r.toControllerParser(GamepadReplyParser::Variant::Controller);
        r.toReceiverManager();
    };
}

} // namespace ReplyRoutes
