#pragma once

#include "models/legacy_receivers/LegacyReceiverUpdatePage.h"
#include "update/ControllerReceiverUpdate.h"

#include <memory>

// The firmware page of the Harnel's special edition, the Yorren (its
// wireless and wired controller and its receiver, each in the receivers'
// bootloader): the shared receiver page with its pictures and firmware
// types; the version asked as the Lunden receiver's bootloader is asked it
// (5 at its version address), its answer read as the controllers' (the
// record from byte 20). Every image of the file is written in order on the
// receiver image writer: the product id 8 (checked against the image's),
// the boot information 0xC1, the erase in the bootloader's steps, the
// 46-byte writes (total length 0), the close 0xC2 and the check 0xC3; 1.0 s
// after the last image's check the device restarts (7). Success is told
// only after the last check; a refusal, silence or the device's loss ends
// the run with its reason. The update flag is held for the whole run.
class YorrenVC : public LegacyReceiverUpdatePage
{
    Q_OBJECT
public:
    explicit YorrenVC(QWidget *parent = nullptr);
    ~YorrenVC() override;
    static void registerPage();

    static bool servesYorrenKind(DeviceType kind);
    static ImgStatusName rowPicturesFor(DeviceType kind);
    // The writer's options for the Yorren: every image, its product id
    // checked, writes of total length 0, the restart after the last.
    static ControllerReceiverUpdate::Options writerOptions();

    void installHandlers() override;
    void showVersion(const DevVersion &version) override;

    // The writer of the current or last run (none before the first).
    ControllerReceiverUpdate *writer() const { return m_writer.get(); }
    // Images whose check was acknowledged in the current or last run.
    int imagesWritten() const { return m_imagesWritten; }

protected:
    bool servesKind(DeviceType kind) const override { return servesYorrenKind(kind); }
    ImgStatusName devicePictures(DeviceType kind) const override { return rowPicturesFor(kind); }
    void queryVersion() override;
    std::expected<QList<FirmwareModel>, FirmwareParseError> splitFile(const QByteArray &file) const override;
    void startWriter() override;

private:
    std::unique_ptr<ControllerReceiverUpdate> m_writer;
    int m_imagesWritten = 0;
};
