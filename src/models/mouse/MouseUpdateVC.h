#pragma once

#include "models/legacy_receivers/LegacyReceiverUpdatePage.h"

#include "models/mouse/MousePanels.h"

#include <QPointer>

// The firmware page of the Pavlin Mirel mouse (on USB) and of its receiver:
// the shared update page with the device's versions asked through the mouse
// core, the server's firmware of type 84 (mouse) or 85 (receiver), rows
// named after the mouse's edition, and the downloaded CFU image (its first
// 16 bytes the offer, the rest the content) handed to the CFU update.
//
// Every update ends once in the shared page's end: the CFU update's outcome,
// a file under 16 bytes or unreadable, or the device's removal; the busy
// cover goes and the update flag is cleared.
class MouseUpdateVC : public LegacyReceiverUpdatePage
{
    Q_OBJECT
public:
    explicit MouseUpdateVC(QWidget *parent = nullptr);
    ~MouseUpdateVC() override;

    static bool servesDeviceKind(DeviceType kind) { return kind == DeviceType::Mouse || kind == DeviceType::MouseAdapter; }
    // The name a firmware row shows for `kind` and the mouse's edition
    // (empty: the server's file name).
    static QString rowNameFor(DeviceType kind, int edition);
    static QString shortFileText() { return QStringLiteral("固件文件无效"); }

    // The edition the mouse answered (0 until it answers).
    int type = 0;

protected:
    bool servesKind(DeviceType kind) const override { return servesDeviceKind(kind); }
    ImgStatusName devicePictures(DeviceType kind) const override;
    QString pageTitle(DeviceType kind) const override;
    QString rowTitle(DeviceType kind) const override;
    void queryVersion() override;
    std::expected<QList<FirmwareModel>, FirmwareParseError> splitFile(const QByteArray &file) const override;
    void startWriter() override;
    void fileRefused(const FirmwareParseError &) override;
    qsizetype minimumFileSize() const override { return 16; }

private:
    void showVersionText(const QString &version);
    void cfuEnded(bool success, const QString &message);

    quint64 m_run = 0;
    // The version reads that fail after the page went are told once, over
    // the page shown then.
    MouseLateReadTeller m_lateRead;
};
