#pragma once

#include "update/BlockFirmwareFraming.h"
#include "update/BlockFirmwareLink.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <expected>
#include <functional>
#include <memory>

class BlockFirmwareEngine;
class DeviceHub;
class PavlinKBDevice;
class QuessaMouseDataManager;
class QuessaMouseDeviceStore;

// A QuessaMouse firmware file made ready for its bootloader: Intel HEX text
// (records 00, 01, 02, 04, each with its checksum; gaps 0xFF) or a binary
// image, all of it within the application flash [base, base + size).
// Plain images (HEX images, and binaries that start with a plausible
// vector table) are
// combined byte by byte with the bootloader's key when `transform` is set;
// other binaries are sent as they stand. An image or HEX span larger than
// the flash is refused before anything is allocated for it.
namespace QuessaMouseImage {

struct Prepared {
    QByteArray image;
    quint32 start = 0; // 0: the caller's base address
    QString source;
};

bool isIntelHexText(const QByteArray &file);
struct HexImage {
    QByteArray image;
    quint32 lowest = 0;
};
// Nothing when the text does not parse or its span exceeds `maxSpan`.
std::optional<HexImage> parseIntelHex(const QByteArray &file, quint64 maxSpan, bool *tooLarge = nullptr);
bool looksLikeVectorTable(const QByteArray &image, quint32 base);
QByteArray scramble(const QByteArray &image, quint8 key);

QString emptyText();
QString unreadableText();
// An image that would reach below the base or past the application flash.
QString outsideFlashText();
std::expected<Prepared, QString> prepare(const QByteArray &file, quint32 base, quint64 flashSize, bool transform,
                                         quint8 key);

} // namespace QuessaMouseImage

// The bootloader's packets: erase B0/01 with eight zeros, program B0/02
// [n, address (big-endian), n bytes], read back B0/83 [n, address]
// declaring n (or n + 5); replies are matched by the packet's address.
class QuessaMouseBootFraming : public BlockFirmwareFraming
{
public:
    bool verifyDataSizeIncludesAddress = false;

    static QByteArray command(quint8 type, quint8 id, quint8 declared, const QByteArray &payload);
    static QByteArray probePacket();
    static QByteArray enterPacket();
    static QByteArray leavePacket();
    static QByteArray versionPacket();

    bool savesHeaderAndRestarts() const override { return false; }
    QByteArray packet(const BlockCommand &command) const override;
    quint32 packetOffset(const QByteArray &packet) const override;
    QByteArray readBackData(const BlockCommand &command, const QByteArray &reply) const override;
    bool replyNamesPosition(BlockCommandCode code) const override;

    // The verify reply (the whole reply, from its status byte on): the
    // bytes after the optional n + address prefix, at most n.
    static QByteArray verifyData(const QByteArray &reply, quint8 n, quint32 address, QString *format = nullptr);
};

// The block engine's way to the mouse: every packet is one request of the
// command engine (no re-sends of its own: the block engine's policy
// re-sends). A successful reply answers the command the packet carried, at
// the packet's address; a refused erase or bootloader probe is a refusal;
// anything else is silence. While watching (between the bootloader's answer
// and the leave command) the loss of the device is reported.
class QuessaMouseBootLink : public BlockFirmwareLink
{
    Q_OBJECT
public:
    QuessaMouseBootLink(QuessaMouseDataManager *engine, std::shared_ptr<const QuessaMouseBootFraming> framing,
                        QObject *parent = nullptr);
    bool sendPacket(const QByteArray &packet) override;
    void setWatching(bool watching);
    static std::optional<BlockCommandCode> codeOf(const QByteArray &packet);

private:
    bool deviceLost() const;
    QPointer<QuessaMouseDataManager> m_engine;
    std::shared_ptr<const QuessaMouseBootFraming> m_framing;
    std::weak_ptr<PavlinKBDevice> m_watched;
    bool m_watching = false;
    bool m_lostReported = false;
};

// The QuessaMouse's firmware update on the block firmware engine: one image
// at its start address, opened by asking the bootloader (20 times: 0.3 s
// after a refusal, 1.5 s after silence; then the enter command, 1.5 s and
// 20 more),
// erased once (0.3 s inside the exchange, 1.0 s after), programmed in
// 32-byte packets, read back packet by packet (a packet that differs is
// written again, up to three times), then the leave command, 1.5 s and up
// to five version reads. From its start to its end, on every path, the
// program-wide update flag is set and the store suspended; the mouse's
// two re-enumerations leave one mouse entry. Every start ends exactly once
// in its completion; a second start while one runs is refused without
// touching it.
class QuessaMouseDFUManager : public QObject
{
    Q_OBJECT
public:
    static constexpr quint32 defaultBaseAddress = 0x02027000;
    using Completion = std::function<void(bool success, const QString &message)>;

    QuessaMouseDFUManager(QuessaMouseDataManager *engine, QuessaMouseDeviceStore *store, QObject *parent = nullptr);
    ~QuessaMouseDFUManager() override;
    static QuessaMouseDFUManager *of(DeviceHub *hub = nullptr);

    // Settings of the update.
    quint64 flashSize = 256 * 1024;
    bool transformRealImage = true;
    bool verifyDataSizeIncludesAddress = false;
    bool enterBootloaderFirst = false;

    bool isUpdating() const { return m_updating; }
    QString lastMessage() const { return m_lastMessage; }
    BlockFirmwareEngine *engine() const { return m_engine.get(); }

    // False (and `completion` with the reason) when refused: running, an
    // empty file, a file that does not parse, or an image too large.
    bool startUpdate(const QByteArray &file, quint32 baseAddress, Completion completion);

    static QString busyText() { return QStringLiteral("正在升级中，请勿重复调用"); }
    static QString probeFailedText() { return QStringLiteral("获取 Bootloader Info 失败（未进入 Bootloader 模式或设备无响应）"); }
    static QString abortSuffix() { return QStringLiteral("（固件已中止，设备仍停留在 Bootloader，可直接重试）"); }
    // What follows a failure's reason when the mouse was unplugged on the
    // way: it is not in its bootloader then, it is gone.
    static QString unpluggedSuffix() { return QStringLiteral("（固件已中止：鼠标已断开，请重新连接鼠标后再次更新）"); }
    // A failure's message is its reason (a string-table key) followed by
    // one of the two suffixes (another key); each part is translated on
    // its own. `messageParts` gives the keys of `message` in order (the
    // message itself when it has no suffix), `userText` their texts
    // joined in the language shown.
    static QStringList messageParts(const QString &message);
    static QString userText(const QString &message);

signals:
    void progressChanged(double fraction);

private:
    void end(bool success, const QString &message);
    void setHeld(bool held);

    QPointer<QuessaMouseDataManager> m_dataManager;
    QPointer<QuessaMouseDeviceStore> m_store;
    std::shared_ptr<QuessaMouseBootFraming> m_framing;
    std::unique_ptr<QuessaMouseBootLink> m_link;
    std::unique_ptr<BlockFirmwareEngine> m_engine;
    bool m_updating = false;
    QString m_lastMessage;
    Completion m_completion;
};
