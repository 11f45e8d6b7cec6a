#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <expected>
#include <optional>

// The keyboard and mouse macro records as the editors build them and the
// macro store keeps them. Every record codes to a JSON object with exactly
// the keys below; decoding needs every key and fails the whole record on a
// missing key, a wrong type or a code outside its table.

template <typename T>
using MacroDecoded = std::expected<T, QString>;

// Step kind of a ClickKeyModel.
enum class KeyStatusEnum : quint8 {
    KeyDown = 0x81,
    KeyUp = 0x01,
    KeyTime = 0x0F,
};
std::optional<KeyStatusEnum> keyStatusFromRaw(int raw);

// Step kind of a PavlinMacroKeyModel.
enum class PavlinKeyStatusEnum : quint8 {
    KeyDown = 1,
    KeyUp = 2,
    KeyTime = 3,
};
std::optional<PavlinKeyStatusEnum> pavlinKeyStatusFromRaw(int raw);

// How a macro runs: once, until stopped, or a set number of times. The
// repeat-count list offers them as rows 0, 1 and 2.
enum class MacroExecuteEnum { single = 0, repeatNub = 1, multi = 2 };
QJsonObject macroExecuteToJson(MacroExecuteEnum mode);
MacroDecoded<MacroExecuteEnum> macroExecuteFromJson(const QJsonValue &value);
// Row 0, 1 or 2 of the repeat-count list; any other row is `multi`.
MacroExecuteEnum macroExecuteFromRow(int row);

// Which keyboard/mouse macro list a macro belongs to.
enum class MacroDeviceType : int {
    PavlinKb = 0,
    Mouse = 1,
    Lunden = 2,
    Plinket = 3,
    SNorrowPavlinKb = 4,
    STamskKb = 5,
    STamskMouse = 6,
};
std::optional<MacroDeviceType> macroDeviceTypeFromRaw(int raw);
QList<MacroDeviceType> allMacroDeviceTypes();
QString macroDeviceTypeName(MacroDeviceType type);

struct ClickKeyModel
{
    KeyStatusEnum type = KeyStatusEnum::KeyDown;
    QString name;
    quint8 index = 0;

    QJsonObject toJson() const;
    static MacroDecoded<ClickKeyModel> fromJson(const QJsonValue &value);
    friend bool operator==(const ClickKeyModel &, const ClickKeyModel &) = default;
};

// The mouse macro encoder's unit (one press or release with its time).
enum class KeyAttributeType : quint8 {
    specEvent = 0,
    directToHost = 1,
    hidKeyboard = 2,
    hidWindowsCtrl = 3,
    hidConsumer = 4,
    fullboardShiftCtrl = 5,
    macroEvent = 6,
    mouseEvent = 7,
};

struct MacroKeyUnit
{
    KeyAttributeType keyUsagePage = KeyAttributeType::hidKeyboard;
    bool keyStatus = false;
    quint16 keyHidValue = 0;
    quint16 keyTime = 0;
    friend bool operator==(const MacroKeyUnit &, const MacroKeyUnit &) = default;
};

// One editor step: a key (or controller button) pressed or released, or a
// delay whose length in milliseconds is the decimal text in `name`.
struct PavlinMacroKeyModel
{
    PavlinKeyStatusEnum keyState = PavlinKeyStatusEnum::KeyDown;
    quint8 keyCode = 0;
    quint16 timer = 0;
    QString name;
    // A key read from a mouse macro that is not a keyboard key (a consumer
    // key such as Mute or AC Home, or a kind the editor does not know): its
    // kind and its 16-bit value, kept as read so that the macro is written
    // back unchanged; `keyCode` is then unused. Keyboard keys keep the
    // defaults, and stored steps without these fields read as keyboard keys.
    KeyAttributeType keyAttribute = KeyAttributeType::hidKeyboard;
    quint16 keyUsage = 0;
    bool isKeyboardKey() const { return keyAttribute == KeyAttributeType::hidKeyboard; }

    static PavlinMacroKeyModel delay(const QString &ms) { return {PavlinKeyStatusEnum::KeyTime, 0, 0, ms}; }
    bool isDelay() const { return keyState == PavlinKeyStatusEnum::KeyTime; }

    QJsonObject toJson() const;
    static MacroDecoded<PavlinMacroKeyModel> fromJson(const QJsonValue &value);
    friend bool operator==(const PavlinMacroKeyModel &, const PavlinMacroKeyModel &) = default;

    // The mouse macro units of a step list: each press and release becomes
    // a unit; a delay sets the time of the unit before it (a leading delay
    // is dropped, of consecutive delays the last counts).
    static QList<MacroKeyUnit> keyUnits(const QList<PavlinMacroKeyModel> &steps);
};

// A whole decimal number written as an optional sign and digits only
// (saturating far above any delay); none for any other text.
std::optional<qint64> parseSignedDecimal(const QString &text);

// A delay text read as an unsigned 16-bit number ("+20" accepted); anything
// else (empty, letters, negative, above 65535) gives 0.
quint16 delayTextToU16(const QString &text);

struct MacroDataModel
{
    QString name;
    QList<quint8> macroKeyCode;
    bool isOpen = false;
    QList<ClickKeyModel> datas;
    QList<PavlinMacroKeyModel> pavlinDatas;
    QString timeGap = QStringLiteral("30");
    QString countForloop = QStringLiteral("1");
    MacroExecuteEnum doCountType = MacroExecuteEnum::single;
    qint64 unifyTime = 0;
    bool isMove = false;
    qint64 macroRepeatType = 0;
    qint64 mapping = 0;

    QJsonObject toJson() const;
    static MacroDecoded<MacroDataModel> fromJson(const QJsonValue &value);
    friend bool operator==(const MacroDataModel &, const MacroDataModel &) = default;
};
