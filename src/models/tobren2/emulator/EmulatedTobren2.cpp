/*
 * Plays the device's side of the version query: a feature write is classified by requestKind(),
 * handleSetFeature() prepares the answer and the next matching feature read takes it. Both
 * variants are registered by name during static initialisation and differ only in the device
 * information they are built with.
 */
#include "models/tobren2/emulator/EmulatedTobren2.h"

#include "emulator/DeviceEmulators.h"

EmulatedTobren2::EmulatedTobren2(const HidDeviceInfo &info, QObject *parent) : EmulatedDevice(info, parent)
{
    // Its commands are feature reports: the output and reply faults apply
    // to them.
    setFeatureTraffic(true);
}

std::optional<quint32> EmulatedTobren2::requestKind(const QByteArray &report) const
{
    const QByteArray head = QByteArray::fromHex("0708");
    const QByteArray rest = report.mid(10);
    // The head and the eight command characters fill 10 of the 64 bytes, so the remaining 54 must
    // all be zero.
    if (report.size() != 64 || !report.startsWith(head) || rest.count('\0') != rest.size())
        return OtherWrite;
    const QByteArray command = report.mid(2, 8);
    if (command == "AT+DGVER")
        return DgVersionQuery;
    if (command == "AT+BTVER")
        return BtVersionQuery;
    return OtherWrite;
}

void EmulatedTobren2::handleSetFeature(const QByteArray &report)
{
    // Cleared before the request is judged, so a refused write also discards an earlier answer
    // nobody read.
    m_answer.clear();
    switch (requestKind(report).value_or(OtherWrite)) {
    case DgVersionQuery:
        m_answer = QByteArray(1, 0x07) + dgVersion;
        break;
    case BtVersionQuery:
        m_answer = QByteArray(1, 0x07) + btVersion;
        break;
    default:
        ++m_refused;
        break;
    }
}

std::optional<QByteArray> EmulatedTobren2::handleGetFeature(quint8 reportId, int length)
{
    // A buffer too short for id and text gets nothing rather than a cut answer: "DG-1.0.7" needs
    // at least 9 bytes.
    if (reportId != 0x07 || m_answer.isEmpty() || length < m_answer.size())
        return std::nullopt;
    // The exchange empties the member, so each answer is read once.
    return std::exchange(m_answer, {}).leftJustified(length, '\0');
}

namespace {

const bool registeredTobren2Emulators = [] {
    DeviceEmulators::add(QStringLiteral("tobren2"), QStringLiteral("Tobren 2 speaker (feature versions)"), [] {
        return std::make_unique<EmulatedTobren2>(DeviceEmulators::makerDevice(0x2039, QStringLiteral("Tobren 2")));
    });
    DeviceEmulators::add(QStringLiteral("tobren2-receiver"), QStringLiteral("Tobren 2 receiver (feature versions)"), [] {
        return std::make_unique<EmulatedTobren2>(
            DeviceEmulators::makerDevice(0x2054, QStringLiteral("Tobren 2 Receiver")));
    });
    return true;
}();

} // namespace
