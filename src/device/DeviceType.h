#pragma once

#include <QString>

#include <array>
#include <optional>

// The device kinds the hub identifies connected devices as: models, their
// receivers, their bootloader ("Boot") modes, and None. A kind is stored as
// the enumerator; the integer value is what is exchanged where a number is
// needed (rawValue / deviceTypeFromRaw).
enum class DeviceType : int {
    Keyboard = 0,
    KeyboardAdapter = 1,
    PavlinKeyBoard = 80,
    PavlinKeyBoardReceiver = 81,
    Mouse = 84,
    MouseAdapter = 85,
    Lunden = 86,
    LundenReceiver = 87,
    LundenReceiverBoot = 8700,
    LundenBootDock = 89,
    ObrinExtense = 91,
    ObrinReceiver = 92,
    Corvat = 94,
    CorvatBoot = 1194,
    CorvatReceiver = 95,
    HarnelBlue = 108,
    CorvatWireless = 75,
    CorvatWire = 1000,
    CorvatWirelessReceiver = 76,
    CorvatWirelessBoot = 1001,
    S_Gassin = 97,
    S_GassinReceiver = 98,
    OmbrelReceiver = 99,
    Merrow = 100,
    S_Plinket = 101,
    S_PlinketReceiver = 102,
    S_PlinketReceiverBoot = 1003,
    S_PlinketBoot = 1002,
    S_WendleBleAdapter = 103,
    S_WendleBleAdapterBoot = 1030,
    MerrowXbox = 79,
    LundenBoot = 200,
    S_GassinBoot = 201,
    S_Orlet = 78,
    S_OrletBoot = 7800,
    S_OrletJoyStick = 109,
    S_OrletJoyStickBoot = 1109,
    S_NorrowKeyBoard = 110,
    S_NorrowKeyBoardBoot = 1101,
    S_NorrowKeyBoardReceiver = 114,
    S_NorrowKeyBoardReceiverBoot = 1140,
    S_WirelessDualQuorl = 111,
    S_WirelessSingleQuorl = 115,
    S_WirelessStickQuorl = 116,
    S_Tobren2 = 112,
    S_Tobren2Receiver = 113,
    S_Sowden = 118,
    S_TamskKB = 120,
    S_TamskKBBoot = 1200,
    S_TamskMouse = 121,
    S_TamskMouseBoot = 1210,
    S_TamskKBAdapter = 122,
    S_TamskKBAdapterBoot = 1220,
    S_QuessaPro = 123,
    S_QuessaProVost = 124,
    S_QuessaProBoot = 1230,
    S_BrindleReceiver = 125,
    S_BrindleReceiverBoot = 1250,
    S_Brindle = 126,
    S_BrindleBoot = 1260,
    S_IlvanePlus = 127,
    S_IlvanePlusBoot = 1270,
    S_IlvanePlusReceiver = 128,
    S_IlvanePlusReceiverBoot = 1280,
    S_Ilvane = 142,
    S_IlvaneBoot = 1420,
    S_IlvaneReceiver = 143,
    S_IlvaneReceiverBoot = 1430,
    S_PlinketPro = 129,
    S_PlinketProBoot = 1290,
    S_PlinketProReceiver = 130,
    S_PlinketProReceiverBoot = 1300,
    S_QuessaMouse = 134,
    S_QuessaMouseDongle = 135,
    S_TrevelKeyboard = 136,
    S_Fenlow = 137,
    None = 10000,
};

inline constexpr int deviceTypeCount = 77;

// Every kind in declaration order (None last).
const std::array<DeviceType, deviceTypeCount> &allDeviceTypes();

// The kind with this integer value, or nothing.
std::optional<DeviceType> deviceTypeFromRaw(int raw);
constexpr int rawValue(DeviceType type) { return static_cast<int>(type); }

// Position of the kind in declaration order, 0 to 76.
int caseIndex(DeviceType type);

// The enumerator's name ("S_Gassin"), for logs and stored diagnostics.
QString deviceTypeName(DeviceType type);

// Rank of the kind in the home page's carousel: smaller ranks come first;
// every kind without a rank of its own has 18.
int carouselRank(DeviceType type);

// How a device is attached.
enum class ConnectionType : int { usb = 0, ble = 1, wireless = 2 };
