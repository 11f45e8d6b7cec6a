#pragma once

// The fault matrix's description of an update flow. A family's flows join
// the matrix from its own folder: a file src/models/<model>/tests/
// <Model>UpdateFlows.cpp (compiled into the update tests, not the family's
// own test program) defines its FlowRun classes and registers its rows:
//
//     const bool registeredMouseUpdateFlows = registerFaultMatrixFlows({
//         {"MouseCfu", [](VirtualScheduler &s) { return std::unique_ptr<FlowRun>(new MouseCfuRun(s)); },
//          controllerReplyShape()},
//     });
//
// Every registered flow then runs with each fault at each of its steps.

#include "UpdateTestHelpers.h"
#include "support/TestHub.h"
#include "support/TestSupport.h"

#include "device/GamepadManager.h"
#include "device/KData.h"
#include "device/KDeviceManager.h"
#include "emulator/EmulatedHidBackend.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>

using Ends = QList<std::pair<bool, QString>>;

// Writes `file` as "firmware.bin" in `dir`, for flows that start a page from
// a file the user chose; the path, or empty when it could not be written.
inline QString writeFlowFile(const QTemporaryDir &dir, const QByteArray &file)
{
    const QString path = dir.filePath(QStringLiteral("firmware.bin"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(file) != file.size())
        return {};
    return path;
}

// One update flow set up against its emulated device on virtual time.
class FlowRun
{
public:
    virtual ~FlowRun() = default;
    virtual EmulatedDevice *device() = 0;
    // Starts a run of the flow's image; its ends go to `ends`.
    virtual void start() = 0;
    // Whether the device holds the image (what a success must mean).
    virtual bool deviceHoldsImage() const = 0;
    // Plugs the device back after it was unplugged, and rebinds the flow.
    virtual void replug() = 0;
    // Starts a run of `file` (a firmware file as the pages read it), for
    // the refused-image cases.
    virtual void startFile(const QByteArray &file) = 0;
    // Whether the device received anything that changes its flash.
    virtual bool flashTouched() const = 0;

    // The backend and hub the flow's device is served by, for the runs with
    // another device beside it (null: the flow writes its device without
    // the hub).
    struct Served {
        EmulatedHidBackend *backend = nullptr;
        TestHub *hub = nullptr;
    };
    virtual Served served() { return {}; }
    // Opens the flow's firmware page for `entry` (its device as the device
    // list names it: its object, kind and platform), as the shell opens it
    // from that device's card. False: the flow has no page (its writer is
    // handed its device by whoever starts it).
    virtual bool openPage(const AllDeviceModel & /*entry*/) { return false; }

    Ends ends;
};

// How a flow's replies are bent for the faults that need the protocol's
// layout, and its timing.
struct FaultShape {
    std::function<QByteArray(const QByteArray &)> errorReply;
    std::function<QByteArray(const QByteArray &)> otherCommand;
    int resendMs = 1000;
    int corruptReplyByte = 18;
    int corruptPacketByte = 20;
};

struct Flow {
    const char *name;
    std::function<std::unique_ptr<FlowRun>(VirtualScheduler &)> make;
    FaultShape shape;
    // Whether the flow knows the device's flash size before it writes (an
    // oversized image is then refused before anything is sent; otherwise
    // the device refuses it and the run fails).
    bool knowsFlashSize = true;
    // Whether a file naming another product id is refused (flows whose files
    // name no product the device could be checked against write it).
    bool checksProductId = true;
    // Whether the flow's files carry segment headers (a truncated file or
    // one of headers alone can then be told); a flow that takes a bare
    // image writes whatever bytes it is given.
    bool filesCarryHeaders = true;
    // Files of the flow's own format that must be refused before the flash
    // is touched (a damaged record, addresses outside the flash).
    QList<std::pair<const char *, QByteArray>> refusedFiles = {};
};

// Sets the 16-bit field at `at` of a reply.
inline std::function<QByteArray(const QByteArray &)> setField(qsizetype at, quint16 value)
{
    return [at, value](const QByteArray &r) {
        QByteArray out = r;
        if (out.size() >= at + 2) {
            out[at] = char(value & 0xFF);
            out[at + 1] = char(value >> 8);
        }
        return out;
    };
}

inline void resetSharedState()
{
    KDeviceManager::shared().setDevices({});
    KDeviceManager::shared().setConnectedDevice(DeviceType::None);
    KSaveKeyData::shared().isUpdateStatus = false;
    KSaveKeyData::shared().isStopDealKey = true;
    GamepadManager::shared().gamepadWriteType = HIDGamepadWriteControlType::Type_None;
}

// Controller-style replies: status at bytes 2-3, the answered command at 4-5,
// resent after a second.
inline FaultShape controllerReplyShape()
{
    return FaultShape{setField(2, 1), setField(4, 0x55), 1000, 18, 20};
}

// The flows registered from the families' folders.
inline QList<Flow> &faultMatrixFlowRegistry()
{
    static QList<Flow> flows;
    return flows;
}

inline bool registerFaultMatrixFlows(const QList<Flow> &flows)
{
    faultMatrixFlowRegistry().append(flows);
    return true;
}

inline QList<Flow> registeredFaultMatrixFlows()
{
    return faultMatrixFlowRegistry();
}
