/*
 * Turns a device kind into the forms other code needs: a position, a name and a carousel rank, and
 * turns an integer back into a kind. The table in allDeviceTypes() is the base for the integer
 * lookup and for caseIndex(), while the name and the rank each come from a switch of their own. A
 * new kind therefore has to be entered in the enum, in deviceTypeCount, in the table and in the
 * name switch, and in the rank switch if it should not share the common last rank. Nothing here
 * holds changing state, so calls may come in any order.
 */
#include "device/DeviceType.h"

#include "device/EnumCases.h"

#include <algorithm>

// The order of this table is a contract: caseIndex() reports positions in it, so moving or
// inserting an entry shifts the index of everything behind it. It follows the enum's declaration,
// not the integer values: CorvatBoot (1194) stands before CorvatReceiver (95).
const std::array<DeviceType, deviceTypeCount> &allDeviceTypes()
{
    // The array's size is fixed by deviceTypeCount. One entry too many does not compile, but one
    // too few does: the slot left over is filled with value 0, which is Keyboard, so the table
    // would list Keyboard twice and miss a kind. Raise the count together with the list.
    static constexpr std::array<DeviceType, deviceTypeCount> all = {
    DeviceType::Keyboard,
    DeviceType::KeyboardAdapter,
    DeviceType::PavlinKeyBoard,
    DeviceType::PavlinKeyBoardReceiver,
    DeviceType::Mouse,
    DeviceType::MouseAdapter,
    DeviceType::Lunden,
    DeviceType::LundenReceiver,
    DeviceType::LundenReceiverBoot,
    DeviceType::LundenBootDock,
    DeviceType::ObrinExtense,
    DeviceType::ObrinReceiver,
    DeviceType::Corvat,
    DeviceType::CorvatBoot,
    DeviceType::CorvatReceiver,
    DeviceType::HarnelBlue,
    DeviceType::CorvatWireless,
    DeviceType::CorvatWire,
    DeviceType::CorvatWirelessReceiver,
    DeviceType::CorvatWirelessBoot,
    DeviceType::S_Gassin,
    DeviceType::S_GassinReceiver,
    DeviceType::OmbrelReceiver,
    DeviceType::Merrow,
    DeviceType::S_Plinket,
    DeviceType::S_PlinketReceiver,
    DeviceType::S_PlinketReceiverBoot,
    DeviceType::S_PlinketBoot,
    DeviceType::S_WendleBleAdapter,
    DeviceType::S_WendleBleAdapterBoot,
    DeviceType::MerrowXbox,
    DeviceType::LundenBoot,
    DeviceType::S_GassinBoot,
    DeviceType::S_Orlet,
    DeviceType::S_OrletBoot,
    DeviceType::S_OrletJoyStick,
    DeviceType::S_OrletJoyStickBoot,
    DeviceType::S_NorrowKeyBoard,
    DeviceType::S_NorrowKeyBoardBoot,
    DeviceType::S_NorrowKeyBoardReceiver,
    DeviceType::S_NorrowKeyBoardReceiverBoot,
    DeviceType::S_WirelessDualQuorl,
    DeviceType::S_WirelessSingleQuorl,
    DeviceType::S_WirelessStickQuorl,
    DeviceType::S_Tobren2,
    DeviceType::S_Tobren2Receiver,
    DeviceType::S_Sowden,
    DeviceType::S_TamskKB,
    DeviceType::S_TamskKBBoot,
    DeviceType::S_TamskMouse,
    DeviceType::S_TamskMouseBoot,
    DeviceType::S_TamskKBAdapter,
    DeviceType::S_TamskKBAdapterBoot,
    DeviceType::S_QuessaPro,
    DeviceType::S_QuessaProVost,
    DeviceType::S_QuessaProBoot,
    DeviceType::S_BrindleReceiver,
    DeviceType::S_BrindleReceiverBoot,
    DeviceType::S_Brindle,
    DeviceType::S_BrindleBoot,
    DeviceType::S_IlvanePlus,
    DeviceType::S_IlvanePlusBoot,
    DeviceType::S_IlvanePlusReceiver,
    DeviceType::S_IlvanePlusReceiverBoot,
    DeviceType::S_Ilvane,
    DeviceType::S_IlvaneBoot,
    DeviceType::S_IlvaneReceiver,
    DeviceType::S_IlvaneReceiverBoot,
    DeviceType::S_PlinketPro,
    DeviceType::S_PlinketProBoot,
    DeviceType::S_PlinketProReceiver,
    DeviceType::S_PlinketProReceiverBoot,
    DeviceType::S_QuessaMouse,
    DeviceType::S_QuessaMouseDongle,
    DeviceType::S_TrevelKeyboard,
    DeviceType::S_Fenlow,
    DeviceType::None,
    };
    // A reference to a constant with static storage: it stays valid for the whole run, and callers
    // may keep it or iterators into it without copying the 77 entries.
    return all;
}

// An enum with a fixed int base can hold any int, so a bare cast would accept numbers that name no
// kind. Going through the table limits the result to listed kinds: 87 is LundenReceiver, while 88
// belongs to no enumerator. Callers have to handle the empty result.
std::optional<DeviceType> deviceTypeFromRaw(int raw)
{
    return enumFromRaw(allDeviceTypes(), raw);
}

