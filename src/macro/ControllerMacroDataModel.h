#pragma once

#include "device/RecordMacroFunRecord.h"
#include "macro/MacroDataModel.h"

#include <QJsonObject>
#include <QList>

// One controller macro: the controller's own directory entry (its name is
// the 32 name bytes of `model`) and its 10-byte steps.
struct ControllerMacroDataModel
{
    RecordMacroContent model = emptyHeader();
    bool isActive = false;
    QList<RecordContent> lundenDatas;

    // Name of 32 zero bytes, every number 0.
    static RecordMacroContent emptyHeader();

    QJsonObject toJson() const;
    static MacroDecoded<ControllerMacroDataModel> fromJson(const QJsonValue &value);
    friend bool operator==(const ControllerMacroDataModel &, const ControllerMacroDataModel &) = default;
};
