// The Corvat's journeys: the profile list opened from the home card, the
// first profile's function page, its settings changed through the tabs' own
// widgets, with the emulated controller refusing or unplugged between the
// steps.

#include "support/ControllerMacroJourneys.h"
#include "support/ControllerSettingJourneys.h"
#include "support/StoredProfileJourneys.h"

#include "device/GamepadManager.h"
#include "gamepad/LightThemes.h"
#include "gamepad/SlotFieldWriter.h"
#include "gamepad/views/CustomImageView.h"
#include "kit/KSelectButtons.h"
#include "device/RecordMacroFunRecord.h"
#include "kit/CircleRingView.h"
#include "kit/ColorMapView.h"
#include "kit/ColorPicker.h"
#include "kit/RangeSlider.h"
#include "models/corvat/CorvatCacheManager.h"
#include "models/corvat/CorvatConfigVC.h"
#include "models/corvat/CorvatModel.h"
#include "models/corvat/CorvatProfile.h"
#include "models/corvat/emulator/EmulatedCorvat.h"

#include <QTest>
#include <QtMath>

namespace {

// What the controller runs with: the pieces written (a save makes them its
// block).
std::optional<CorvatModel> running(Journey &j)
{
    const auto model = CorvatModel::fromBytes(j.deviceAs<EmulatedCorvat>()->staged());
    if (!model || model->mapKey.isEmpty())
        return std::nullopt;
    return *model;
}

const QString unreadable = QStringLiteral("(unreadable block)");

// The first slot, "Shooter", opened from the profile list.
void openShooter(Journey &j)
{
    j.click(QStringLiteral("Shooter"));
    j.idle();
}

void openTab(Journey &j, const QString &tab, const QString &profile = QStringLiteral("Shooter"))
{
    j.click(profile);
    j.idle();
    j.click(tab);
    j.idle();
}

JourneyStart startOn(const QString &tab, const QString &profile = QStringLiteral("Shooter"))
{
    return [tab, profile](Journey &j) {
        j.plug(QStringLiteral("corvat"));
        ASSERT_TRUE(j.openCard(DeviceType::Corvat));
        j.idle();
        openTab(j, tab, profile);
    };
}

// --- Vibration ---------------------------------------------------------------

const ControllerLevelJourney leftMotor{
    .setting = QStringLiteral("left motor"),
    .tab = QStringLiteral("振动"),
    .control = QStringLiteral("左马达"),
    .profile = QStringLiteral("Shooter"),
    .device = [](Journey &j) -> JourneyValue {
        const auto model = running(j);
        if (!model || model->rumble.isEmpty())
            return unreadable;
        return QString::number(ControllerFieldValues::rumbleLevel(model->rumble[0].zoomOut[0]));
    },
    .start = QStringLiteral("5"),
    .stepped = QStringLiteral("4"),
};

const JourneyStart openVibration = [](Journey &j) {
    j.plug(QStringLiteral("corvat"));
    ASSERT_TRUE(j.openCard(DeviceType::Corvat));
    j.idle();
    openControllerTab(j, leftMotor);
};

// --- Mapping: what key A sends -----------------------------------------------

// The picture a key shows for `function` on the mapping tab.
QString pictureOf(quint32 function)
{
    const ControllerKeyCatalogue &keys = *CorvatProfile::fields().keys;
    const GamepadMode platform = GamepadManager::shared().currentPlatform;
    const auto key = keys.keyProducing(KeyMap(qint64(function)), platform);
    if (!key)
        return QStringLiteral("0x%1").arg(function, 0, 16);
    return keys.keyConfig(*key, platform).imageName.remove(QStringLiteral("Normal"));
}

const JourneyView keyA{
    .name = QStringLiteral("key A"),
    .page = [](Journey &j) -> JourneyValue {
        if (auto *image = qobject_cast<KeyImageView *>(j.find(QStringLiteral("mouseKeyView_Key_A"))))
            return image->baseImageName;
        return std::nullopt;
    },
    .device = [](Journey &j) -> JourneyValue {
        const auto model = running(j);
        return model ? pictureOf(model->mapKey[0].key[0]) : unreadable;
    },
};

const auto mapAto = [](const char *key) {
    return [key](Journey &j) {
        j.click(QStringLiteral("mouseKeyView_Key_A"));
        j.click(QStringLiteral("chooseKey_") + QLatin1String(key));
    };
};

const ControllerSettingJourney mapping{
    .setting = QStringLiteral("key A"),
    .tab = QStringLiteral("映射"),
    .view = keyA,
    .start = QStringLiteral("mapping_A_"),
    .changed = QStringLiteral("mapping_B_"),
    .change = mapAto("Key_B"),
    .changeOther = mapAto("Key_X"),
    .undo = mapAto("Key_A"),
    .reopen = openShooter,
};

// --- Stick and trigger ranges: the left start knob stepped --------------------

JourneyView rangeView(const QString &control, bool stick)
{
    return {
        .name = control,
        .page = [control, stick](Journey &j) -> JourneyValue {
            auto *slider = j.findAs<RangeSlider>(control);
            if (!slider)
                return std::nullopt;
            const SelectionRange r = slider->selection();
            const auto byte = stick ? ControllerFieldValues::stickByte : ControllerFieldValues::triggerByte;
            return QStringLiteral("%1-%2").arg(byte(r.start)).arg(byte(r.end));
        },
        .device = [stick](Journey &j) -> JourneyValue {
            const auto model = running(j);
            if (!model)
                return unreadable;
            const auto &range = stick ? model->joystick[0].range[0] : model->trigger[0].range[0];
            return QStringLiteral("%1-%2").arg(range.startValue).arg(range.endValue);
        },
    };
}

ControllerSettingJourney rangeJourney(const QString &tab, const QString &control, bool stick, QString start,
                                      QString changed)
{
    const auto press = [control](Qt::Key key) { return [control, key](Journey &j) { j.pressOn(control, key); }; };
    return {
        .setting = control,
        .tab = tab,
        .view = rangeView(control, stick),
        .start = std::move(start),
        .changed = std::move(changed),
        .change = press(Qt::Key_Right),
        .changeOther = press(Qt::Key_Right),
        .undo = press(Qt::Key_Left),
        .reopen = [tab](Journey &j) { openTab(j, tab); },
    };
}

const ControllerSettingJourney leftStick =
    rangeJourney(QStringLiteral("摇杆"), QStringLiteral("左摇杆"), true, QStringLiteral("11-128"), QStringLiteral("12-128"));
const ControllerSettingJourney leftTrigger =
    rangeJourney(QStringLiteral("扳机"), QStringLiteral("左扳机"), false, QStringLiteral("0-255"), QStringLiteral("3-255"));

// --- Lighting: the effect of the stick rings -----------------------------------

const JourneyView lightEffect{
    .name = QStringLiteral("light effect"),
    .page = [](Journey &j) -> JourneyValue {
        // The effect list's titles, by mode number from chase on.
        static const QStringList titles = {rgbTypeTitleKey(RGBType::dynamic), rgbTypeTitleKey(RGBType::hotwheel),
                                           rgbTypeTitleKey(RGBType::solid), rgbTypeTitleKey(RGBType::off)};
        return selectedNumber(j, QStringLiteral("效果"), titles, int(RGBType::dynamic));
    },
    .device = [](Journey &j) -> JourneyValue { return QString::number(j.deviceAs<EmulatedCorvat>()->lightMode()); },
};

std::function<void(Journey &)> chooseFrom(const char *button, const char *entry)
{
    return chooseFromList(QString::fromUtf8(button), QString::fromUtf8(entry));
}

// The effect chosen; the controller runs another slot than Shooter, so once
// the effect is written the page covers itself with the hint to switch to
// the slot, which the user confirms.
const auto chooseEffect = [](const char *title) {
    return [title](Journey &j) {
        chooseFrom("效果", title)(j);
        j.idle();
        if (j.find(QStringLiteral("确认")))
            j.click(QStringLiteral("确认"));
    };
};

const ControllerSettingJourney effect{
    .setting = QStringLiteral("light effect"),
    .tab = QStringLiteral("灯光"),
    .view = lightEffect,
    .start = QString::number(int(RGBType::dynamic)),
    .changed = QString::number(int(RGBType::hotwheel)),
    .change = chooseEffect("风火轮"),
    // Solid colours, from the custom tab (off would write no theme).
    .changeOther = [](Journey &j) { j.click(QStringLiteral("自定义")); },
    .undo = chooseEffect("追光"),
    .reopen = [](Journey &j) { openTab(j, QStringLiteral("灯光")); },
};

// --- Lighting: the background colour of the chase, picked on the wheel ---------

// Shooter's slot in the controller's block.
std::optional<int> shooterSlot(const CorvatModel &model)
{
    for (int i = 0; i < model.fileName.size(); ++i)
        if (model.fileName[i].text() == QStringLiteral("Shooter"))
            return i;
    return std::nullopt;
}

// As its hue in degrees (red 0), the way the wheel places it.
QString hueOf(const QColor &c) { return QString::number((c.toHsv().hsvHue() + 360) % 360 / 10 * 10); }

const JourneyView chaseColour{
    .name = QStringLiteral("chase background colour"),
    .page = [](Journey &j) -> JourneyValue {
        const QList<CircleRingView *> rings = j.all<CircleRingView>();
        if (rings.isEmpty())
            return std::nullopt;
        return hueOf(rings.first()->ringColor());
    },
    .device = [](Journey &j) -> JourneyValue {
        const auto model = running(j);
        const auto slot = model ? shooterSlot(*model) : std::nullopt;
        if (!slot || *slot >= model->dynamic.size())
            return unreadable;
        const quint32 word = model->dynamic[*slot].bgColor;
        return hueOf(QColor(int(word >> 16 & 0xFF), int(word >> 8 & 0xFF), int(word & 0xFF)));
    },
};

// A click on the wheel's map `degrees` round from its right edge (red), at
// its rim; confirmed where the controller runs another slot.
std::function<void(Journey &)> pickHue(int degrees)
{
    return [degrees](Journey &j) {
        const QList<ColorPicker *> wheels = j.all<ColorPicker>();
        ASSERT_FALSE(wheels.isEmpty());
        ColorMapView *map = wheels.first()->colorMap;
        const QPointF centre = QRectF(map->rect()).center();
        const double radius = std::min(map->width(), map->height()) / 2.0 - 4;
        const double a = qDegreesToRadians(double(degrees));
        const QPoint at = (centre + QPointF(std::cos(a), -std::sin(a)) * radius).toPoint();
        QTest::mouseClick(map, Qt::LeftButton, {}, at);
        j.idle();
        if (j.find(QStringLiteral("确认")))
            j.click(QStringLiteral("确认"));
    };
}

const ControllerSettingJourney colour{
    .setting = QStringLiteral("chase colour"),
    .tab = QStringLiteral("灯光"),
    .view = chaseColour,
    .start = QStringLiteral("180"),
    .changed = QStringLiteral("120"),
    .change = pickHue(120),
    .changeOther = pickHue(240),
    .undo = pickHue(180),
    .reopen = [](Journey &j) { openTab(j, QStringLiteral("灯光")); },
};

// --- Motion: what the gyroscope moves --------------------------------------------

// As the mapping type: 0 off, 1 the right stick, 2 the left stick.
const JourneyView gyroMapping{
    .name = QStringLiteral("motion mapping"),
    .page = [](Journey &j) -> JourneyValue {
        static const QStringList titles = {QStringLiteral("关闭"), QStringLiteral("右摇杆"), QStringLiteral("左摇杆")};
        return selectedNumber(j, QStringLiteral("映射"), titles, 0);
    },
    .device = [](Journey &j) -> JourneyValue {
        const auto model = running(j);
        return model ? QString::number(model->sixaxis[0].mappingType) : unreadable;
    },
};

const auto chooseMapping = [](const char *title) { return chooseFrom("映射", title); };

const ControllerSettingJourney gyroJourney{
    .setting = QStringLiteral("motion mapping"),
    .tab = QStringLiteral("体感"),
    .view = gyroMapping,
    .start = QStringLiteral("0"),
    .changed = QStringLiteral("1"),
    .change = chooseMapping("右摇杆"),
    .changeOther = chooseMapping("左摇杆"),
    .undo = chooseMapping("关闭"),
    .reopen = [](Journey &j) { openTab(j, QStringLiteral("体感")); },
};

// --- Macros: bound to A, renamed, unbound, deleted --------------------------------

// Shooter is the first slot: its bind table opens the macro region. The
// emulated Corvat runs in X-input.
const ControllerMacroJourney corvatMacros{
    .emulator = QStringLiteral("corvat"),
    .kind = DeviceType::Corvat,
    .profile = QStringLiteral("Shooter"),
    .cache = &ControllerMacroCacheManager::shared(),
    .keys = CorvatProfile::fields().keys,
    .held = [](Journey &j) { return j.deviceAs<EmulatedCorvat>()->block(); },
    .tableOffset = 500,
    .mode = GamepadMode::xinputMode,
};

// --- A stored profile edited off the controller, then loaded ------------------

const StoredProfileJourney<CorvatConfigVC> stored{
    .emulator = QStringLiteral("corvat"),
    .kind = DeviceType::Corvat,
    .motor = leftMotor,
    .storeOffice =
        [](Journey &j) {
            const auto model = running(j);
            ASSERT_TRUE(model.has_value());
            CorvatSlotModel office = CorvatSlotModel::defaultModel();
            office.flag = recordTag;
            office.fileName = ConfigFileName::fromText(QStringLiteral("Office"));
            office.rumble = model->rumble[0];
            ASSERT_TRUE(CorvatCacheManager::shared().addOrUpdateConfig(office));
        },
    .storedOfficeLevel = []() -> JourneyValue {
        for (const CorvatSlotModel &p : CorvatCacheManager::shared().keyboardMappingInfos())
            if (p.fileName.text() == QStringLiteral("Office"))
                return QString::number(ControllerFieldValues::rumbleLevel(p.rumble.zoomOut[0]));
        return std::nullopt;
    },
};

} // namespace

