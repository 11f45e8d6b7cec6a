// The QuessaMouse bootloader update in the fault matrix: from the mouse
// (enter, re-enumeration, leave), from a mouse already in its bootloader
// and from its dongle (the same update under the dongle's ids). Its feature-report exchanges count as the device's outputs
// (writes) and replies (reads that answer).

#include "update/UpdateFaultMatrix.h"

#include "QuessaMouseHexText.h"

#include "models/quessa_mouse/QuessaMouseDataManager.h"
#include "models/quessa_mouse/QuessaMouseFirmware.h"
#include "models/quessa_mouse/emulator/EmulatedQuessaDongle.h"

#include "support/TestHub.h"
#include "platform/AppConfig.h"

namespace {

class QuessaMouseRun : public FlowRun
{
public:
    QuessaMouseRun(VirtualScheduler &scheduler, bool inBootloader, bool dongle = false)
        : m_scheduler(scheduler), m_backend(&scheduler), m_testHub(&m_backend, &scheduler)
    {
        resetSharedState();
        if (dongle)
            m_mouse = std::make_unique<EmulatedQuessaDongle>(inBootloader);
        else
            m_mouse = std::make_unique<EmulatedQuessaMouse>(inBootloader);
        const quint16 vid = m_mouse->info().vendorId;
        m_backend.setMatchingList({{vid, EmulatedQuessaMouse::appProductId},
                                   {vid, EmulatedQuessaMouse::bootProductId},
                                   {vid, EmulatedQuessaDongle::appProductId},
                                   {vid, EmulatedQuessaDongle::bootProductId}});
        m_backend.start();
        replug();
        m_dfu = QuessaMouseDFUManager::of(&m_hub);
        m_dfu->transformRealImage = false;
    }
    ~QuessaMouseRun() override { KDeviceManager::shared().setDevices({}); }

    EmulatedDevice *device() override { return m_mouse.get(); }
    void start() override { startFile(m_image); }
    void startFile(const QByteArray &file) override
    {
        m_dfu->startUpdate(file, QuessaMouseDFUManager::defaultBaseAddress,
                           [this](bool ok, const QString &m) { ends.append({ok, m}); });
    }
    bool deviceHoldsImage() const override { return m_mouse->flash().left(m_image.size()) == m_image; }
    void replug() override
    {
        m_backend.plug(m_mouse.get());
        m_scheduler.runDue();
    }
    bool flashTouched() const override { return m_mouse->flashChanges() > 0; }

private:
    // Not a vector table: sent as it stands. Four packets and a short one.
    const QByteArray m_image = patternBytes(140, 11);
    VirtualScheduler &m_scheduler;
    EmulatedHidBackend m_backend;
    TestHub m_testHub;
    DeviceHub &m_hub = *m_testHub;
    std::unique_ptr<EmulatedQuessaMouse> m_mouse;
    QuessaMouseDFUManager *m_dfu = nullptr;
};

// Feature answers carry the report id first: the status is byte 1, the
// command type and id bytes 5 and 6.
FaultShape quessaMouseReplyShape()
{
    FaultShape shape;
    shape.errorReply = [](const QByteArray &r) {
        QByteArray out = r;
        if (out.size() > 1)
            out[1] = char(0xA2);
        return out;
    };
    shape.otherCommand = [](const QByteArray &r) {
        QByteArray out = r;
        if (out.size() > 6) {
            out[5] = char(0x7E);
            out[6] = char(0x7E);
        }
        return out;
    };
    shape.resendMs = QuessaMouseDataManager::requestTimeoutMs + 100;
    shape.corruptReplyByte = 14;
    shape.corruptPacketByte = 20;
    return shape;
}

// HEX files the update refuses before it erases: a data byte damaged on
// the way (its record's checksum no longer fits), a record without its
// checksum, and images that begin below the application flash or end
// past it.
QList<std::pair<const char *, QByteArray>> quessaRefusedHexFiles()
{
    const QByteArray image = patternBytes(140, 11);
    const quint32 base = QuessaMouseDFUManager::defaultBaseAddress;
    QByteArray damaged = quessaHexText(image, base);
    const qsizetype second = damaged.indexOf(':', 1);
    damaged[second + 12] = damaged.at(second + 12) == '0' ? '1' : '0'; // a data digit of the first data record
    QByteArray cut = quessaHexText(image, base);
    const qsizetype end = cut.indexOf("\r\n", second);
    cut.remove(end - 2, 2); // the first data record's checksum
    return {
        {"hex record damaged", damaged},
        {"hex record without checksum", cut},
        {"hex below the flash", quessaHexText(image, base - 0x20)},
        {"hex past the flash", quessaHexText(image, base + 256 * 1024 - 0x20)},
    };
}

const bool registeredQuessaMouseUpdateFlows = registerFaultMatrixFlows({
    {"QuessaMouse", [](VirtualScheduler &s) { return std::unique_ptr<FlowRun>(new QuessaMouseRun(s, false)); },
     quessaMouseReplyShape(), true, false, false, quessaRefusedHexFiles()},
    {"QuessaMouseBoot", [](VirtualScheduler &s) { return std::unique_ptr<FlowRun>(new QuessaMouseRun(s, true)); },
     quessaMouseReplyShape(), true, false, false, quessaRefusedHexFiles()},
    {"QuessaMouseDongle",
     [](VirtualScheduler &s) { return std::unique_ptr<FlowRun>(new QuessaMouseRun(s, false, true)); },
     quessaMouseReplyShape(), true, false, false, quessaRefusedHexFiles()},
});

} // namespace
