#pragma once

#include "device/RecordMacroFunRecord.h"
#include "macro/ControllerMacroDataModel.h"

#include <QList>
#include <QStringList>

// Controller macros for the macro tab tests: `n` steps of 20 ms and up
// with distinct keys from `seed`, sticks centred; their wire bytes; a macro
// with its bind record (active when it has keys); the names of a list.
namespace ControllerMacroTestData {

inline QList<RecordContent> steps(int n, quint16 seed)
{
    QList<RecordContent> s;
    for (int i = 0; i < n; ++i)
        s.append(RecordContent{quint16(20 + i), quint16(seed + i), 0, 0x7F7F, 0x7F7F});
    return s;
}

inline QByteArray stepBytes(const QList<RecordContent> &s)
{
    QByteArray b;
    for (const RecordContent &r : s)
        b.append(r.toBytes());
    return b;
}

inline ControllerMacroDataModel macro(const QString &name, const QList<RecordContent> &s, quint32 keyMap = 0,
                                  quint16 region = 0)
{
    ControllerMacroDataModel m;
    m.model.setNameText(name);
    m.model.maxSteps = quint16(s.size());
    m.model.offset = region;
    m.model.keyMap = keyMap;
    m.model.cyclesNum = 1;
    m.isActive = keyMap != 0;
    m.lundenDatas = s;
    return m;
}

// A slot's bind table as a controller keeps it: `records`, then empty
// records up to four (216 bytes), the count naming only `records`.
inline QByteArray fullTable(const QList<RecordMacroContent> &records)
{
    RecordMacroFunRecord t = RecordMacroFunRecord::defaultRecord();
    t.flag = recordTag;
    t.totalCnt = quint8(records.size());
    for (int i = 0; i < RecordMacroFunRecord::entryCount; ++i)
        t.record[i] = i < records.size() ? records.at(i) : ControllerMacroDataModel::emptyHeader();
    return t.toBytes();
}

// The records of a bind table, all four read: the counted ones, then any
// record past the count that is not empty (a stale macro the controller
// could still play shows up as an extra record).
inline QList<RecordMacroContent> tableRecords(const RecordMacroFunRecord &t)
{
    QList<RecordMacroContent> out;
    if (t.flag != recordTag)
        return out;
    for (int i = 0; i < RecordMacroFunRecord::entryCount; ++i)
        if (i < t.totalCnt || t.record[i].toBytes() != QByteArray(RecordMacroContent::size, '\0'))
            out.append(t.record[i]);
    return out;
}

inline QList<RecordMacroContent> tableRecords(const QByteArray &bytes)
{
    const auto t = RecordMacroFunRecord::fromBytes(bytes.left(RecordMacroFunRecord::size));
    return t ? tableRecords(*t) : QList<RecordMacroContent>{};
}

inline QStringList names(const QList<ControllerMacroDataModel> &rows)
{
    QStringList n;
    for (const auto &r : rows)
        n << r.model.nameText();
    return n;
}

} // namespace ControllerMacroTestData
