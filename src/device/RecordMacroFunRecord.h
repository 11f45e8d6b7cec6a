#pragma once

#include "device/ByteReader.h"
#include "device/WireRecord.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <array>

// Controller macro records: one slot's directory of recorded macros
// (RecordMacroFunRecord, 216 bytes), its entries (RecordMacroContent, 52
// bytes) and the steps stored on the controller (RecordContent, 10 bytes).
// Declared by their field tables (device/WireRecord.h): little-endian on
// the wire; the JSON form is an object keyed by the field names that
// decodes only when every key is present and every array has its count.

// One macro step.
struct RecordContent {
    quint16 msTimes = 0; // step time in milliseconds
    quint16 keys = 0;    // button word
    quint16 triggerValue = 0;
    quint16 leftJoy = 0;
    quint16 rightJoy = 0;

    static constexpr auto fields = std::tuple{Wire::field("msTimes", &RecordContent::msTimes),
                                              Wire::field("keys", &RecordContent::keys).at(2),
                                              Wire::field("triggerValue", &RecordContent::triggerValue).at(4),
                                              Wire::field("leftJoy", &RecordContent::leftJoy).at(6),
                                              Wire::field("rightJoy", &RecordContent::rightJoy).at(8)};
    static constexpr qsizetype size = 10;
    static_assert(Wire::checkLayout(fields, size));

    TALLOWIN_WIRE_RECORD(RecordContent)
    TALLOWIN_WIRE_JSON(RecordContent)
    // Reads the first 10 bytes (further bytes are ignored); fewer give an
    // error and the log line "Insufficient bytes to create RecordContent".
    static Decoded<RecordContent> fromBytes(QByteArrayView bytes);
    // The steps in a macro's step bytes, 10 bytes each; a short last piece
    // is logged and dropped, the whole steps before it are kept.
    static QList<RecordContent> records(QByteArrayView bytes);
};

// One directory entry: a recorded macro's name, platform, steps and binding.
struct RecordMacroContent {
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

    static constexpr auto fields = std::tuple{Wire::bytes("name", &RecordMacroContent::name, nameSize),
                                              Wire::field("gamepadMode", &RecordMacroContent::gamepadMode).at(32),
                                              Wire::field("specialFlag", &RecordMacroContent::specialFlag).at(33),
                                              Wire::field("maxSteps", &RecordMacroContent::maxSteps).at(34),
                                              Wire::field("offset", &RecordMacroContent::offset).at(36),
                                              Wire::field("placehold1", &RecordMacroContent::placehold1).at(38),
                                              Wire::field("placehold2", &RecordMacroContent::placehold2).at(39),
                                              Wire::field("keyMap", &RecordMacroContent::keyMap).at(40),
                                              Wire::field("cyclesNum", &RecordMacroContent::cyclesNum).at(44),
                                              Wire::field("intervalMs", &RecordMacroContent::intervalMs).at(48)};
    static constexpr qsizetype size = 52;
    static_assert(Wire::checkLayout(fields, size));

    // The name as text (up to the first 00 00 pair).
    QString nameText() const;
    // Stores `text` as the 32-byte name field (cut after the 16th character).
    void setNameText(const QString &text);

    TALLOWIN_WIRE_RECORD(RecordMacroContent)
    TALLOWIN_WIRE_DECODE(RecordMacroContent)
    TALLOWIN_WIRE_JSON(RecordMacroContent)
};

// One slot's recorded-macro directory.
struct RecordMacroFunRecord {
    static constexpr int entryCount = 4;

    quint32 flag = 0; // 0x20200911 when configured
    quint8 totalCnt = 0;
    quint8 placehold1 = 0;
    quint8 placehold2 = 0;
    quint8 placehold3 = 0;
    std::array<RecordMacroContent, entryCount> record{};

    static constexpr auto fields = std::tuple{Wire::field("flag", &RecordMacroFunRecord::flag),
                                              Wire::field("totalCnt", &RecordMacroFunRecord::totalCnt).at(4),
                                              Wire::field("placehold1", &RecordMacroFunRecord::placehold1),
                                              Wire::field("placehold2", &RecordMacroFunRecord::placehold2),
                                              Wire::field("placehold3", &RecordMacroFunRecord::placehold3),
                                              Wire::field("record", &RecordMacroFunRecord::record).at(8)};
    static constexpr qsizetype size = 216;
    static_assert(Wire::checkLayout(fields, size));

    // Tag, zero counts and four empty entries.
    static RecordMacroFunRecord defaultRecord();

    TALLOWIN_WIRE_RECORD(RecordMacroFunRecord)
    TALLOWIN_WIRE_DECODE(RecordMacroFunRecord)
    TALLOWIN_WIRE_JSON(RecordMacroFunRecord)
};

// The tag that marks a configured slot or sub-record.
inline constexpr quint32 recordTag = 0x20200911;
