#pragma once

#include "emulator/EmulatedHomeController.h"

#include <QByteArray>
#include <QList>

// A controller that keeps a configuration block and answers the chunked
// configuration protocol: read requests (command 2, a bare 16-byte header
// whose CRC-16 covers the header; a read of totalLen 2 asks for the 2-byte
// current slot alone and is answered only at offset 18 with len 2), write
// packets (command 1, header and a piece whose CRC-16 covers the piece), the
// save command (6) and the key poll (3). Requests arrive as 64-byte output
// reports 81 04 <header> ...; answers go out as 64-byte input reports
// 02 00 <header> <payload> with the response command 4 (or the error
// response 5) and the answered command in the command-parameters field.
//
// Written pieces go to a staging copy; the save command makes it the block.
// The block never changes size: a write must lie inside it and name the
// block's length as its total (a model may accept other totals for some
// places), a read must lie inside it and carry its header CRC; anything
// refused gets the error response and changes nothing.
//
// It also keeps four macro regions of 0x1000 bytes per slot and answers the
// macro commands (the slot is the low byte of the command parameters; 0-2
// only): read 0x0102 (1-32 bytes inside one region, header CRC), erase
// 0x0104 (a whole region: len and totalLen 0x1000, offset a region start)
// and step write 0x0103 (len 32, 32-byte aligned, inside one region and
// below totalLen, only onto erased bytes). Anything else gets the error
// response, unless the controller also answers as the home page sees it
// (answersHomeQueries): then every other report (product id, version, work
// mode, key reporting, key poll, ...) is answered as EmulatedHomeController
// answers it, so one emulated controller serves the home card and the
// configuration pages.
class EmulatedConfigController : public EmulatedHomeController
{
    Q_OBJECT
public:
    explicit EmulatedConfigController(const HidDeviceInfo &info, QObject *parent = nullptr);

    // Whether reports outside the configuration and macro protocol are
    // answered as the home controller answers them (else: error response).
    bool answersHomeQueries = false;
    // Whether a write may name the length of the field or table it writes
    // as its total (any total up to the block's that holds the piece), as
    // the Corvat does; else only the block's length.
    bool acceptsFieldTotals = false;
    // Whether a read must name the block's length as its total (the
    // current-slot read its own 2), as the Lunden and SGassin do; else any
    // total.
    bool readsNameTheBlock = false;

    // The block the device holds (what reads return, what saves replace).
    QByteArray block() const { return m_block; }
    void setBlock(const QByteArray &block);
    // The staging copy written pieces land in before a save.
    QByteArray staged() const { return m_staged; }
    // The controller switched to slot `slot`: the current slot of the block
    // and of the staging copy (nothing else staged is touched).
    void setCurrentSlot(quint16 slot);

    // A macro region's bytes (slot 0-2, region 0-3; 0x1000 bytes, 0xFF
    // where erased).
    QByteArray macroRegion(int slot, int region) const { return m_macros[slot * 4 + region]; }
    void setMacroRegion(int slot, int region, const QByteArray &bytes);
    int eraseCount() const { return m_erases; }

    // The key report payload (at least 11 bytes) the key poll answers with.
    void setKeyReport(const QByteArray &payload) { m_keyReport = payload; }

    // One request as the device saw it.
    struct Request {
        quint16 cmd = 0;
        quint16 cmdParams = 0;
        quint16 len = 0;
        quint16 crc = 0;
        quint32 totalLen = 0;
        quint32 offset = 0;
        QByteArray payload; // the piece of a write packet
        bool crcOk = false;
    };
    QList<Request> requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }
    int saveCount() const { return m_saves; }

    // Fault injection, counted over answered requests (1 = the first).
    // Answers the first `n` requests, then stays silent.
    void setAnswerLimit(int n) { m_answerLimit = n; }
    // Counts answered requests from 0 again.
    void resetAnswerCount() { m_answered = 0; }
    // Answers request number `k` with the error response.
    void setErrorAnswer(int k) { m_errorAt = k; }
    // Answers request number `k` with only `bytes` payload bytes (and a
    // header length to match).
    void setShortAnswer(int k, int bytes) { m_shortAt = k; m_shortBytes = bytes; m_lengthen = false; }
    // Answers request number `k` with `bytes` payload bytes: cut short, or
    // lengthened with zeros (at most what one report carries).
    void setAnswerLength(int k, int bytes) { m_shortAt = k; m_shortBytes = bytes; m_lengthen = true; }

    // Where the current slot lies in the block, and its size.
    static constexpr quint32 curSlotOffset = 18;
    static constexpr quint16 curSlotLength = 2;

    // Builds an input report: 02 00, the header, the payload, zeros to 64.
    static QByteArray answerReport(quint16 cmd, quint16 cmdParams, quint32 totalLen, quint32 offset,
                                   const QByteArray &payload);

protected:
    void handleOutputReport(const QByteArray &report) override;
    // Pieces written but not saved are lost with the power.
    void poweredUp() override { m_staged = m_block; }
    // Whether a write packet's total length is one the device takes for the
    // place written (the block's length unless a model knows others).
    virtual bool writeTotalAccepted(const Request &req) const;

private:
    QByteArray m_block;
    QByteArray m_staged;
    QByteArray m_keyReport;
    QList<QByteArray> m_macros;
    int m_erases = 0;
    QList<Request> m_requests;
    int m_saves = 0;
    int m_answered = 0;
    int m_answerLimit = -1;
    int m_errorAt = -1;
    int m_shortAt = -1;
    int m_shortBytes = 0;
    bool m_lengthen = false;
};