// Not the same number as rawValue(): S_Gassin has the raw value 97 but index 20, and None has
// 10000 but index 76. The two must not be swapped where one is stored or used as an array
// subscript.
int caseIndex(DeviceType type)
{
    const auto &all = allDeviceTypes();
    // A linear search over the table. A value that is not in it, such as one cast from an unknown
    // integer, yields the distance to the end, 77, which is one past the last valid index; code
    // that subscripts with the result has to rule that out.
    return int(std::find(all.begin(), all.end(), type) - all.begin());
}

// The strings repeat the enumerators' spelling by hand, prefix and capitals included, so renaming
// an enumerator does not change the text. Since names also go into stored diagnostics, changing a
// string makes new records differ from older ones.
QString deviceTypeName(DeviceType type)
{
    // There is no default label on purpose of coverage: compilers that check enum switches can
    // then report a kind without a case.
    switch (type) {
    case DeviceType::Keyboard: return QStringLiteral("Keyboard");
    case DeviceType::KeyboardAdapter: return QStringLiteral("KeyboardAdapter");
    case DeviceType::PavlinKeyBoard: return QStringLiteral("PavlinKeyBoard");
    case DeviceType::PavlinKeyBoardReceiver: return QStringLiteral("PavlinKeyBoardReceiver");
    case DeviceType::Mouse: return QStringLiteral("Mouse");
    case DeviceType::MouseAdapter: return QStringLiteral("MouseAdapter");
    case DeviceType::Lunden: return QStringLiteral("Lunden");
    case DeviceType::LundenReceiver: return QStringLiteral("LundenReceiver");
    case DeviceType::LundenReceiverBoot: return QStringLiteral("LundenReceiverBoot");
    case DeviceType::LundenBootDock: return QStringLiteral("LundenBootDock");
    case DeviceType::ObrinExtense: return QStringLiteral("ObrinExtense");
    case DeviceType::ObrinReceiver: return QStringLiteral("ObrinReceiver");
    case DeviceType::Corvat: return QStringLiteral("Corvat");
    case DeviceType::CorvatBoot: return QStringLiteral("CorvatBoot");
    case DeviceType::CorvatReceiver: return QStringLiteral("CorvatReceiver");
    case DeviceType::HarnelBlue: return QStringLiteral("HarnelBlue");
    case DeviceType::CorvatWireless: return QStringLiteral("CorvatWireless");
    case DeviceType::CorvatWire: return QStringLiteral("CorvatWire");
    case DeviceType::CorvatWirelessReceiver: return QStringLiteral("CorvatWirelessReceiver");
    case DeviceType::CorvatWirelessBoot: return QStringLiteral("CorvatWirelessBoot");
    case DeviceType::S_Gassin: return QStringLiteral("S_Gassin");
    case DeviceType::S_GassinReceiver: return QStringLiteral("S_GassinReceiver");
    case DeviceType::OmbrelReceiver: return QStringLiteral("OmbrelReceiver");
    case DeviceType::Merrow: return QStringLiteral("Merrow");
    case DeviceType::S_Plinket: return QStringLiteral("S_Plinket");
    case DeviceType::S_PlinketReceiver: return QStringLiteral("S_PlinketReceiver");
    case DeviceType::S_PlinketReceiverBoot: return QStringLiteral("S_PlinketReceiverBoot");
    case DeviceType::S_PlinketBoot: return QStringLiteral("S_PlinketBoot");
    case DeviceType::S_WendleBleAdapter: return QStringLiteral("S_WendleBleAdapter");
    case DeviceType::S_WendleBleAdapterBoot: return QStringLiteral("S_WendleBleAdapterBoot");
    case DeviceType::MerrowXbox: return QStringLiteral("MerrowXbox");
    case DeviceType::LundenBoot: return QStringLiteral("LundenBoot");
    case DeviceType::S_GassinBoot: return QStringLiteral("S_GassinBoot");
    case DeviceType::S_Orlet: return QStringLiteral("S_Orlet");
    case DeviceType::S_OrletBoot: return QStringLiteral("S_OrletBoot");
    case DeviceType::S_OrletJoyStick: return QStringLiteral("S_OrletJoyStick");
    case DeviceType::S_OrletJoyStickBoot: return QStringLiteral("S_OrletJoyStickBoot");
    case DeviceType::S_NorrowKeyBoard: return QStringLiteral("S_NorrowKeyBoard");
    case DeviceType::S_NorrowKeyBoardBoot: return QStringLiteral("S_NorrowKeyBoardBoot");
    case DeviceType::S_NorrowKeyBoardReceiver: return QStringLiteral("S_NorrowKeyBoardReceiver");
    case DeviceType::S_NorrowKeyBoardReceiverBoot: return QStringLiteral("S_NorrowKeyBoardReceiverBoot");
    case DeviceType::S_WirelessDualQuorl: return QStringLiteral("S_WirelessDualQuorl");
    case DeviceType::S_WirelessSingleQuorl: return QStringLiteral("S_WirelessSingleQuorl");
    case DeviceType::S_WirelessStickQuorl: return QStringLiteral("S_WirelessStickQuorl");
    case DeviceType::S_Tobren2: return QStringLiteral("S_Tobren2");
    case DeviceType::S_Tobren2Receiver: return QStringLiteral("S_Tobren2Receiver");
    case DeviceType::S_Sowden: return QStringLiteral("S_Sowden");
    case DeviceType::S_TamskKB: return QStringLiteral("S_TamskKB");
    case DeviceType::S_TamskKBBoot: return QStringLiteral("S_TamskKBBoot");
    case DeviceType::S_TamskMouse: return QStringLiteral("S_TamskMouse");
    case DeviceType::S_TamskMouseBoot: return QStringLiteral("S_TamskMouseBoot");
    case DeviceType::S_TamskKBAdapter: return QStringLiteral("S_TamskKBAdapter");
    case DeviceType::S_TamskKBAdapterBoot: return QStringLiteral("S_TamskKBAdapterBoot");
    case DeviceType::S_QuessaPro: return QStringLiteral("S_QuessaPro");
    case DeviceType::S_QuessaProVost: return QStringLiteral("S_QuessaProVost");
    case DeviceType::S_QuessaProBoot: return QStringLiteral("S_QuessaProBoot");
    case DeviceType::S_BrindleReceiver: return QStringLiteral("S_BrindleReceiver");
    case DeviceType::S_BrindleReceiverBoot: return QStringLiteral("S_BrindleReceiverBoot");
    case DeviceType::S_Brindle: return QStringLiteral("S_Brindle");
    case DeviceType::S_BrindleBoot: return QStringLiteral("S_BrindleBoot");
    case DeviceType::S_IlvanePlus: return QStringLiteral("S_IlvanePlus");
    case DeviceType::S_IlvanePlusBoot: return QStringLiteral("S_IlvanePlusBoot");
    case DeviceType::S_IlvanePlusReceiver: return QStringLiteral("S_IlvanePlusReceiver");
    case DeviceType::S_IlvanePlusReceiverBoot: return QStringLiteral("S_IlvanePlusReceiverBoot");
    case DeviceType::S_Ilvane: return QStringLiteral("S_Ilvane");
    case DeviceType::S_IlvaneBoot: return QStringLiteral("S_IlvaneBoot");
    case DeviceType::S_IlvaneReceiver: return QStringLiteral("S_IlvaneReceiver");
    case DeviceType::S_IlvaneReceiverBoot: return QStringLiteral("S_IlvaneReceiverBoot");
    case DeviceType::S_PlinketPro: return QStringLiteral("S_PlinketPro");
    case DeviceType::S_PlinketProBoot: return QStringLiteral("S_PlinketProBoot");
    case DeviceType::S_PlinketProReceiver: return QStringLiteral("S_PlinketProReceiver");
    case DeviceType::S_PlinketProReceiverBoot: return QStringLiteral("S_PlinketProReceiverBoot");
    case DeviceType::S_QuessaMouse: return QStringLiteral("S_QuessaMouse");
    case DeviceType::S_QuessaMouseDongle: return QStringLiteral("S_QuessaMouseDongle");
    case DeviceType::S_TrevelKeyboard: return QStringLiteral("S_TrevelKeyboard");
    case DeviceType::S_Fenlow: return QStringLiteral("S_Fenlow");
    case DeviceType::None: return QStringLiteral("None");
    }
    // Reached only by a value without a case above. The number is kept in the text so that the
    // value can still be traced: a kind cast from 88 reads "DeviceType(88)".
    return QStringLiteral("DeviceType(%1)").arg(rawValue(type));
}

