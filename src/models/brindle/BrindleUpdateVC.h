#pragma once

#include "models/legacy_receivers/LegacyReceiverUpdatePage.h"

#include <memory>
#include <optional>

class BrindleFirmwareUpdate;
class HidRequestTransport;

// The firmware page of the controllers that update through a request
// transport with the common block packets (the Brindle and its receiver,
// the QuessaPro and its adapter, each also in its bootloader), on the shared
// legacy receiver page: the kind's picture and name, the server's firmware
// for the kind (a bootloader asks for its application's), release notes,
// the download or a chosen file, and the write by BrindleFirmwareUpdate
// (product id first, then the blocks), its progress on the device list.
//
// The version line asks 0xC0 (a header of that command, every other field
// 0) and shows the 44-byte controller information's version; a shorter
// answer shows none. The update flag stays set for the whole run and is
// cleared at its end, which shows the result and takes the cover away; a
// second start while one runs is refused.
class BlockTransportUpdatePage : public LegacyReceiverUpdatePage
{
    Q_OBJECT
public:
    BlockTransportUpdatePage(HidRequestTransport *transport, QList<DeviceType> kinds, QWidget *parent = nullptr);
    ~BlockTransportUpdatePage() override;

    // The firmware type the server lists for `kind` (a bootloader kind as its
    // application kind).
    static int firmwareTypeFor(DeviceType kind);
    // The version line of a 0xC0 answer; none below 44 bytes.
    static std::optional<QString> versionLine(const QByteArray &payload);
    static QByteArray versionQuery();

    HidRequestTransport *transport() const { return m_transport; }

protected:
    bool servesKind(DeviceType kind) const override { return m_kinds.contains(kind); }
    ImgStatusName devicePictures(DeviceType kind) const override;
    int serverFirmwareType(DeviceType kind) const override { return firmwareTypeFor(kind); }
    void queryVersion() override;
    std::expected<QList<FirmwareModel>, FirmwareParseError> splitFile(const QByteArray &file) const override;
    void startWriter() override;
    DeviceHub *controllerHub() const override;

private:
    HidRequestTransport *m_transport;
    QList<DeviceType> m_kinds;
    std::unique_ptr<BrindleFirmwareUpdate> m_writer;
    quint64 m_versionTicket = 0;
};

// The Brindle's and its receiver's firmware page.
class BrindleUpdateVC : public BlockTransportUpdatePage
{
    Q_OBJECT
public:
    // `transport` nullptr: the program's Brindle transport.
    explicit BrindleUpdateVC(HidRequestTransport *transport = nullptr, QWidget *parent = nullptr);
    static QList<DeviceType> kinds();
    static void registerPage();
};
