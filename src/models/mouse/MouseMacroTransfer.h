#pragma once

// Mouse macros on the wire: the macro command (01 06 0F, access 0x01 read,
// 0x04 write; sub-command 0x01 header, 0x04 name chunk, 0x02 key units,
// 0x03 end), the writer that sends whole macros 5 ms a packet, and the
// reader that fetches one macro by its index (the button's position 0-6).

#include "models/mouse/MouseManager.h"

#include "device/ChunkedTransfer.h"
#include "device/ConfigTransferLink.h"
#include "macro/MacroDataModel.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <expected>
#include <functional>
#include <optional>

struct MacroHeader {
    quint8 maxUnits = 0;
    quint8 index = 0;
    quint16 repeatCount = 0;
    quint32 handle = 0; // index + 1; its low 24 bits travel
    quint16 period = 0;
    bool operator==(const MacroHeader &) const = default;
};

// A macro as read from the mouse.
struct MacroData {
    MacroHeader header;
    QString name;
    QList<MacroKeyUnit> units;
};

namespace MacroConfigurationManager {

constexpr int maxIndex = 6;
constexpr int maxUnits = 255;
constexpr int packetGapMs = 5;

// Units a packet carries (and a read asks for): 10 on USB, 2 otherwise.
int unitsPerPacket(bool usb);
// The mouse keeps a macro's header as its read answers it: the repeat
// count low byte first, the period (the gap) high byte first. It is
// written in that layout, so both read back as they were written.
QByteArray headerPacket(const MacroHeader &header);
QList<QByteArray> namePackets(const QString &name, quint8 index);
QList<QByteArray> unitPackets(const QList<MacroKeyUnit> &units, bool usb);
// A unit's 5 bytes: the kind and the press in byte 0, the value in bytes 1
// and 2, the time low byte first in bytes 3 and 4. A consumer key's 16-bit
// value goes high byte first, both ways; any other kind's value is byte 1
// alone (byte 2 written 0, ignored when read).
QByteArray encodeUnit(const MacroKeyUnit &unit);
// A unit from its 5 bytes.
MacroKeyUnit decodeUnit(QByteArrayView bytes);
quint16 unitChecksum(const QList<MacroKeyUnit> &units);
QByteArray endPacket(const QList<MacroKeyUnit> &units);
// Decimal (sign allowed for 0), else "0x", "0b", "0o" numbers; 0 otherwise.
quint16 parseUInt16(const QString &text);
// Every packet of one macro, in order; refused (an error text) for more
// than 255 units or an index outside 0-6.
std::expected<QList<QByteArray>, QString> macroPackets(const MacroDataModel &macro, int index, bool usb);
// Read units back into editor steps: key step, delay step, ...; a trailing
// delay is removed. A keyboard unit becomes its key; every other unit (a
// consumer key, a kind the editor has no key for, a keyboard value no key
// has) is kept as read, with its kind and value and a label, so that the
// macro goes back to the mouse unchanged: never as another key.
QList<PavlinMacroKeyModel> keyUnits(const QList<MacroKeyUnit> &units);
// The label of a unit that is not a keyboard key: a consumer key's name
// (a string-table key) where known, else its value in hexadecimal.
QString otherUnitLabel(KeyAttributeType kind, quint16 value);

// Error texts (string-table keys).
inline QString tooManyUnitsText() { return QStringLiteral("宏步骤过多"); }
inline QString badIndexText() { return QStringLiteral("宏序号超出范围"); }

} // namespace MacroConfigurationManager

