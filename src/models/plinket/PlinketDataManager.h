#pragma once

#include "device/GamepadCustomCommand.h"
#include "device/GamepadEnums.h"
#include "device/GamepadHeader.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

#include "device/DeviceType.h"

class DeviceHub;
class GamepadDevice;

// The request-and-reply hub of the Plinket and PlinketXbox controllers and
// their receiver, one per device hub.
//
// Commands leave as the connected controller's one pending request (64-byte
// report 81 04, header, payload; the device object resends it and reports
// when it gives up). Every input report of the family reaches
// handleInputReport(); a reply is read as:
// - fewer than 16 bytes: dropped;
// - 02 22 ...: the version report, bytes 2-9;
// - cmd word (bytes 2-3) not 0: the answer to the command named by the
//   parameters word (bytes 4-5), with the payload of `len` (bytes 6-7)
//   bytes from byte 18; a length reaching past the report is refused;
// - cmd word 0: a bootloader reply whose code is the parameters word.
// An answer or error answer goes first to the request awaiting it on the
// controller it came from (DeviceHub::controllerAnswers(), as the transfer
// links await theirs); an error answer no request of that controller takes
// fails nothing. An answer nothing awaits goes to the single handler slot
// of its command (the message that the platform was set, 0x14, to
// handlerPlatformSet with the controller it came from); an answer with no
// handler installed changes nothing.
//
// The controller holds one pending request and each slot one waiter, so
// the transfers of every page over this hub (PlinketTransferLink) take
// turns: each holds the manager from its first request until it ends, the
// others wait in line (hold(), letGo()). GUI thread only.
class PlinketDataManager : public QObject
{
    Q_OBJECT
public:
    // The answer words the device uses in the cmd field.
    static constexpr quint16 okStatus = 0x0004;
    static constexpr quint16 errorStatus = 0x0005;

    struct Reply {
        enum class Kind { Version, Command, Boot };
        Kind kind = Kind::Command;
        quint16 status = 0; // the cmd word
        quint16 code = 0;   // the answered command or the bootloader code
        GamepadHeader header{};
        QByteArray payload;
    };
    // How a report reads; nothing for a report that is dropped (too short,
    // a length past its end).
    static std::optional<Reply> parseReply(const QByteArray &report);

    // The manager of `hub` (made on first use, registered for the family's
    // reports and owned by the hub); nullptr without a hub. `hub` nullptr:
    // the program's hub.
    static PlinketDataManager *of(DeviceHub *hub = nullptr);
    ~PlinketDataManager() override;

    DeviceHub *hub() const;

    void handleInputReport(const QByteArray &report);

    // Arms and writes `data` (a header and its payload) as the pending
    // request of controller `to` (null: the connected controller); false
    // without a controller, or when `to` has gone.
    bool sendCommand(const QByteArray &data, GamepadCustomCommand command, HIDGamepadWriteControlType writeType,
                     quint32 offset = 0, const std::shared_ptr<GamepadDevice> &to = {});
    bool readConfigData(const QByteArray &request, const std::shared_ptr<GamepadDevice> &to = {});
    bool writeConfigData(const QByteArray &packet, const std::shared_ptr<GamepadDevice> &to = {});
    bool readMacroData(const QByteArray &request, const std::shared_ptr<GamepadDevice> &to = {});
    bool writeMacroData(const QByteArray &packet, const std::shared_ptr<GamepadDevice> &to = {});
    // The erase request `header` names (the platform and slot it was asked
    // for), of the region at `offset`.
    bool eraseMacroRegion(const QByteArray &header, quint32 offset, const std::shared_ptr<GamepadDevice> &to = {});
    bool saveData(const std::shared_ptr<GamepadDevice> &to = {});

    // Replies are taken only while this is set.
    bool canRequest = true;

    // The answer slots. A handler that takes a payload gets the reply's
    // payload; every one may read lastReply() for its header.
    std::function<void(const QByteArray &)> handlerGetVersion;
    std::function<void(const QByteArray &)> handlerReadData;
    std::function<void()> handlerWriteData;
    std::function<void(const QByteArray &)> handlerPlinketKeyAndJoy;
    std::function<void()> handlerGamepadERASEComplete;
    std::function<void()> handlerGamepadPlinketWriteMacroComplete;
    std::function<void(const QByteArray &)> handlerGamepadPlinketReadMacroComplete;
    std::function<void()> handlerCustomSaveDataCmd;
    // The message that the platform was set (0x14) that no request awaits,
    // with the id of the controller it came from.
    std::function<void(qint32 deviceId)> handlerPlatformSet;
    // An answer whose status word is the error status, for any command.
    std::function<void(quint16 command)> handlerErrorAnswer;
    // A bootloader reply: its code and the whole reply.
    std::function<void(quint16 code, const Reply &reply)> handlerBootReply;

    // The reply being handed to a handler.
    const Reply &lastReply() const { return m_last; }

    // --- One operation at a time -------------------------------------------------
    // Puts `owner`'s operation in line: `start` runs once every operation
    // put in line before it has let go (at once, within this call, when none
    // holds the manager). The operation lets go with letGo(owner) when it
    // has ended; one still in line is dropped then and its `start` never
    // runs. An owner destroyed lets go.
    void hold(QObject *owner, std::function<void()> start);
    void letGo(QObject *owner);
    // The owner of the running operation; nullptr when none runs.
    QObject *holder() const { return m_holder; }

    // --- What each controller was read as ------------------------------------------
    // The mode (platform) the configuration read from controller `deviceId`
    // gave; its card restores it when the carousel comes back to it, as the
    // card's entry knows no mode of its own.
    void noteMode(qint32 deviceId, GamepadMode mode) { m_modes.insert(deviceId, mode); }
    std::optional<GamepadMode> modeOf(qint32 deviceId) const;

private:
    explicit PlinketDataManager(DeviceHub *hub);
    void startNext();

    struct InLine {
        QPointer<QObject> owner;
        std::function<void()> start;
    };

    QPointer<DeviceHub> m_hub;
    Reply m_last;
    QObject *m_holder = nullptr; // cleared as it is destroyed
    QMetaObject::Connection m_holderGone;
    QList<InLine> m_line;
    QHash<qint32, GamepadMode> m_modes;
};
