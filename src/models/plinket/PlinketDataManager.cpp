/*
 * Turns input reports into typed replies, routes each to whoever waits for it, and hands outgoing
 * requests to a controller object. A command answer is offered first to the request awaiting it
 * and then to the handler slot of its command, while version and bootloader replies go straight to
 * their slots. Apart from that traffic, hold(), letGo() and startNext() keep a line of operations
 * that run one after another. The manager is a child of its hub, which is also how of() finds it
 * again.
 */
#include "models/plinket/PlinketDataManager.h"

#include "gamepad/views/BaseKeyView.h"

#include "device/GamepadDevice.h"
#include "device/DeviceHub.h"
#include "platform/Logging.h"

namespace {

// Low byte first: 34 12 reads as 0x1234. It checks no bounds itself; the 16-byte minimum in
// parseReply() covers the offsets 2, 4 and 6 used there.
quint16 word(const QByteArray &r, qsizetype at) { return quint16(quint8(r.at(at)) | quint8(r.at(at + 1)) << 8); }

constexpr qsizetype kPayloadStart = 18;

} // namespace

std::optional<PlinketDataManager::Reply> PlinketDataManager::parseReply(const QByteArray &report)
{
    if (report.size() < 16)
        return std::nullopt;
    Reply r;
    if (quint8(report.at(0)) == 0x02 && quint8(report.at(1)) == 0x22) {
        r.kind = Reply::Kind::Version;
        r.payload = report.mid(2, 8);
        return r;
    }
    r.status = word(report, 2);
    r.code = word(report, 4);
    if (const auto h = GamepadHeader::fromBytes(report.mid(2, GamepadHeader::size)))
        r.header = *h;
    r.kind = r.status != 0 ? Reply::Kind::Command : Reply::Kind::Boot;
    if (r.kind == Reply::Kind::Command) {
        const quint16 length = word(report, 6);
        // A report of 16 or 17 bytes stays a valid command answer with an empty payload, and its
        // length word is not checked. From 18 bytes on the length must fit: a 64-byte report can
        // carry at most 46.
        if (report.size() > kPayloadStart - 1) {
            if (kPayloadStart + length > report.size()) {
                debugLog() << "Plinket reply refused: length" << length << "past a report of" << report.size();
                return std::nullopt;
            }
            r.payload = report.mid(kPayloadStart, length);
        }
    } else {
        // The length word is not used for a bootloader reply, so the payload runs to the end of
        // the report, including any filler bytes after the data.
        r.payload = report.mid(kPayloadStart);
    }
    return r;
}

DeviceHub *PlinketDataManager::hub() const
{
    return m_hub;
}

PlinketDataManager *PlinketDataManager::of(DeviceHub *hub)
{
    // The key view shown last hears the controller's key reports.
    static const bool keySource = [] {
        // The static initializer appends this source once, however often of() is called. The
        // callback looks the manager up each time and does not call of(), so showing a key view
        // never creates a manager.
        BaseKeyView::keyReportSources().append([](const BaseKeyView::KeyReceivers &receivers) {
            if (DeviceHub *h = DeviceHub::shared())
                if (auto *dm = h->findChild<PlinketDataManager *>(QString(), Qt::FindDirectChildrenOnly))
                    dm->handlerPlinketKeyAndJoy = receivers.keyAndJoy;
        });
        return true;
    }();
    Q_UNUSED(keySource);
    if (!hub)
        hub = DeviceHub::shared();
    if (!hub)
        return nullptr;
    if (auto *found = hub->findChild<PlinketDataManager *>(QString(), Qt::FindDirectChildrenOnly))
        return found;
    return new PlinketDataManager(hub);
}

PlinketDataManager::PlinketDataManager(DeviceHub *hub) : QObject(hub), m_hub(hub)
{
    QPointer<PlinketDataManager> self(this);
    hub->registerDataManager(DataManagerFamily::Plinket, [self](const QByteArray &report) {
        if (self)
            self->handleInputReport(report);
    });
}

PlinketDataManager::~PlinketDataManager()
{
    // When the hub deletes this child from its own destructor, the QPointer is already null and
    // the call is skipped; the DeviceHub part of the object is gone by then.
    if (m_hub)
        m_hub->unregisterDataManager(DataManagerFamily::Plinket);
}

