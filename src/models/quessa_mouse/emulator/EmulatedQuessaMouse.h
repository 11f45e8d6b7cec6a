#pragma once

#include "emulator/EmulatedDevice.h"

#include <QHash>
#include <QMap>
#include <QSet>

// The QuessaMouse as its feature reports show it: feature report 0 carries
// each 64-byte command (report id first) and the answer is read back as
// feature report 0. Settings per profile, button mappings, macro names by
// ID, version and battery; notifications are sent as input reports
// 81 00 04 kind .... The mode switch (00/00 B0) restarts it into its
// bootloader (another product id, re-enumerated); the bootloader's leave
// command (B0/04) restarts it back. The bootloader keeps a flash of
// `flashSize` bytes from `flashBase`: erase, program onto erased bytes
// only, read back with the n + address prefix (or without).
//
// Strict: an unknown command is answered "unsupported" (A3); a declared
// length or payload that is not the command's, a profile past the last,
// an address outside the flash, a program packet over 32 bytes or onto
// bytes not erased are answered "failure" (A2); a report that is not 65
// bytes with report id 0 gets no answer. A refused command changes
// nothing. Faults: busy answers, a status for a chosen command, silence,
// stale, foreign or short answers (the base's faults with feature
// traffic), removal, a program packet acknowledged but not written, an
// answer cut short for a chosen command.
class EmulatedQuessaMouse : public EmulatedDevice
{
    Q_OBJECT
public:
    static constexpr quint16 appProductId = 0x2076;
    static constexpr quint16 bootProductId = 0x2087;
    static constexpr quint32 flashBase = 0x02027000;
    static constexpr int reenumerateMs = 500;

    struct Profile {
        QString name;
        quint16 sleep = 300;
        quint16 debounce = 8;
        quint8 scrollSpeed = 1;
        quint8 scrollDirection = 1;
        quint8 leftRight = 0;
        quint8 polling = 0x02;
        quint8 lod = 1;
        quint8 angleSnap = 0;
        quint8 motionSync = 0;
        quint8 ripple = 0;
        quint8 hpMode = 0;
        quint8 xyFlag = 0;
        QByteArray dpiTable = defaultDpiTable(); // 24 bytes
        quint8 activeStage = 1;                  // 1-6
        QByteArray colors = QByteArray(18, char(0x20));
    };
    static QByteArray defaultDpiTable();

    explicit EmulatedQuessaMouse(bool inBootloader = false, int flashSize = 256 * 1024, QObject *parent = nullptr);

    bool inBootloader() const { return m_boot; }
    QList<Profile> profiles;
    quint8 activeProfile = 0;
    quint8 lowBattery = 20;
    bool chargingIndicator = true;
    quint8 batteryPercent = 85;
    bool charging = false;
    QByteArray version = QByteArray::fromHex("010203040506");
    // (profile << 8 | button) -> function id, then parameters.
    QMap<quint16, QByteArray> mappings;
    QMap<quint16, QString> macroNames;
    // Macros by ID (1-64): the created length, filled by writes; every byte
    // is written once. Reads past the written data show `macroFiller`.
    struct StoredMacro {
        QByteArray data;
        QByteArray written; // 1 where written
    };
    QMap<quint16, StoredMacro> macros;
    char macroFiller = '\0';
    int macroCapacity = 8192;
    int refuseDeletes = 0; // macro deletes refused (A2) before one is taken
    // A macro as if written whole (for tests).
    void putMacro(quint16 id, const QByteArray &events);
    // The launcher's mouse: M1 "Copy & paste" (Ctrl+C, Ctrl+V) bound to
    // the forward button, run once twice; M2 "Burst fire" (three clicks);
    // M3 empty.
    void putSampleMacros();
    int macroFreeBytes() const;

    // Behaviour.
    bool supportsXYFlag = true;
    bool echoDpiTable = false;      // the table write's answer carries the table
    bool ignoreDpiWrites = false;   // acknowledged, not kept (a read-back differs)
    bool verifyWithPrefix = true;   // read-back answers carry n + address
    int busyReads = 0;              // answers read as busy (A0) before the real one
    QSet<quint16> failCommands;     // (type << 8 | id) answered A2, nothing changed
    // (type << 8 | id) -> for each of the next such commands in turn:
    // answered A2 (nothing changed) or handled.
    QHash<quint16, QList<bool>> refusals;
    QHash<quint16, int> shortAnswers; // (type << 8 | id) -> payload bytes kept, length byte to match
    int dropProgramWrites = 0;      // program packets acknowledged but not written
    // Answers that also name the echo of a 1-2 byte mapping read.
    int mappingEchoes = 0;

    QByteArray flash() const { return m_flash; }
    void setFlash(const QByteArray &flash) { m_flash = flash; }
    int flashChanges() const { return m_flashChanges; }
    int enterCount() const { return m_enters; }
    // The commands seen (type << 8 | id), in order.
    QList<quint16> commands() const { return m_commands; }
    QList<QByteArray> packets() const { return m_packets; }

    // Sends an unsolicited report of `kind` with `values`.
    void notify(quint8 kind, const QByteArray &values);
    // Restarts into the other mode (re-enumerates).
    void restartInto(bool bootloader);
    // The serial number the application reports from its next arrival on
    // (the bootloader reports none).
    void setSerialNumber(const QString &serial);

protected:
    // A device of the family with its own identities (application and
    // bootloader), the mouse's command set and bootloader.
    EmulatedQuessaMouse(const HidDeviceInfo &app, const HidDeviceInfo &boot, bool inBootloader, int flashSize,
                        QObject *parent);
    void handleSetFeature(const QByteArray &report) override;
    std::optional<QByteArray> handleGetFeature(quint8 reportId, int length) override;
    // A command's kind is (type << 8 | id), as commands() lists it; a
    // refused one is answered "failure" (A2) and changes nothing.
    std::optional<quint32> requestKind(const QByteArray &report) const override;
    bool refuseRequest(const QByteArray &report) override;
    // A command whose id has its top bit clear sets what it names (the id
    // with it set reads it).
    bool changesState(quint32 kind) const override;
    void answer(quint8 status, quint8 type, quint8 id, const QByteArray &payload, int prefixGap = 0);
    // The declared length is `length` and nothing follows it.
    static bool payloadFits(quint8 declared, const QByteArray &payload, int length);
    // The application's commands (after the report's checks).
    virtual void handleApp(quint8 group, quint8 declared, quint8 type, quint8 id, const QByteArray &payload);

private:
    // The macro commands (group 2, type 04).
    void handleMacro(quint8 declared, quint8 id, const QByteArray &payload);
    void handleBoot(quint8 declared, quint8 type, quint8 id, const QByteArray &payload);
    Profile *profileAt(quint8 p);

    HidDeviceInfo m_appInfo;
    HidDeviceInfo m_bootInfo;
    bool m_boot;
    QByteArray m_flash;
    int m_flashChanges = 0;
    int m_enters = 0;
    std::optional<QByteArray> m_answer;
    quint16 m_current = 0;
    QList<quint16> m_commands;
    QList<QByteArray> m_packets;
};
