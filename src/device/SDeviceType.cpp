#include "device/SDeviceType.h"

#include "platform/Localizer.h"

namespace {

const QString kReceiverArt = QStringLiteral("JP_USBOutLineNormal");

// A display name: a string-table key (looked up in the current language)
// or a literal, with an optional " Boot" appended after the lookup.
struct NameRule {
    QString text;
    bool localised = true;
    bool boot = false;
};

NameRule loc(const char *key) { return {QString::fromUtf8(key), true, false}; }
NameRule locBoot(const char *key) { return {QString::fromUtf8(key), true, true}; }
NameRule literal(const char *text) { return {QString::fromUtf8(text), false, false}; }

NameRule nameRule(DeviceType type, int edition)
{
    using T = DeviceType;
    switch (type) {
    case T::Keyboard: return loc("键盘");
    case T::KeyboardAdapter: return loc("键盘适配器");
    case T::PavlinKeyBoard: return loc("Pavlin机械键盘");
    case T::PavlinKeyBoardReceiver: return loc("Pavlin Tarvo 机械键盘接收器");
    case T::Mouse:
        switch (edition) {
        case 0: return loc("Pavlin Mirel 鼠标（Xbox 版）");
        case 1: return loc("Pavlin Mirel 鼠标（Saveth 版）");
        case 3: return loc("Pavlin Mirel 鼠标（Umbrik版）");
        case 7: return loc("Pavlin Mirel 鼠标（Lumen 版）");
        default: return loc("Pavlin Mirel 鼠标");
        }
    case T::MouseAdapter: return loc("Pavlin Mirel 鼠标接收器");
    case T::Lunden: return edition == 1 ? loc("Lunden 蓝牙手柄（白色版）") : loc("Lunden 蓝牙手柄");
    case T::LundenReceiver: return loc("Lunden 蓝牙手柄接收器");
    case T::LundenReceiverBoot: return locBoot("Lunden 蓝牙手柄接收器");
    case T::LundenBootDock: return loc("LundenS 底座");
    case T::ObrinExtense: return loc("Obrin 手柄蓝牙套件");
    case T::ObrinReceiver: return loc("Obrin 蓝牙接收器");
    case T::Corvat: return loc("Corvat无线手柄"); // edition suffix added by the caller
    case T::CorvatBoot: return locBoot("Corvat无线手柄");
    case T::CorvatReceiver: return loc("Corvat无线手柄接收器");
    case T::HarnelBlue: return loc("Harnel蓝牙手柄");
    case T::CorvatWireless: return loc("Harnel无线手柄");
    case T::CorvatWire: return loc("Harnel有线手柄");
    case T::CorvatWirelessReceiver: return loc("Harnel无线手柄接收器");
    case T::CorvatWirelessBoot: return locBoot("Harnel手柄");
    case T::S_Gassin: return loc("Corvat蓝牙手柄");
    case T::S_GassinReceiver: return loc("Corvat蓝牙手柄接收器");
    case T::OmbrelReceiver: return loc("Ombrel蓝牙接收器");
    case T::Merrow: return loc("VexleyMerrow");
    case T::S_Plinket: return loc("街机控制器");
    case T::S_PlinketReceiver: return loc("街机控制器接收器");
    case T::S_PlinketReceiverBoot: return locBoot("街机控制器接收器");
    case T::S_PlinketBoot: return locBoot("街机控制器");
    case T::S_WendleBleAdapter: return loc("Orlet 蓝牙接收器");
    case T::S_WendleBleAdapterBoot: return loc("Orlet 蓝牙接收器");
    case T::MerrowXbox: return loc("VexleyMerrow（Xbox 版）");
    case T::LundenBoot: return locBoot("Lunden 蓝牙手柄");
    case T::S_GassinBoot: return locBoot("Corvat蓝牙手柄");
    case T::S_Orlet: return loc("Wendle 蓝牙手柄");
    case T::S_OrletBoot: return locBoot("Wendle 蓝牙手柄");
    case T::S_OrletJoyStick: return loc("Orlet 摇杆组件 v2");
    case T::S_OrletJoyStickBoot: return locBoot("Orlet 摇杆组件 v2");
    case T::S_NorrowKeyBoard:
    case T::S_NorrowKeyBoardBoot: {
        const bool boot = type == T::S_NorrowKeyBoardBoot;
        if (edition == 0)
            return {QString::fromUtf8("Pavlin Norrow 机械键盘（Wenlo）"), true, boot};
        if (edition == 1)
            return {QString::fromUtf8("Pavlin Norrow 机械键盘（Kelmar）"), true, boot};
        return literal("");
    }
    case T::S_NorrowKeyBoardReceiver: return loc("Pavlin Norrow 机械键盘接收器");
    case T::S_NorrowKeyBoardReceiverBoot: return locBoot("Pavlin Norrow 机械键盘接收器");
    case T::S_WirelessDualQuorl: return loc("无线Quorl（双）");
    case T::S_WirelessSingleQuorl: return loc("无线Quorl（单）");
    case T::S_WirelessStickQuorl: return loc("无线Quorl（摇杆）");
    case T::S_Tobren2: return loc("Tobren 2 蓝牙音箱（Saveth 版）");
    case T::S_Tobren2Receiver: return loc("Tobren 2 蓝牙音箱（Saveth 版）接收器");
    case T::S_Sowden: return literal("Sowden");
    // The later families' names are keyed by their English text.
    case T::S_TamskKB: return loc("Kestrune Tamsk Keyboard");
    case T::S_TamskKBBoot: return locBoot("Kestrune Tamsk Keyboard");
    case T::S_TamskMouse: return loc("Kestrune Tamsk Mouse");
    case T::S_TamskMouseBoot: return locBoot("Kestrune Tamsk Mouse");
    case T::S_TamskKBAdapter: return loc("Kestrune Tamsk Adapter");
    case T::S_TamskKBAdapterBoot: return locBoot("Kestrune Tamsk Adapter");
    case T::S_QuessaPro: return literal("QuessaPro");
    case T::S_QuessaProVost: return loc("QuessaPro Adapter");
    case T::S_QuessaProBoot: return literal("QuessaPro Boot");
    case T::S_BrindleReceiver: return loc("Brindle 手柄接收器");
    case T::S_BrindleReceiverBoot: return locBoot("Brindle 手柄接收器");
    case T::S_Brindle: return loc("Brindle 手柄");
    case T::S_BrindleBoot: return locBoot("Brindle 手柄");
    case T::S_IlvanePlus: return literal("IlvanePlus");
    case T::S_IlvanePlusBoot: return literal("IlvanePlus Boot");
    case T::S_IlvanePlusReceiver: return loc("IlvanePlusReceiver");
    case T::S_IlvanePlusReceiverBoot: return locBoot("IlvanePlusReceiver");
    case T::S_Ilvane: return literal("Ilvane");
    case T::S_IlvaneBoot: return literal("Ilvane Boot");
    case T::S_IlvaneReceiver: return loc("IlvaneReceiver");
    case T::S_IlvaneReceiverBoot: return locBoot("IlvaneReceiver");
    case T::S_PlinketPro: return loc("街机控制器 Pro");
    case T::S_PlinketProBoot: return loc("街机控制器 Pro");
    case T::S_PlinketProReceiver: return loc("街机控制器 Pro 接收器");
    case T::S_PlinketProReceiverBoot: return loc("街机控制器 Pro 接收器");
    case T::S_QuessaMouse: return loc("Quessa Mouse");
    case T::S_QuessaMouseDongle: return loc("Quessa Mouse Receiver");
    case T::S_TrevelKeyboard: return loc("Pavlin Trevel 机械键盘");
    case T::S_Fenlow: return loc("Vexley 3 蓝牙版");
    case T::None: return literal("");
    }
    return literal("");
}

} // namespace

