// The legacy receivers' emulators for the launcher and the tests.

#include "emulator/DeviceEmulators.h"
#include "emulator/EmulatedDevice.h"
#include "emulator/EmulatedHomeController.h"

namespace {

const bool registeredLegacyReceiversEmulators = [] {
    DeviceEmulators::add(QStringLiteral("corvat-receiver"), QStringLiteral("Corvat receiver"), [] {
        return std::make_unique<EmulatedHomeController>(
            DeviceEmulators::makerDevice(0x6013, QStringLiteral("Kestrune Corvat Receiver")));
    });
    return true;
}();

} // namespace

// The Obrin controller kit: it answers the version query 00 16 01 00 04
// (after the packet byte 05, as the controller object frames it) in the
// receivers' first form (0C 00 ..., version at byte 8, beta at 9) and
// nothing else; every write is recorded. Whatever else is written may
// change what it holds (no other command is known).
namespace {

class EmulatedObrinKit : public EmulatedDevice
{
public:
    using EmulatedDevice::EmulatedDevice;
    quint8 version = 102;
    quint8 beta = 3;

protected:
    enum RequestKind : quint32 { VersionQuery = 1, OtherWrite = 2 };
    static bool isVersionQuery(const QByteArray &report) { return report.startsWith(QByteArray::fromHex("050016010004")); }
    std::optional<quint32> requestKind(const QByteArray &report) const override
    {
        return isVersionQuery(report) ? VersionQuery : OtherWrite;
    }
    bool changesState(quint32 kind) const override { return kind == OtherWrite; }

    void handleOutputReport(const QByteArray &report) override
    {
        if (!isVersionQuery(report))
            return;
        QByteArray answer = QByteArray::fromHex("0C00").leftJustified(10, '\0');
        answer[8] = char(version);
        answer[9] = char(beta);
        reply(answer.leftJustified(64, '\0'));
    }
};

const bool registeredObrinKitEmulator = [] {
    DeviceEmulators::add(QStringLiteral("obrin-kit"), QStringLiteral("Obrin controller kit (version only)"), [] {
        return std::make_unique<EmulatedObrinKit>(DeviceEmulators::makerDevice(0x5750, QStringLiteral("Obrin Kit")));
    });
    return true;
}();

} // namespace
