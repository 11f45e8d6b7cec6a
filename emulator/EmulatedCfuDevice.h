#pragma once

#include "emulator/EmulatedDevice.h"

#include "update/CfuProtocol.h"

#include <QByteArray>

// A device that takes firmware by CFU over HID: a version feature report, an
// offer output report answered by an offer response, content output reports
// each answered by a content response. The report ids are the host's
// defaults unless set.
class EmulatedCfuDevice : public EmulatedDevice
{
    Q_OBJECT
public:
    enum class Behaviour {
        Accept,       // takes the offer and every content packet
        Reject,       // rejects the offer
        BusyOnce,     // answers the first offer "busy", then accepts
        StallOffer,   // never answers the offer
        StallContent, // stops answering after `stallAfterPackets` content packets
        FailContent,  // answers content packet `stallAfterPackets` with an error status
    };

    quint8 versionReportId = 0x20;
    quint8 contentReportId = 0x21;
    quint8 contentResponseReportId = 0x22;
    quint8 offerReportId = 0x23;
    quint8 offerResponseReportId = 0x24;

    EmulatedCfuDevice(const HidDeviceInfo &info, QObject *parent = nullptr);

    // A report descriptor of the CFU collection (usage page 0xFF0B, usage
    // 0x0104) that places the five reports at the ids above, each named by
    // its usage; give it to setReportDescriptor() after changing the ids.
    QByteArray cfuReportDescriptor() const;

    // Also forgets the offers and packets received so far.
    void setBehaviour(Behaviour b, int stallAfterPackets = 0)
    {
        m_behaviour = b;
        m_stallAfter = stallAfterPackets;
        m_offers.clear();
        m_content.clear();
    }
    void setFirmwareVersion(quint32 version) { m_version = version; }
    // Checks the image as a device checks its signature: its last two bytes
    // must be the CRC-16/MODBUS of the rest, else the last packet is
    // answered with a signature error and the image is not taken.
    void setImageCheck(bool on) { m_imageCheck = on; }

    QList<Cfu::Offer> offers() const { return m_offers; }
    QList<Cfu::Content> contentPackets() const { return m_content; }
    // The content bytes placed by address, as the device would store them.
    QByteArray image() const { return m_image; }
    bool completed() const { return m_completed; }

protected:
    void handleOutputReport(const QByteArray &report) override;
    std::optional<QByteArray> handleGetFeature(quint8 reportId, int length) override;

private:
    Behaviour m_behaviour = Behaviour::Accept;
    int m_stallAfter = 0;
    quint32 m_version = 0x01000000;
    QList<Cfu::Offer> m_offers;
    QList<Cfu::Content> m_content;
    QByteArray m_image;
    bool m_completed = false;
    bool m_imageCheck = false;
};
