#pragma once

#include "models/legacy_receivers/LegacyReceiverUpdatePage.h"

// The QuessaMouse's firmware page from its home card: the shared update
// page with the version read through the mouse's command engine (00/81:
// four bytes shown as "V1.2.0.5"), the server's firmware of the device
// type's own number (134 the mouse, 135 its dongle), and the downloaded
// file handed whole to the bootloader update at 0x02027000, whose
// progress the device list draws.
//
// Every end returns the page to idle with its message (written, failed, a
// refused start, an unreadable file): the cover goes, the button reads
// "更新", the update flag is cleared; after a success the version is read
// again.
class QuessaMouseUpdateVC : public LegacyReceiverUpdatePage
{
    Q_OBJECT
public:
    explicit QuessaMouseUpdateVC(QWidget *parent = nullptr);
    ~QuessaMouseUpdateVC() override;

    static bool servesDeviceKind(DeviceType kind)
    {
        return kind == DeviceType::S_QuessaMouse || kind == DeviceType::S_QuessaMouseDongle;
    }
    // "V" and the first four bytes joined by "."; none under four bytes.
    static std::optional<QString> versionText(const QByteArray &payload);
    static QByteArray versionHeader() { return QByteArray::fromHex("000000060081"); }

protected:
    bool servesKind(DeviceType kind) const override { return servesDeviceKind(kind); }
    ImgStatusName devicePictures(DeviceType kind) const override;
    QString pageTitle(DeviceType kind) const override;
    QString rowTitle(DeviceType kind) const override;
    void queryVersion() override;
    std::expected<QList<FirmwareModel>, FirmwareParseError> splitFile(const QByteArray &file) const override;
    qsizetype minimumFileSize() const override { return 1; }
    // A downloaded file that cannot be read is told as a failed download;
    // a file of the user's, as a file that could not be read.
    QString unreadableFileMessage() const override { return QStringLiteral("固件下载失败，请稍后重试"); }
    QString unreadableLocalFileMessage() const override { return QStringLiteral("无法读取固件文件"); }
    void startWriter() override;

private:
    quint64 m_run = 0;
    QMetaObject::Connection m_progress;
};
