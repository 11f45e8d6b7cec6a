#pragma once

#include "emulator/EmulatedKeyboard.h"
#include "models/snorrow/emulator/EmulatedSNorrowBootloader.h"

#include <optional>

// The SNorrow keyboard as it answers on USB: the keyboard packet convention
// of every Kestrune keyboard (configuration block, colour block, key-report
// switch, key reports) plus what only the SNorrow keeps. A configuration
// chunk whose sum is not the chunk's is refused; the sum 0 stands for no
// sum (the left panel's key entries and the blank profile are written
// so). A command it does not know is refused with the error answer. Each topic adds
// its commands in its own file and one call line in handleOutputReport.
class EmulatedSNorrowKeyboard : public EmulatedKeyboard
{
    Q_OBJECT
public:
    explicit EmulatedSNorrowKeyboard(const HidDeviceInfo &info, QObject *parent = nullptr);

    // One packet the program wrote: the header fields, the `len` bytes
    // after the header (fewer when the report ends first) and every byte
    // after the header.
    struct Packet {
        quint8 cmd = 0;
        quint8 params = 0;
        quint8 len = 0;
        quint8 sum = 0;
        quint32 offset = 0;
        QByteArray data;
        QByteArray rest;
    };
    std::optional<Packet> packetOf(const QByteArray &report) const;

    // Answers the packets of `cmd` whose parameter byte is `params` with an
    // error, or not at all when `silent`; the command's other packets are
    // answered as usual (e.g. 08 01 refused while 08 00 is taken). `set`
    // false clears the fault.
    void faultCommandWith(quint8 cmd, quint8 params, bool silent, bool set = true);

    // A packet's kind for the request faults: its command byte. A refused
    // packet gets the error answer and changes nothing. (Public: an adapter
    // asks them of the device it passes packets to.)
    std::optional<quint32> requestKind(const QByteArray &report) const override;
    bool refuseRequest(const QByteArray &report) override;

    // --- Blocks, settings, accessories, version (EmulatedSNorrowBlocks.cpp) ---
    // The Quorl key block: eight 64-byte accessory records (0x11 reads, 0x12
    // writes at the header's offset, 0x15 deletes records by identifier).
    static constexpr int quorlBlockSize = 512;
    QByteArray quorlBlock() const { return m_quorl; }
    void setQuorlBlock(const QByteArray &block) { m_quorl = block.leftJustified(quorlBlockSize, '\0', true); }
    // The identifiers of the last 0x19 query; its answer is the payload set
    // with setPayload(0x19, ...), or, with answersIndexGroups and no payload
    // set, three bytes
    // per identifier: the accessory's record index in the Quorl block, its
    // device index (byte 15 of the record) and its battery level (100
    // unless set); an identifier no record holds answers FF FF 00.
    QList<quint32> lastIndexQuery() const { return m_indexQuery; }
    void setAnswersIndexGroups(bool on) { m_indexGroups = on; }
    void setAccessoryBattery(quint32 uuid, quint8 level) { m_accessoryBattery.insert(uuid, level); }
    // The one-byte settings: sleep time (0x20), lamp sleep time (0x21),
    // volume step (0x22).
    quint8 sleepTime() const { return m_sleepTime; }
    quint8 ledSleepTime() const { return m_ledSleepTime; }
    quint8 volumeStep() const { return m_volumeStep; }
    // The settings also land in the configuration block (sleep time at 38,
    // lamp sleep time at 39, volume at 1481), as the Tamsk keyboard keeps them.
    void setSettingsInBlock(bool on) { m_settingsInBlock = on; }
    // The user presses the keyboard's configuration key: its custom
    // configuration is switched on (the profile's enable byte, 36, is 1).
    void pressConfigurationKey()
    {
        QByteArray block = configBlock();
        if (block.size() > 36) {
            block[36] = 1;
            setConfigBlock(block);
        }
    }
    // An accessory notice the keyboard sends on its own (0x13).
    void sendQuorlNotice(const QByteArray &payload);
    // The version reply to 81 05 21 (or 05 21): version and beta number
    // (u16 LE each) from byte 18; the battery reply to 81 05 C0: the two
    // values at bytes 21 and 50. A version reply cut to `size` bytes when
    // set (0: 64 bytes).
    void setVersion(quint16 version, quint16 beta) { m_version = version; m_beta = beta; }
    void setBattery(quint8 first, quint8 second) { m_battery = {first, second}; }
    // Leaves 81 05 C0 unanswered while set.
    void ignoreBatteryRequests(bool ignore) { m_ignoreBattery = ignore; }
    void setVersionReplySize(int size) { m_versionReplySize = size; }
    bool handleBlockCommand(const QByteArray &report);

