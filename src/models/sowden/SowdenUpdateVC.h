#pragma once

#include "models/legacy_receivers/LegacyReceiverUpdatePage.h"

// The firmware page of the devices whose firmware cannot be written from
// here (no update protocol is known for them): the shared legacy receiver
// page shows the device, its picture and name, the server's firmware for
// its kind with release notes, and in the warning's place that the page
// cannot update the device. The update button, and a file dropped on the
// page, only say so again: nothing is downloaded, read or written, and no
// local file is offered. A kind shows its version where it can be asked.
class UnavailableUpdatePage : public LegacyReceiverUpdatePage
{
    Q_OBJECT
public:
    explicit UnavailableUpdatePage(QList<DeviceType> kinds, QWidget *parent = nullptr);

    static QString unavailableText() { return QStringLiteral("本程序无法更新此设备的固件：尚不知道写入它的方法"); }

protected:
    bool servesKind(DeviceType kind) const override { return m_kinds.contains(kind); }
    ImgStatusName devicePictures(DeviceType kind) const override;
    void queryVersion() override {}
    std::expected<QList<FirmwareModel>, FirmwareParseError> splitFile(const QByteArray &file) const override;
    void startWriter() override { finishUpdate(false, unavailableText()); }
    std::optional<QString> updateUnavailable() const override { return unavailableText(); }

private:
    QList<DeviceType> m_kinds;
};

// The Sowden's firmware page: no version (none can be asked; the page says
// that the device does not report one), no update.
class SowdenUpdateVC : public UnavailableUpdatePage
{
    Q_OBJECT
public:
    explicit SowdenUpdateVC(QWidget *parent = nullptr);
    static void registerPage();

    static QString noVersionKey() { return QStringLiteral("此设备不报告固件版本"); }
    void refreshUI() override;
};
