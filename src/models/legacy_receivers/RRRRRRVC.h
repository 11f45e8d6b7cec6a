#pragma once

#include "update/BlockFirmwareEngine.h"
#include "device/DevVersion.h"
#include "update/HubBootLink.h"
#include "models/legacy_receivers/LegacyReceiverUpdatePage.h"

#include <memory>

// The legacy update page of the Corvat wireless-controller receiver. It
// reads the version with the controller's version command, keeps only the
// first segment of a file and writes it with the block firmware engine in
// the receiver's framing (product id, boot information, block CRCs, erase,
// 46-byte writes, header save, restart), taking the replies from the hub's
// boot-reply handler. After the restart it asks for the receiver's
// configuration.
class RRRRRRVC : public LegacyReceiverUpdatePage
{
    Q_OBJECT
public:
    explicit RRRRRRVC(QWidget *parent = nullptr);
    ~RRRRRRVC() override;

    // Milliseconds from the restart to the configuration read.
    static constexpr int configReadDelayMs = 100;
    // The receiver's configuration read (header only).
    static constexpr quint16 configReadCommand = 0x120;

    void installHandlers() override;
    void showVersion(const DevVersion &version) override;
    // The hub's boot-reply handler of this page.
    void handleBootReply(int command, quint16 value, const QByteArray &payload) override;

    const BlockFirmwareEngine &engine() const { return m_engine; }

protected:
    bool servesKind(DeviceType kind) const override { return kind == DeviceType::CorvatReceiver; }
    QString pageTitle(DeviceType kind) const override;
    void queryVersion() override;
    std::expected<QList<FirmwareModel>, FirmwareParseError> splitFile(const QByteArray &file) const override;
    void startWriter() override;
    bool updateDeviceGone() const override { return !updateController(); }

private:
    // Declared before the engine, so the engine goes first.
    std::unique_ptr<HubBootLink> m_link;
    BlockFirmwareEngine m_engine;
};