SDeviceType &SDeviceType::shared()
{
    static SDeviceType instance;
    return instance;
}

void SDeviceType::imageName()
{
    imgName = imageNameFor(type, currentNumber);
}

QString SDeviceType::displayName() const
{
    return displayNameFor(type, currentNumber);
}

QString SDeviceType::imageNameFor(DeviceType type, int edition)
{
    using T = DeviceType;
    switch (type) {
    case T::Keyboard:
    case T::KeyboardAdapter:
    case T::PavlinKeyBoard:
    case T::None:
        return {};
    case T::Mouse:
        switch (edition) {
        case 0: return QStringLiteral("Mouse_Xbox");
        case 1: return QStringLiteral("Mouse_Saveth");
        case 3: return QStringLiteral("mouse_umbrik_home");
        case 7: return QStringLiteral("Mouse_Lumen");
        default: return {};
        }
    case T::MouseAdapter: return QStringLiteral("MirelmouseReceiver");
    case T::Lunden:
    case T::LundenBoot:
        return edition == 1 ? QStringLiteral("lunden_white") : QStringLiteral("lunden");
    case T::LundenBootDock: return QStringLiteral("dock-gb");
    case T::ObrinExtense: return QStringLiteral("ObrinDIY");
    case T::Corvat:
        if (edition == 2)
            return QString::fromUtf8("Cobbet-主页-2");
        if (edition == 3)
            return QString::fromUtf8("Cobbet-主页-3");
        return QString::fromUtf8("Cobbet-主页");
    case T::CorvatBoot: return QString::fromUtf8("Cobbet-主页");
    case T::HarnelBlue: return QStringLiteral("VexleyBTC2");
    case T::CorvatWireless:
    case T::CorvatWire:
    case T::CorvatWirelessBoot:
        return QStringLiteral("VexleyC2");
    case T::S_Gassin:
    case T::S_GassinBoot:
    case T::S_Fenlow:
        return QStringLiteral("Gassin-home");
    case T::Merrow: return QStringLiteral("Merrow");
    case T::S_Plinket:
    case T::S_PlinketBoot:
        return QStringLiteral("Home_Plinket");
    case T::S_WendleBleAdapter:
    case T::S_WendleBleAdapterBoot:
        return QStringLiteral("swendleBleAdapter");
    case T::MerrowXbox: return QStringLiteral("merrow_Xbox");
    case T::S_Orlet:
    case T::S_OrletBoot:
        return QStringLiteral("Orlet_2_4");
    case T::S_OrletJoyStick:
    case T::S_OrletJoyStickBoot:
        return QStringLiteral("orletJoyStick");
    case T::S_NorrowKeyBoard:
    case T::S_NorrowKeyBoardBoot:
        if (edition == 0)
            return QStringLiteral("norrowkb");
        if (edition == 1)
            return QStringLiteral("keyboard_kelmar");
        return {};
    case T::S_WirelessDualQuorl: return QStringLiteral("doubleKey");
    case T::S_WirelessSingleQuorl: return QStringLiteral("singleKey");
    case T::S_WirelessStickQuorl: return QStringLiteral("stickkey");
    case T::S_Tobren2: return QStringLiteral("tobren2");
    case T::S_Tobren2Receiver: return QStringLiteral("receiver_usbc");
    case T::S_Sowden:
    case T::S_QuessaPro:
    case T::S_QuessaProBoot:
        return QStringLiteral("Sowden_home");
    case T::S_TamskKB:
    case T::S_TamskKBBoot:
        return QStringLiteral("TamskKB_Home");
    case T::S_TamskMouse:
    case T::S_TamskMouseBoot:
    case T::S_QuessaMouse:
        return QStringLiteral("TamskMouse_Home");
    case T::S_BrindleReceiver:
    case T::S_BrindleReceiverBoot:
        return QStringLiteral("brindle_receiver1");
    case T::S_Brindle:
    case T::S_BrindleBoot:
        return QStringLiteral("brindle_1");
    case T::S_IlvanePlus:
        if (edition == 2)
            return QStringLiteral("vexley_ilvaneplus_02");
        if (edition == 3)
            return QStringLiteral("vexley_ilvaneplus_03");
        return QStringLiteral("vexley_ilvaneplus_01");
    case T::S_IlvanePlusBoot: return QStringLiteral("vexley_ilvaneplus_01");
    case T::S_Ilvane:
        if (edition == 2)
            return QStringLiteral("vexley_ilvane_02");
        if (edition == 3)
            return QStringLiteral("vexley_ilvane_03");
        return QStringLiteral("vexley_ilvane_01");
    case T::S_IlvaneBoot: return QStringLiteral("vexley_ilvane_01");
    case T::S_PlinketPro:
    case T::S_PlinketProBoot:
        return edition == 1 ? QStringLiteral("plinketPro_X_Home_white") : QStringLiteral("plinketPro_X_Home");
    case T::S_PlinketProReceiver:
    case T::S_PlinketProReceiverBoot:
    case T::S_QuessaMouseDongle:
        return QStringLiteral("plinketPro_Receiver");
    case T::S_TrevelKeyboard: return QStringLiteral("keyboard_kelmar");
    case T::PavlinKeyBoardReceiver:
    case T::LundenReceiver:
    case T::LundenReceiverBoot:
    case T::ObrinReceiver:
    case T::CorvatReceiver:
    case T::CorvatWirelessReceiver:
    case T::S_GassinReceiver:
    case T::OmbrelReceiver:
    case T::S_PlinketReceiver:
    case T::S_PlinketReceiverBoot:
    case T::S_NorrowKeyBoardReceiver:
    case T::S_NorrowKeyBoardReceiverBoot:
    case T::S_TamskKBAdapter:
    case T::S_TamskKBAdapterBoot:
    case T::S_QuessaProVost:
    case T::S_IlvanePlusReceiver:
    case T::S_IlvanePlusReceiverBoot:
    case T::S_IlvaneReceiver:
    case T::S_IlvaneReceiverBoot:
        return kReceiverArt;
    }
    return {};
}

QString SDeviceType::displayNameFor(DeviceType type, int edition)
{
    const NameRule rule = nameRule(type, edition);
    QString text = rule.localised ? L(rule.text) : rule.text;
    if (type == DeviceType::Corvat && (edition == 2 || edition == 3))
        text += L(QStringLiteral("Corvat版本后缀%1").arg(edition));
    if (rule.boot)
        text += QStringLiteral(" Boot");
    return text;
}
