#pragma once

#include "emulator/EmulatedDevice.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <optional>

// A controller (or receiver) as the home page and the shell's pages see it:
// it answers the controller protocol's header requests (81 04 / 81 05 /
// 81 06 / 05
// followed by a 16-byte header) the way the hub recognises and queries the
// device:
//   - product id (8): 00 05 <cmd 0, params 8> and the product id; the
//     vibration test on the same command (params 1000, totalLen 6) is
//     acknowledged as a controller command;
//   - work mode (0x105): 02 00 <cmd 4, params 0x105>, the mode at byte 14
//     (silent when no mode is set);
//   - version (0x100): the version record (version x 100, beta, product id);
//   - version query (0xC1) and controller information (0xC0): the boot
//     answers 00 05 <cmd 0, params C1 / C0>, the edition at byte 50;
//   - flash read (0x0B): the edition at byte 22; wireless version (0x121):
//     battery, version, edition;
//   - link query (0x120): whether a controller is linked (receivers);
//   - key reporting (7): on while the parameter is not 0; key poll (3): the
//     key report, while reporting is on;
//   - every other command is acknowledged 02 00 <cmd 4, params = command>;
//     a strict controller (refusesUnknownCommands) acknowledges only the
//     controller protocol's commands and its knownCommands and answers any
//     other with the error status 02 00 <cmd 5, params = command>.
// Raw requests: 81 05 00 21 01 (edition) and 81 05 21 (version) are
// answered 02 22 ..., the console-style identity query 01 66 AA ... with
// 81 66 and the product id, version and beta.
class EmulatedHomeController : public EmulatedDevice
{
    Q_OBJECT
public:
    explicit EmulatedHomeController(const HidDeviceInfo &info, QObject *parent = nullptr);

    // Whether a header command is one this device answers for itself: the
    // controller protocol's commands, the version and information queries
    // (0xC1, 0xC0) and the version record (0x21).
    static bool answersCommand(quint16 cmd);

    quint16 answerPid = 0;        // product id answered to the product-id query
    std::optional<int> workMode;  // none: the work-mode request is not answered
    int version = 105;            // firmware version x 100
    int beta = 0;
    quint16 versionPid = 0;       // product id the version record names
    int edition = 1;
    int battery = 80;
    quint16 bootPid = 0;          // product id of the console-style identity answer (0: silent)
    // A receiver with its controller linked: the link query (0x120) answers
    // 1 and key reports carry 1 at payload byte 22 (9: none linked).
    bool controllerLinked = false;
    // Commands left unanswered (a controller that does not answer them).
    QSet<quint16> silentCommands;
    // A strict controller: header commands outside the controller protocol
    // and knownCommands are refused with the error status.
    bool refusesUnknownCommands = false;
    QSet<quint16> knownCommands;
    int refusedCommands() const { return m_refusedCommands; }

    // Live key reporting as the last switch set it.
    bool keyReporting() const { return m_keyReporting; }
    QList<quint16> keyReportingParams() const { return m_switchParams; }
    // Header commands seen, in order.
    QList<quint16> commands() const { return m_commands; }
    // Short (49-byte) reports seen.
    int shortReports() const { return m_shortReports; }

    // Presses or releases buttons (KeyMap bits): while key reporting is on
    // the controller reports the new key state at once, as a live key
    // report answer (02 00 <cmd 4, params 3>).
    void setButtons(quint32 bits);
    // Sends one key report now, whatever the reporting state.
    void sendKeyReport();

protected:
    void handleOutputReport(const QByteArray &report) override;
    // A request's kind is its header's command (81 04 / 81 05 / 81 06 / 05
    // requests); a refused one is answered 02 00 <cmd 5, params = command,
    // the request's offset>.
    std::optional<quint32> requestKind(const QByteArray &report) const override;
    bool refuseRequest(const QByteArray &report) override;
    // What changes what the controller holds. Controller commands (81 04,
    // 81 06): the configuration write and save, the macro write and erase,
    // the mode, platform-of-the-host, connection and light-theme settings,
    // power off, the bootloader entry and the factory reset. Not: the reads
    // and queries, the key-report switches (0x07, 0x50), the motor test
    // (0x08), the data-updated notice (0x13), the choice of the platform
    // whose configuration is read (0x14), the slot made the live one as its
    // page is opened (0x15), the advanced-configuration switch (0x16) and
    // the USB timer and identification notices. Update packets (81 05 and
    // 05): the writes, erases, restarts and the update's own steps, not the
    // queries (version, product id, CRC, boot information).
    bool requestChangesState(const QByteArray &report, quint32 kind) const override;

private:
    void answer(quint8 kind, quint16 cmd, quint16 params, const QByteArray &payload, quint32 offset = 0);
    QByteArray keyPayload() const;

    bool m_keyReporting = false;
    QList<quint16> m_switchParams;
    QList<quint16> m_commands;
    int m_shortReports = 0;
    int m_refusedCommands = 0;
    quint32 m_buttons = 0;
};
