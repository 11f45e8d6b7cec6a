#pragma once

#include "device/ByteReader.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <array>

class ByteWriter;

// Controller macro records: one slot's directory of recorded macros
// (RecordMacroFunRecord, 216 bytes), its entries (RecordMacroContent, 52
// bytes) and the steps stored on the controller (RecordContent, 10 bytes).
// Little-endian on the wire. Each record's JSON form is an object keyed by
// its field names; it decodes only when every key is present and every
// array has its count.

// One macro step.
struct RecordContent {
    static constexpr qsizetype size = 10;

    quint16 msTimes = 0; // step time in milliseconds
    quint16 keys = 0;    // button word
    quint16 triggerValue = 0;
    quint16 leftJoy = 0;
    quint16 rightJoy = 0;

    QByteArray toBytes() const;
    void write(ByteWriter &w) const;
    static RecordContent read(ByteReader &r);
    // Reads the first 10 bytes (further bytes are ignored); fewer give an
    // error and the log line "Insufficient bytes to create RecordContent".
    static Decoded<RecordContent> fromBytes(QByteArrayView bytes);
    // The steps in a macro's step bytes, 10 bytes each; a short last piece
    // is logged and dropped, the whole steps before it are kept.
    static QList<RecordContent> records(QByteArrayView bytes);

    QJsonObject toJson() const;
    static Decoded<RecordContent> fromJson(const QJsonObject &object, const QString &path = {});

    friend bool operator==(const RecordContent &, const RecordContent &) = default;
};

// One directory entry: a recorded macro's name, platform, steps and binding.
struct RecordMacroContent {
    static constexpr qsizetype size = 52;
    static constexpr qsizetype nameSize = 32;

    // UTF-16 big-endian, zero-filled on the wire; cut to 32 bytes (16
    // characters) when longer.
    QByteArray name = QByteArray(nameSize, '\0');
    quint8 gamepadMode = 0;
    quint8 specialFlag = 0;
    quint16 maxSteps = 0; // number of steps
    quint16 offset = 0;   // first step in the controller's step store
    quint8 placehold1 = 0;
    quint8 placehold2 = 0;
    quint32 keyMap = 0; // buttons bound to the macro (KeyMap bits)
    quint32 cyclesNum = 0;
    quint32 intervalMs = 0;

    // The name as text (up to the first 00 00 pair).
    QString nameText() const;
    // Stores `text` as the 32-byte name field (cut after the 16th character).
    void setNameText(const QString &text);

    QByteArray toBytes() const;
    void write(ByteWriter &w) const;
    static RecordMacroContent read(ByteReader &r);
    static Decoded<RecordMacroContent> fromBytes(QByteArrayView bytes);

    QJsonObject toJson() const;
    static Decoded<RecordMacroContent> fromJson(const QJsonObject &object, const QString &path = {});

    friend bool operator==(const RecordMacroContent &, const RecordMacroContent &) = default;
};

// One slot's recorded-macro directory.
struct RecordMacroFunRecord {
    static constexpr qsizetype size = 216;
    static constexpr int entryCount = 4;

    quint32 flag = 0; // 0x20200911 when configured
    quint8 totalCnt = 0;
    quint8 placehold1 = 0;
    quint8 placehold2 = 0;
    quint8 placehold3 = 0;
    std::array<RecordMacroContent, entryCount> record{};

    // Tag, zero counts and four empty entries.
    static RecordMacroFunRecord defaultRecord();

    QByteArray toBytes() const;
    void write(ByteWriter &w) const;
    static RecordMacroFunRecord read(ByteReader &r);
    static Decoded<RecordMacroFunRecord> fromBytes(QByteArrayView bytes);

    QJsonObject toJson() const;
    static Decoded<RecordMacroFunRecord> fromJson(const QJsonObject &object, const QString &path = {});

    friend bool operator==(const RecordMacroFunRecord &, const RecordMacroFunRecord &) = default;
};

// The tag that marks a configured slot or sub-record.
inline constexpr quint32 recordTag = 0x20200911;