TEST(CorvatJourneys, Vibration) { expectJourneys(openVibration, controllerLevelRows(leftMotor)); }
TEST(CorvatJourneys, Mapping) { expectJourneys(startOn(QStringLiteral("映射")), controllerSettingRows(mapping)); }
TEST(CorvatJourneys, StickRange) { expectJourneys(startOn(QStringLiteral("摇杆")), controllerSettingRows(leftStick)); }
TEST(CorvatJourneys, TriggerRange)
{
    expectJourneys(startOn(QStringLiteral("扳机")), controllerSettingRows(leftTrigger));
}
TEST(CorvatJourneys, LightEffect) { expectJourneys(startOn(QStringLiteral("灯光")), controllerSettingRows(effect)); }
TEST(CorvatJourneys, LightColour) { expectJourneys(startOn(QStringLiteral("灯光")), controllerSettingRows(colour)); }
TEST(CorvatJourneys, Macros) { expectJourneys(openMacroTab(corvatMacros), controllerMacroRows(corvatMacros)); }
TEST(CorvatJourneys, Motion) { expectJourneys(startOn(QStringLiteral("体感")), controllerSettingRows(gyroJourney)); }
TEST(CorvatJourneys, StoredProfileLoadedWithAChangeMadeOffTheController)
{
    expectJourneys(storedProfileStart(stored), storedProfileRows(stored));
}
