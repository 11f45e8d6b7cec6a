#pragma once

#include "models/legacy_receivers/LegacyReceiverUpdatePage.h"

// The firmware page of the Trevel keyboard. It shows the keyboard and its
// firmware version (key reports switched off, then 81 05 C0: the 44-byte
// information block), lists the server's firmware for type 136 (newest
// first, the newest chosen and marked "NEW"), downloads the chosen file,
// cuts it into its segments and hands them to the keyboard's firmware
// update (KeyBoardTrevelUpdateManager) once the keyboard has switched its
// key reports off; the update's progress reaches the device list.
//
// Every update ends in finishUpdate() with its own result, shown to the
// user: the cover goes, the page is idle again and the application's update
// flag is cleared. A file that does not split, or that is for another
// keyboard (no segment for product 0xA002), or a device of another kind, is
// refused with a message and nothing is written. The update log records
// the download's start, its file or its failure, a refused file and the
// update's start and end.
class KeyBoardTrevelUpdateVC : public LegacyReceiverUpdatePage
{
    Q_OBJECT
public:
    explicit KeyBoardTrevelUpdateVC(QWidget *parent = nullptr);
    ~KeyBoardTrevelUpdateVC() override;

    void installHandlers() override;

    // "当前固件版本 V1.02 beta3" for an information block whose version is
    // 0x00030066 (the low half the version in hundredths, the high half
    // the beta number, left out when 0); none for fewer than 44 bytes.
    static std::optional<QString> versionText(const QByteArray &info);
    // The file's segments, or why it does not split.
    static std::expected<QList<FirmwareModel>, FirmwareParseError> parseFirmware(const QByteArray &file);
    // The log text of a file that does not split.
    static QString parseErrorText(const FirmwareParseError &error);

    static constexpr int firmwareTypeCode = 136;

protected:
    bool servesKind(DeviceType kind) const override { return kind == DeviceType::S_TrevelKeyboard; }
    ImgStatusName devicePictures(DeviceType kind) const override;
    int serverFirmwareType(DeviceType) const override { return firmwareTypeCode; }
    QString rowTitle(DeviceType kind) const override;
    void queryVersion() override;
    std::expected<QList<FirmwareModel>, FirmwareParseError> splitFile(const QByteArray &file) const override
    {
        return parseFirmware(file);
    }
    void startWriter() override;
    void downloadStarted(const FirmwareListModel &entry) override;
    void downloadEnded(const QString &path, const QString &error) override;
    void fileRefused(const FirmwareParseError &error) override;

private:
    void sendInfoQuery();
    void startEngine();

    // Counts the page's update starts, so a late key-report answer of an
    // earlier one starts nothing.
    quint64 m_start = 0;
};
