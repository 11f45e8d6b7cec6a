#pragma once

#include "models/legacy_receivers/LegacyReceiverUpdatePage.h"

// The firmware page of the devices whose firmware cannot be written from
// here (no update protocol is known for them): the shared legacy receiver
// page shows the device, its picture and name and the server's firmware
// for its kind with release notes; an update only says
// "暂不支持此设备升级", downloading and writing nothing. A kind may show
// a version of its own (versionProvider).
class UnavailableUpdatePage : public LegacyReceiverUpdatePage
{
    Q_OBJECT
public:
    explicit UnavailableUpdatePage(QList<DeviceType> kinds, QWidget *parent = nullptr);

    static QString unavailableText() { return QStringLiteral("暂不支持此设备升级"); }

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

// The Sowden's firmware page: no version (none can be asked), no update.
class SowdenUpdateVC : public UnavailableUpdatePage
{
    Q_OBJECT
public:
    explicit SowdenUpdateVC(QWidget *parent = nullptr);
    static void registerPage();
};