// Writes macros into the connected mouse. Each macro is one paced run on
// the mouse's request queue: its packets go out 5 ms apart and nothing
// else goes to the mouse until 5 ms after its last one, so neither another
// macro nor a read interleaves with it. Each write ends once in its
// completion: after its last packet was written, or with an error when it
// was refused before sending or the mouse was gone when a packet was due
// (the rest of that macro is then not sent). No answer is awaited.
//
// A user's macro write belongs to the mouse, not to the page that asked
// for it: `of(manager)` is the manager's own writer (its child), and
// writeHeld() runs a macro's writes and their read-backs to their end
// whatever happens to that page meanwhile.
class MouseMacroWriter : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(const std::expected<void, QString> &)>;
    // (every button holds the macro, the first failure).
    using Held = std::function<void(bool held, const QString &why)>;

    static MouseMacroWriter &shared();
    // `manager`'s writer, made on first use as its child.
    static MouseMacroWriter &of(MouseManager *manager);
    explicit MouseMacroWriter(MouseManager *manager, QObject *parent = nullptr);

    // What a button ran before a write: the macro read from it, or else its
    // function.
    struct Before {
        std::optional<MacroDataModel> macro;
        quint32 function = 0;
    };

    void writeMacro(const MacroDataModel &macro, int index, Done done = {});
    // Writes `macro` for each of `positions`, the first at once and each
    // next one `gapMs` after the one before was asked for; each write is
    // then read back (the button's macro name and length), as the packets
    // take no answer. A button that does not hold the macro then (a write
    // refused part way leaves a macro without its name or steps) gets back
    // what `before` says it ran, read back in turn; with `allOrNothing`,
    // so does every other of `positions`, so that the buttons never end
    // split between the old and the new. `ended` runs once, when all that
    // has ended: whether every button holds the macro, and the first
    // failure (the page then reads the mouse again, as a button `before`
    // does not name, or one that did not take its old state back, holds
    // something else). Nothing runs once the writer has gone with its
    // manager (the program's end).
    void writeHeld(const MacroDataModel &macro, const QList<int> &positions, int gapMs, Held ended,
                   const QMap<int, Before> &before = {}, bool allOrNothing = false);
    bool isBusy() const { return m_writing > 0; }

    // A write whose read-back does not show the macro.
    static QString notHeldText() { return QStringLiteral("宏写入失败"); }

signals:
    void writeEnded(int index, bool ok);

private:
    void writeOneHeld(const MacroDataModel &macro, int position, Held ended);
    // Gives the button at `position` what it ran before; `done(true)` once
    // the mouse shows it does.
    void putBack(int position, const Before &before, std::function<void(bool)> done);

    QPointer<MouseManager> m_manager;
    int m_writing = 0;
};

// The link the chunked transfer reads a macro's name and units through:
// each piece is one mouse request; its answer must name the piece asked
// for (the name chunk's marker, the units' start) and carry its bytes.
class MouseMacroLink : public ConfigTransferLink
{
    Q_OBJECT
public:
    explicit MouseMacroLink(MouseManager *manager, QObject *parent = nullptr);
    bool send(Request kind, const QByteArray &packet) override;
    void release() override;

    static QString badNameText() { return QStringLiteral("无效的名称数据"); }
    static QString badUnitsText() { return QStringLiteral("无效的数据包"); }

private:
    QPointer<MouseManager> m_manager;
    quint64 m_generation = 0;
};

// Reads one macro from the mouse: its header, then its name (three chunks)
// and its units on the chunked transfer. Each read ends once: with the
// macro, or with an error (domain "MacroRead", code -1): a short or
// missing answer, an answer announcing no units while more are due or
// units past 255, no mouse, or a later read that replaced it.
class MouseMacroReadManager : public QObject
{
    Q_OBJECT
public:
    struct Error {
        QString domain = QStringLiteral("MacroRead");
        int code = -1;
        QString description;
    };
    using Result = std::expected<MacroData, Error>;
    using Done = std::function<void(const Result &)>;

    static MouseMacroReadManager &shared();
    explicit MouseMacroReadManager(MouseManager *manager, QObject *parent = nullptr);

    void readMacro(quint8 index, Done done);
    // Its header and name only (no units: the header gives their count),
    // to see which macro a button holds.
    void readMacroHead(quint8 index, Done done);
    bool isReading() const { return bool(m_done); }

    static QString badHeaderText() { return QStringLiteral("无效的头部数据"); }
    static QString replacedText() { return QStringLiteral("宏读取已被新的读取取代"); }

    // The header of a header answer (at least 14 bytes).
    static MacroHeader decodeHeader(const QByteArray &payload);

private:
    void readName();
    void start(quint8 index, Done done, bool headOnly);
    void readUnits();
    void fail(const QString &reason);
    void finish();

    QPointer<MouseManager> m_manager;
    MouseMacroLink m_link;
    ChunkedTransfer m_transfer;
    quint64 m_generation = 0;
    MacroData m_data;
    Done m_done;
    bool m_headOnly = false;
};
