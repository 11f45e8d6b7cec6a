#pragma once

#include "device/DeviceType.h"
#include "device/GamepadCustomCommand.h"
#include "device/KeyboardMapping.h"
#include "device/PavlinCmd.h"

#include "platform/Scheduler.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>
#include <tuple>
#include <utility>

// Repeat mode of a macro; its cases (single = 0, repeatNub, multi) are
// defined by the macro core. 0 is `single`.
enum class MacroExecuteEnum;
// Keyboard matrix positions, defined by the keyboard core; 116 is MAP_MAX.
enum class MapKeyboardType;

// The parameters of the command being prepared or sent, shared by the
// pages, the data managers and the device objects. One instance, created
// on first use, GUI thread only; fields are read and written directly.
class KData
{
public:
    static KData &shared();

    bool controlBright = false;
    // Set whenever the keyboard command builder enables key reporting.
    QDateTime controlKeyReportTime = QDateTime::currentDateTime();
    Cmd currentCmdType = Cmd::CMD_Input_ReportID;
    PavlinCmd currentPavlinCmdType = PavlinCmd::KEYBOARD_READ_DATA_CMD;
    GamepadCustomCommand currentGamepadCmdType = GamepadCustomCommand::customReadDataCmd;
    bool getKeyStatus = false;
    QString configName; // profile name to be written
    QString macroName;
    // Macro editor fields, kept as typed (decimal text).
    QString timeGap = QStringLiteral("0");
    QString countForloop = QStringLiteral("1");
    MacroExecuteEnum doCountType = MacroExecuteEnum(0);
    int keyCode = 0;
    int realKeyCode = 0;
    bool reName = false;
    QString voice = QStringLiteral("1");
    int changeBtnCount = 0;
    quint8 btnIndex = 0;
    // The pending step of the keyboard response wait.
    std::optional<Scheduler::TaskId> writeNorrowRetryItem;

    QString configValue(const QString &key) const { return m_configValue.value(key); }
    void setConfigValue(const QString &key, const QString &value) { m_configValue.insert(key, value); }

private:
    QHash<QString, QString> m_configValue;
};

// In-memory keyboard profiles and the flags pages set for one another. One
// instance, created on first use, GUI thread only.
class KSaveKeyData
{
public:
    static KSaveKeyData &shared();

    QByteArray datas;
    QByteArray pavlinKeyDatas;
    KeyboardMappingInfo currentPavlinKbConfig; // the profile being edited
    bool isNeedSync = true;
    bool isUpdateStatus = false; // a firmware update is running
    bool isNeedRemove = true;
    DeviceType isUpdateDevice = DeviceType::None;
    bool isStopDealKey = true;
    std::optional<KeyboardConfig> keyboardConfig;
    std::optional<KeyboardConfig> keyboardReceiverConfig;
    // The key before, during and after an assignment change.
    std::tuple<std::optional<QString>, std::optional<QString>, MapKeyboardType> keyOriginalValue{
        QString(), QString(), MapKeyboardType(116)};
    std::pair<std::optional<QString>, std::optional<QString>> keyCurrentValue{QString(), QString()};
    std::pair<QString, QString> keyEndValue;
    std::pair<QString, QString> quorlkeyEndValue;
    // The accessory key being edited: whether one is, the accessory record's
    // index (from 0), the key's number on it (from 1) and the record.
    std::tuple<bool, int, int, QUORL_KEYBOARD_MAPPING_INFO> quorlKeyInfo{false, 0, 1, {}};
};
