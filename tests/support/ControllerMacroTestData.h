#pragma once

#include "device/RecordMacroFunRecord.h"
#include "macro/LundenMacroDataModel.h"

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

inline LundenMacroDataModel macro(const QString &name, const QList<RecordContent> &s, quint32 keyMap = 0,
                                  quint16 region = 0)
{
    LundenMacroDataModel m;
    m.model.setNameText(name);
    m.model.maxSteps = quint16(s.size());
    m.model.offset = region;
    m.model.keyMap = keyMap;
    m.model.cyclesNum = 1;
    m.isActive = keyMap != 0;
    m.lundenDatas = s;
    return m;
}

inline QStringList names(const QList<LundenMacroDataModel> &rows)
{
    QStringList n;
    for (const auto &r : rows)
        n << r.model.nameText();
    return n;
}

} // namespace ControllerMacroTestData
