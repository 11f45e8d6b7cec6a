#pragma once

#include "device/CustomConfigRecord.h"
#include "device/DeviceType.h"
#include "device/GamepadSlotConfig.h"
#include "gamepad/EditedSlotOwner.h"
#include "macro/KeyConfig.h"

#include <QByteArray>

#include <memory>

struct MouseSlotConfig;

// The one in-memory store of the current controller configurations: the
// block last read from (or about to be written to) each controller kind,
// the slot being edited, and how the controller is attached. Pages fill it
// after a read, edit the current slot records in it and serialise from it
// before a write. Created with the defaults on first use and never reset
// (a controller that leaves keeps its last configuration here). A model
// with a block of its own keeps it in a store of its own, in its folder.
// GUI thread.
//
// The mouse profile being edited lives here too (`mouseSlotConfig`); the
// mouse core, which defines the record, makes it from the default profile
// on first use. (The Tamsk mouse profile being edited is each mouse's own,
// kept by the Tamsk mouse folder.)
class KSaveGamepadData
{
public:
    static KSaveGamepadData &shared();

    QByteArray datas;
    QByteArray gamepadDatas;
    CustomConfigRecord gamepadConfig = CustomConfigRecord::defaultRecord();
    // The slot edited on the Lunden pages: the default for the platform
    // current when the store was made.
    GamepadSlotConfig currentGamepadConfig = GamepadSlotConfig::defaultConfig();
    // Whose slot it holds.
    EditedSlotOwner currentGamepadOwner;
    CustomConfigRecord plinketConfig = CustomConfigRecord::defaultRecord();
    bool isNeedSync = true;
    ConnectionType connectType = ConnectionType::usb;
    std::shared_ptr<MouseSlotConfig> mouseSlotConfig;
};


class KSuperKeyData
{
public:
    static KSuperKeyData &shared();
    KeySuperConfig type = KeySuperConfig::k_None;
};

// The function tabs of the top bar of every function page.
enum class FunctionType {
    key,
    macro,
    volume,
    application,
    light,
    mouseKey,
    mouseInsensitive,
    mouseProperty,
    mouseMacro,
    lundenMapping,
    lundenJoy,
    lundenTrigger,
    lundenVibration,
    lundenMacro,
    gyroscope,
    SOCD,
    FileManager,
};

struct FunctionDisplayInfo {
    QString title;         // localised in the current language
    QString titleKey;      // the string-table key
    QString normalImage;   // image name of the normal tab
    QString selectedImage; // image name of the selected tab
};

// Title and tab images of a function tab. The title is looked up in the
// current language on every call.
FunctionDisplayInfo functionDisplayInfo(FunctionType type);
// The resource path of a named image (":/images/<name>.svg" or ".png"),
// or empty when there is no such image.
QString functionImagePath(const QString &imageName);
