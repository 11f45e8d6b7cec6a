#include "macro/ControllerMacroDataModel.h"

#include "macro/MacroJson.h"

RecordMacroContent ControllerMacroDataModel::emptyHeader()
{
    RecordMacroContent c;
    c.name = QByteArray(RecordMacroContent::nameSize, '\0');
    return c;
}

QJsonObject ControllerMacroDataModel::toJson() const
{
    QJsonArray steps;
    for (const RecordContent &s : lundenDatas)
        steps.append(s.toJson());
    return {{QStringLiteral("model"), model.toJson()},
            {QStringLiteral("isActive"), isActive},
            {QStringLiteral("lundenDatas"), steps}};
}

MacroDecoded<ControllerMacroDataModel> ControllerMacroDataModel::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::unexpected(QStringLiteral("controller macro is not an object"));
    MacroJson j(value.toObject());
    ControllerMacroDataModel m;
    const QJsonObject header = j.object(QStringLiteral("model"));
    m.isActive = j.boolean(QStringLiteral("isActive"));
    const QJsonArray steps = j.array(QStringLiteral("lundenDatas"));
    if (!j.ok())
        return std::unexpected(j.error());
    auto h = RecordMacroContent::fromJson(header, QStringLiteral("model"));
    if (!h)
        return std::unexpected(h.error());
    m.model = *h;
    QList<RecordContent> list;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        if (!steps.at(i).isObject())
            return std::unexpected(QStringLiteral("lundenDatas[%1]: step is not an object").arg(i));
        auto s = RecordContent::fromJson(steps.at(i).toObject());
        if (!s)
            return std::unexpected(QStringLiteral("lundenDatas[%1]: %2").arg(i).arg(s.error()));
        list.append(*s);
    }
    m.lundenDatas = list;
    return m;
}
