#pragma once

#include "models/legacy_receivers/LegacyReceiverUpdatePage.h"

#include <QMetaObject>
#include <memory>

class ReceiverFirmwareUpdate;

// The update page of the older receivers and adapters (Obrin kit and
// receiver, Ombrel receiver, Merrow and its Xbox edition, Wendle adapter
// and its bootloader). The file is written by the device's own writer: the
// receiver update on the block firmware engine, or the Obrin kit's updater;
// their end (written, failed) ends the page's update.
class ReceiverUpdateOldFuncVC : public LegacyReceiverUpdatePage
{
    Q_OBJECT
public:
    explicit ReceiverUpdateOldFuncVC(QWidget *parent = nullptr);
    ~ReceiverUpdateOldFuncVC() override;

    // The guide shown instead of an update for the Wendle adapter (filled in
    // by the adapter's model): a view over the whole page, which removes
    // itself. Unset: the click does nothing.
    static inline std::function<QWidget *(QWidget *page)> wendleGuideFactory;

    // The version of a bootloader's controller information.
    void showBootInfoVersion(bool ok);
    // Posts bytes written / file size.
    void reportWrittenBytes(qint64 written);

    static bool servesDeviceKind(DeviceType kind);

protected:
    bool servesKind(DeviceType kind) const override { return servesDeviceKind(kind); }
    void queryVersion() override;
    std::expected<QList<FirmwareModel>, FirmwareParseError> splitFile(const QByteArray &file) const override;
    void startWriter() override;
    bool showsGuideInstead() override;
    // The Obrin kit while no write protocol is installed for it.
    std::optional<QString> updateUnavailable() const override;

private:
    void dropWriterWatch();
    QList<QMetaObject::Connection> m_writerWatch;
    std::unique_ptr<ReceiverFirmwareUpdate> m_receiverUpdate;
};