void PlinketDataManager::handleInputReport(const QByteArray &report)
{
    // While canRequest is off even key reports are dropped, and lastReply() keeps its old value.
    if (!canRequest)
        return;
    const auto reply = parseReply(report);
    if (!reply)
        return;
    // Stored before any handler runs, so a handler can read the header through lastReply(). The
    // next parsed report overwrites it.
    m_last = *reply;
    // Handlers may install others or end the operation: call a copy.
    const auto call = [](auto handler, auto &&...args) {
        if (handler)
            handler(args...);
    };
    switch (reply->kind) {
    case Reply::Kind::Version:
        return call(handlerGetVersion, reply->payload);
    case Reply::Kind::Boot:
        return call(handlerBootReply, reply->code, *reply);
    case Reply::Kind::Command:
        break;
    }
    if (m_hub) {
        // The request this answers (or refuses), on the controller it came
        // from, hears it first; an error answer no request of that
        // controller takes fails nothing.
        // An answer owed to a request given up is nobody's.
        ControllerAnswers &answers = m_hub->controllerAnswers();
        const qint32 from = m_hub->currentReportSource();
        if (m_hub->takeOwedAnswer(from, report))
            return;
        const bool refused = reply->status == errorStatus;
        const auto heard = refused ? answers.error(from, reply->code)
                                   : answers.answer(from, reply->code, reply->header.offset, reply->payload);
        // An ordinary answer that was not taken goes on to the slots below. An error answer goes
        // on only if it was neither taken nor foreign.
        if (heard == ControllerAnswers::Heard::Taken || (refused && heard == ControllerAnswers::Heard::Foreign))
            return;
    }
    if (reply->status == errorStatus)
        return call(handlerErrorAnswer, reply->code);
    // Tells whether the report reaches the payload area, not whether there is data: a 64-byte
    // report with length 0 still calls the handler, with an empty array.
    const bool hasPayload = report.size() > 17;
    switch (reply->code) {
    case 0x0001: return call(handlerWriteData);
    case 0x0002: if (hasPayload) call(handlerReadData, reply->payload); return;
    case 0x0003: if (hasPayload) call(handlerPlinketKeyAndJoy, reply->payload); return;
    case 0x0006: return call(handlerCustomSaveDataCmd);
    // The controller tells that its platform was set, naming itself.
    case 0x0014: return call(handlerPlatformSet, m_hub ? m_hub->currentReportSource() : 0);
    case 0x0100: if (hasPayload) call(handlerGetVersion, reply->payload); return;
    case 0x0102: if (hasPayload) call(handlerGamepadPlinketReadMacroComplete, reply->payload); return;
    case 0x0103: return call(handlerGamepadPlinketWriteMacroComplete);
    case 0x0104: return call(handlerGamepadERASEComplete);
    default: return;
    }
}

bool PlinketDataManager::sendCommand(const QByteArray &data, GamepadCustomCommand command,
                                     HIDGamepadWriteControlType writeType, quint32 offset,
                                     const std::shared_ptr<GamepadDevice> &to)
{
    const std::shared_ptr<GamepadDevice> device = to ? to : m_hub ? m_hub->connectedGamepadDevice : nullptr;
    if (!m_hub || !device || device->isRemoved())
        return false;
    // True means the request was handed to the device object, not that it was answered; a later
    // failure shows in the device's requestFailed signal.
    device->armAndWriteCommand(command, data, 0, offset, writeType);
    return true;
}

bool PlinketDataManager::readConfigData(const QByteArray &request, const std::shared_ptr<GamepadDevice> &to)
{
    return sendCommand(request, GamepadCustomCommand::customReadDataCmd, HIDGamepadWriteControlType::Type_readConfig,
                       0, to);
}

bool PlinketDataManager::writeConfigData(const QByteArray &packet, const std::shared_ptr<GamepadDevice> &to)
{
    return sendCommand(packet, GamepadCustomCommand::customWriteDataCmd, HIDGamepadWriteControlType::Type_WriteConfig,
                       0, to);
}

bool PlinketDataManager::readMacroData(const QByteArray &request, const std::shared_ptr<GamepadDevice> &to)
{
    return sendCommand(request, GamepadCustomCommand::customReadRecordMacroData, HIDGamepadWriteControlType::Type_None,
                       0, to);
}

bool PlinketDataManager::writeMacroData(const QByteArray &packet, const std::shared_ptr<GamepadDevice> &to)
{
    return sendCommand(packet, GamepadCustomCommand::customWriteRecordMacroData,
                       HIDGamepadWriteControlType::Type_WriteConfig, 0, to);
}

bool PlinketDataManager::eraseMacroRegion(const QByteArray &header, quint32 offset,
                                          const std::shared_ptr<GamepadDevice> &to)
{
    if (header.size() != GamepadHeader::size)
        return false;
    return sendCommand(header, GamepadCustomCommand::customEraseRecordMacroData, HIDGamepadWriteControlType::Type_None,
                       offset, to);
}

bool PlinketDataManager::saveData(const std::shared_ptr<GamepadDevice> &to)
{
    return sendCommand({}, GamepadCustomCommand::customSaveDataCmd, HIDGamepadWriteControlType::Type_None, 0, to);
}

std::optional<GamepadMode> PlinketDataManager::modeOf(qint32 deviceId) const
{
    if (const auto it = m_modes.constFind(deviceId); it != m_modes.cend())
        return *it;
    return std::nullopt;
}

void PlinketDataManager::hold(QObject *owner, std::function<void()> start)
{
    // An owner should have one operation here at a time: letGo() drops all its waiting entries, so
    // a second one queued behind its own first would never start.
    m_line.append({owner, std::move(start)});
    startNext();
}

void PlinketDataManager::letGo(QObject *owner)
{
    // Done before the holder check, so an owner that is still waiting can withdraw without
    // disturbing the running operation.
    m_line.removeIf([owner](const InLine &w) { return w.owner == owner; });
    // m_holder is a plain pointer, so it still matches an owner that is being destroyed, when a
    // QPointer would already read null.
    if (m_holder != owner)
        return;
    disconnect(m_holderGone);
    m_holder = nullptr;
    startNext();
}

void PlinketDataManager::startNext()
{
    // An owner destroyed while in line takes no turn.
    m_line.removeIf([](const InLine &w) { return !w.owner; });
    if (m_holder || m_line.isEmpty())
        return;
    // The entry leaves the line and the holder is set before start() runs, because start() may
    // call hold() or letGo() itself. With A running and B and C waiting, if B is destroyed and A
    // then lets go, C starts.
    const InLine next = m_line.takeFirst();
    m_holder = next.owner;
    QObject *owner = next.owner;
    m_holderGone = connect(owner, &QObject::destroyed, this, [this, owner] { letGo(owner); });
    next.start();
}