// Ranks are independent of both the raw value and the table order: Corvat, thirteenth in the
// table, ranks first with 0, while Keyboard, first in the table, falls to the default.
int carouselRank(DeviceType type)
{
    switch (type) {
    case DeviceType::Corvat: return 0;
    case DeviceType::CorvatReceiver: return 1;
    case DeviceType::PavlinKeyBoard: return 2;
    case DeviceType::Mouse: return 3;
    case DeviceType::MouseAdapter: return 4;
    case DeviceType::PavlinKeyBoardReceiver: return 5;
    case DeviceType::S_Gassin: return 6;
    case DeviceType::S_GassinReceiver: return 7;
    case DeviceType::Lunden: return 8;
    case DeviceType::LundenReceiver: return 9;
    case DeviceType::S_TamskKB: return 10;
    case DeviceType::S_TamskMouse: return 11;
    case DeviceType::S_TamskKBAdapter: return 12;
    case DeviceType::S_NorrowKeyBoard: return 13;
    case DeviceType::S_NorrowKeyBoardReceiver: return 14;
    // Covers receivers, bootloader kinds and models not listed above, as well as None and unknown
    // values. They all tie at 18, so the rank alone does not order them among themselves. The
    // cases end at 14, which leaves 15 to 17 unused here. Because of this label a newly added kind
    // gets 18 without any compiler notice.
    default: return 18;
    }
}
