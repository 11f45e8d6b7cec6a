#include "device/RecordMacroFunRecord.h"

#include "device/GlobalTool.h"

#include "platform/Logging.h"

// ---- RecordContent ----

Decoded<RecordContent> RecordContent::fromBytes(QByteArrayView bytes)
{
    auto decoded = decodeRecord<RecordContent>(bytes);
    if (!decoded)
        debugLog() << "Insufficient bytes to create RecordContent";
    return decoded;
}

QList<RecordContent> RecordContent::records(QByteArrayView bytes)
{
    QList<RecordContent> steps;
    steps.reserve(bytes.size() / size);
    for (qsizetype at = 0; at < bytes.size(); at += size) {
        if (const auto step = fromBytes(bytes.sliced(at, qMin(size, bytes.size() - at))))
            steps.append(*step);
    }
    return steps;
}

// ---- RecordMacroContent ----

QString RecordMacroContent::nameText() const { return GlobalTool::stringFromUTF16BEBytes(name); }

void RecordMacroContent::setNameText(const QString &text)
{
    name = GlobalTool::utf16BigEndianField(text, nameSize);
}

// ---- RecordMacroFunRecord ----

RecordMacroFunRecord RecordMacroFunRecord::defaultRecord()
{
    RecordMacroFunRecord r;
    r.flag = recordTag;
    return r;
}
