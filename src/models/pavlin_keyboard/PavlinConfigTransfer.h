#pragma once

#include "models/pavlin_keyboard/PavlinKeyboardChannel.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include "macro/KeyConfig.h"

#include <expected>
#include <functional>
#include <optional>

class DeviceHub;
struct LEDCustomTheme;

// Reads the Pavlin keyboard's 1532-byte configuration block (a serialised
// KeyboardMappingInfo) in requests of at most 54 bytes (02 00 len 00
// offset), always from offset 0 and keeping only the bytes asked for, and
// holds the one configuration parser of the keyboard pages. Each read ends
// once: the block, or the reason it failed. GUI thread only.
class PavlinConfigManager : public QObject
{
    Q_OBJECT
public:
    static constexpr int totalDataLength = 1532;
    static constexpr int supportSize = 54;
    static constexpr int keyCount = 120;

    using ReadResult = std::expected<QByteArray, QString>;

    explicit PavlinConfigManager(DeviceHub *hub, QObject *parent = nullptr);
    ~PavlinConfigManager() override;

    // False (nothing sent, no completion) without a keyboard or while a
    // read of this manager waits or runs. The read goes to the keyboard
    // shown now, in a turn of it (PavlinAnswerTurn): after what is out on
    // it, and before what is asked meanwhile; that keyboard gone while the
    // read waits, it ends failed.
    bool readConfig(std::function<void(const ReadResult &)> completion);
    bool isBusy() const { return m_asked || m_channel.isBusy(); }

    // The configuration parser. A block of fewer than 1532 bytes changes
    // nothing and gives false. Otherwise the block becomes the profile
    // record of the keyboard `hub` shows (KeyboardHeld::shownProfile; the
    // default profile when it does not decode), the
    // key names of KeyClass are rebuilt from its 120 key assignments
    // (KeyNames::rebuildFromBlock), and `refresh` (the calling
    // page's refresh, none for the variants without a page) is called.
    static bool parseConfigData(const QByteArray &data, const std::function<void()> &refresh = {},
                                DeviceHub *hub = nullptr);

private:
    QPointer<DeviceHub> m_hub;
    PavlinKeyboardChannel m_channel;
    // A read asked and waiting for its turn.
    bool m_asked = false;
    // Ends the read's turn while it is out.
    std::function<void(bool, const QString &)> m_endTurn;
};

// Writes a configuration block (at most 1532 bytes) from offset 0 in
// packets of at most 54 payload bytes (01 00 len 00 offset + chunk, sum 0);
// the completion hears once whether the keyboard acknowledged the last
// one. An empty block completes at once with nothing sent. GUI thread only.
class PavlinWriteConfigManager : public QObject
{
    Q_OBJECT
public:
    using Completion = std::function<void(bool ok, const QString &error)>;

    explicit PavlinWriteConfigManager(DeviceHub *hub, QObject *parent = nullptr);

    // cmd, 0, the low 8 bits of `length`, 0, offset u32 LE, the payload.
    static QByteArray makePacket(quint8 cmd, int length, quint32 offset, const QByteArray &payload = {});

    // Written to `keyboard` (taken by the step that asks). False (nothing
    // sent, no completion) without a keyboard, while a transfer runs, or
    // for a block longer than 1532 bytes.
    bool writeConfigData(const KeyboardTarget &keyboard, const QByteArray &data, Completion completion);
    bool isBusy() const { return m_channel.isBusy(); }

private:
    PavlinKeyboardChannel m_channel;
};

// The keyboard's custom light area: nine setting bytes, three colour bytes
// per key and isDone; 286 bytes, 283 on the K_Xbox edition. Written with
// 0x0E (the area must have been erased), read with 0x0F, in 6 packets of
// at most 54 bytes. GUI thread only.
class PavlinLightDataUpdater : public QObject
{
    Q_OBJECT
public:
    using Completion = std::function<void(bool ok, const QString &error)>;

    PavlinLightDataUpdater(DeviceHub *hub, const LEDCustomTheme &theme, QObject *parent = nullptr);

    // The theme in field order, every colour byte as stored, then isDone.
    static QByteArray encodeTheme(const LEDCustomTheme &theme);

    const QByteArray themeData;

    // Writes the whole theme to `keyboard`; false (nothing sent) without a
    // keyboard or while a write runs. An empty theme cannot happen (10
    // bytes at least).
    bool writeNextChunk(const KeyboardTarget &keyboard, Completion completion);

private:
    PavlinKeyboardChannel m_channel;
};

