#pragma once

#include "device/DeviceType.h"
#include "device/GamepadReplyParser.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <functional>

class DeviceHub;
class InputReportDispatcher;
enum class DataManagerFamily;

// One input report on its way to the family of the device kind it came
// from, with the shared parsers a route hands it to. Made by the
// dispatcher for one report; a route never keeps it.
class RoutedReply
{
public:
    RoutedReply(InputReportDispatcher &dispatcher, DeviceHub &hub, qint32 deviceId, const QByteArray &report,
                DeviceType kind)
        : m_dispatcher(dispatcher), m_hub(hub), m_deviceId(deviceId), m_report(report), m_kind(kind)
    {
    }

    const QByteArray &report() const { return m_report; }
    DeviceType kind() const { return m_kind; }
    qint32 deviceId() const { return m_deviceId; }
    DeviceHub &hub() const { return m_hub; }
    qsizetype size() const { return m_report.size(); }
    // Byte `i` of the report, 0 past its end.
    quint8 at(qsizetype i) const { return i < m_report.size() ? quint8(m_report.at(i)) : 0; }
    // A controller's plain input-state report (byte 0 is 3).
    bool isInputState() const { return at(0) == 3; }

    // The log lines: the report in hex, plain or marked as arriving.
    void logHex() const;
    void logArrival() const;

    // The report ends the pending request of the device it came from: the
    // controller's (or receiver's) resend, or the keyboard's. A controller
    // answer that none of the device's awaited answers takes
    // (ControllerAnswers::isForeign) ends nothing.
    void endControllerWait() const;
    void endKeyboardWait() const;

    // The shared parsers and the data managers a route hands the report to.
    void toDataManager(DataManagerFamily family) const;
    void toControllerParser(GamepadReplyParser::Variant variant) const;
    void toReceiverManager() const;
    void toKeyboardParser() const;

private:
    InputReportDispatcher &m_dispatcher;
    DeviceHub &m_hub;
    qint32 m_deviceId;
    const QByteArray &m_report;
    DeviceType m_kind;
};

// Where the input reports of some device kinds go. Each family registers
// the routes of its kinds from its own folder (src/models/<model>/), with
//     const bool registered<File> = ReplyRoutes::add({...});
// so a new model adds its replies without a change to the device layer.
// Routes are registered at start-up and only read afterwards (the reader
// threads read `heard`).
struct ReplyRoute {
    QList<DeviceType> kinds;
    // Those of `kinds` that are a device's bootloader: while the card shown
    // is one of them (an update's), a device's reports are routed as that
    // kind even when the device is listed as another, since it answers from
    // its bootloader under the entry it had (InputReportDispatcher).
    QList<DeviceType> bootloaders = {};

    // Which reports of these kinds can change anything; the others are
    // dropped on the reader thread (see InputReportDispatcher::isHeard).
    enum class Heard {
        Always,
        // Not the controllers' plain input-state reports.
        UnlessInputState,
        // As UnlessInputState, but every report while the hub's controller
        // has a request pending (a receiver's only effect is to end it).
        UnlessInputStateOrAwaited,
        // Not live key states while nothing takes them.
        UnlessKeyState,
    };
    Heard heard = Heard::Always;

    // An adapter connection status (keyboard-protocol command 0x0B) goes to
    // the adapter's handler slot (Adapter); a keyboard with its own adapter
    // slot takes its status there first (OwnAdapter); a kind whose reports
    // carry that command for something else gets them routed (RoutedOn).
    enum class AdapterStatus { Adapter, OwnAdapter, RoutedOn };
    AdapterStatus adapterStatus = AdapterStatus::Adapter;

    // Reports of these kinds that carry the keys or buttons held, beyond
    // the ones every kind's are taken to carry (a keyboard's live key
    // report, a reply naming 0x09; the input states of a route heard
    // UnlessInputState*): none of them is written to the log.
    std::function<bool(QByteArrayView report)> keyReport = {};

    std::function<void(const RoutedReply &)> route;
};

namespace ReplyRoutes {

// Registers `route` for its kinds; true (for static registration). A kind
// routed twice keeps its first route (the second is logged).
bool add(ReplyRoute route);
// The route of `kind`, if a family registered one.
const ReplyRoute *find(DeviceType kind);
// Whether the family that routes `kind` declares it a bootloader.
bool isBootloader(DeviceType kind);

// The common shapes of a route.
// Every report to the family's data manager.
std::function<void(const RoutedReply &)> toDataManager(DataManagerFamily family);
// As toDataManager, after the report is logged as arriving.
std::function<void(const RoutedReply &)> loggedToDataManager(DataManagerFamily family);
// The report ends the controller's wait, then goes to the data manager.
std::function<void(const RoutedReply &)> awaitedToDataManager(DataManagerFamily family);

// A controller's replies (its input-state reports end nothing), a
// receiver's and a boot loader's: to the shared controller reply parser.
std::function<void(const RoutedReply &)> controllerReplies();
std::function<void(const RoutedReply &)> receiverReplies();
std::function<void(const RoutedReply &)> bootloaderReplies();
// A legacy receiver's or adapter's replies: to the ReceiverManager, but for
// the answers a request to the controller behind it waits for
// (ControllerAnswers), which go to that request, and those the receiver
// owes to a request that has ended (DeviceHub::takeOwedAnswer), which go
// nowhere.
std::function<void(const RoutedReply &)> receiverManagerReplies();

} // namespace ReplyRoutes