    // --- Macro flash (EmulatedSNorrowMacros.cpp) -----------------------------
    // The macro area: 1024-byte slots, erased (0xFF) at the start. 0x05
    // erases the slot at the payload's address, 0x06 writes, 0x07 reads;
    // 0xA3 writes a key binding into the configuration block at the address
    // its payload starts with (or, on a keyboard that takes the address in
    // the header, at the header's offset: its `len` 12 bytes are the
    // binding).
    static constexpr int macroAreaSize = 32 * 1024;
    static constexpr int macroSlotSize = 1024;
    // A keyboard with fewer slots (the Tamsk keeps eight) refuses every
    // erase, write and read past its last slot.
    void setMacroSlotCount(int count) { m_flash = QByteArray(count * macroSlotSize, '\xFF'); }
    QByteArray macroArea() const { return m_flash; }
    void setMacroSlot(quint32 offset, const QByteArray &record);
    int macroErases() const { return m_macroErases; }
    void setBindingAddressInHeader(bool on) { m_bindingAddressInHeader = on; }
    bool handleMacroCommand(const QByteArray &report);

    // --- Light settings (EmulatedSNorrowLight.cpp) ---------------------------
    // 0xA6 (light record) and 0xA8 (the per-key lighting switch) write their
    // `len` bytes into the configuration block at the header's offset; a
    // write past the block's end or without its bytes is refused and
    // leaves the block unchanged. The writes in arrival order.
    QList<Packet> lightWrites() const { return m_lightWrites; }
    bool handleLightCommand(const QByteArray &report);

    // --- Profile name and accessory identify (EmulatedSNorrowAccessories.cpp) ---
    // 0xA4 writes its 32 name bytes into the configuration block at the
    // header's offset (refused past the 32-byte name field); 0x17 makes the
    // accessory with the identifier after the header blink, unanswered.
    QList<quint32> identified() const { return m_identified; }
    bool handleAccessoryCommand(const QByteArray &report);

    // --- Firmware update (EmulatedSNorrowFirmware.cpp) ------------------
    // The running keyboard takes update packets behind 81 05 as its
    // bootloader does.
    EmulatedSNorrowFlash &firmware() { return m_firmware; }
    // The prefixes its update packets come behind (81 05 unless set).
    void setFirmwarePrefixes(const QList<QByteArray> &prefixes) { m_firmwarePrefixes = prefixes; }

protected:
    void handleOutputReport(const QByteArray &report) override;

private:
    // Answers a packet with an error or not at all when a fault is set for
    // its command; true when it did.
    bool faulted(const Packet &p);
    void acknowledge(const Packet &p, const QByteArray &payload = {});
    // The error answer to a packet the keyboard refuses (past its block, an
    // unaligned erase, a binding outside the block); nothing changes. True.
    bool refusePacket(const Packet &p);

    // (cmd << 8 | params) -> silent
    QHash<quint16, bool> m_paramFaults;

    // Blocks
    QByteArray m_quorl = QByteArray(quorlBlockSize, '\0');
    QList<quint32> m_indexQuery;
    bool m_indexGroups = false;
    QHash<quint32, quint8> m_accessoryBattery;
    quint8 m_sleepTime = 0;
    quint8 m_ledSleepTime = 0;
    quint8 m_volumeStep = 0;
    bool m_settingsInBlock = false;
    quint16 m_version = 100;
    quint16 m_beta = 0;
    std::pair<quint8, quint8> m_battery{100, 0};
    bool m_ignoreBattery = false;
    int m_versionReplySize = 0;

    // Light settings
    QList<Packet> m_lightWrites;

    QList<quint32> m_identified;

    // Macros
    QByteArray m_flash = QByteArray(macroAreaSize, '\xFF');
    int m_macroErases = 0;
    bool m_bindingAddressInHeader = false;

    // --- Firmware update (EmulatedSNorrowFirmware.cpp) ------------------
    bool handleFirmwarePacket(const QByteArray &report);
    EmulatedSNorrowFlash m_firmware;
    QList<QByteArray> m_firmwarePrefixes{QByteArray::fromHex("8105")};
};
