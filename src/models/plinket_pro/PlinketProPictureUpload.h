#pragma once

#include "models/plinket_pro/PlinketProConfigManager.h"
#include "models/plinket_pro/PlinketProFirmwareUpdate.h"

#include <QObject>

#include <memory>

// The PlinketPro's form of the screen picture packets (packet kind 0x5E):
// erase 3 with total length 4096 and the block address, write 2 with the
// packet's CRC, the image length as total length and the address, close 4.
class PlinketProPictureFraming : public BlockFirmwareFraming
{
public:
    bool savesHeaderAndRestarts() const override { return false; }
    QByteArray packet(const BlockCommand &command) const override;
    bool answers(BlockCommandCode sent, quint16 answered) const override;
    static constexpr quint16 eraseCmd = 3;
    static constexpr quint16 writeCmd = 2;
    static constexpr quint16 closeCmd = 4;
};

// Writes a converted screen picture (its `binData`) into the PlinketPro's
// picture area from 0x88004000 on the block firmware engine: every
// 4096-byte block erased, 10 ms later written in packets of 46, each
// acknowledged; then the close command, sent once and not awaited (the
// controller restarts on it). An unanswered erase or write ends it with a
// message; a second upload while one runs is refused.
class PlinketProPictureUpload : public QObject
{
    Q_OBJECT
public:
    explicit PlinketProPictureUpload(PlinketProDataManager *transport = nullptr, QObject *parent = nullptr);

    // Uploads to `controller` (the one the page was opened for); none, or
    // one gone, ends the upload at once (deviceLostText).
    bool start(const QByteArray &binData, BlockFirmwareEngine::Completion completion,
               const std::shared_ptr<GamepadDevice> &controller);
    // The close command; the controller restarts on it and does not answer.
    static QByteArray closePacket();
    // Erases the first block of `controller`'s picture area and closes it
    // (the controller shows its own picture again); ends once the erase is
    // answered and the close written, or at once when `controller` is none
    // or gone.
    static void clear(PlinketProConfigManager &config, PlinketProConfigManager::Done done,
                      const std::shared_ptr<GamepadDevice> &controller);
    bool isBusy() const { return m_engine.isUpdating(); }
    BlockFirmwareEngine &engine() { return m_engine; }
    void rebind(PlinketProDataManager *transport = nullptr);

    static QString successText() { return QStringLiteral("图片上传成功"); }
    static constexpr int pauseAfterEraseMs = 10;

signals:
    void progressChanged(double fraction);

private:
    std::unique_ptr<PlinketProFirmwareLink> m_link;
    BlockFirmwareEngine m_engine;
};
