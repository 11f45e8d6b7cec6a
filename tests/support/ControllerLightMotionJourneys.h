#pragma once

// The lighting and motion tabs that the Corvat's function page shows and
// other controllers host with their own records (CorvatLightView,
// CorvatGyroscopeTab), as journeys of one setting
// (ControllerSettingJourneys.h): the stick rings' effect chosen from its
// list, the chase's background colour and a segment's solid colour picked
// on the wheel, the hot wheel's speed; what the motion sensor drives, how
// and with which key it is switched on, its sensitivity and dead zone
// stepped with the keyboard. A family gives the profile the page edits and
// what its controller holds.

#include "support/ControllerSettingJourneys.h"

#include "gamepad/LightThemes.h"
#include "gamepad/views/CustomImageView.h"
#include "gamepad/views/FunctionTopView.h"
#include "kit/CircleRingView.h"
#include "kit/ColorMapView.h"
#include "kit/ColorPicker.h"
#include "kit/KSliders.h"
#include "kit/LightRows.h"
#include "models/corvat/CorvatGyroscopeTab.h"
#include "models/corvat/CorvatKeyCatalogue.h"
#include "models/corvat/CorvatLightView.h"

#include <QColor>
#include <QTest>
#include <QtMath>

struct ControllerLightMotionSource {
    // The slot the function page opens from (the first one; the controller
    // runs another).
    QString profile;
    // What the controller holds (nothing: its block does not decode): the
    // light mode it runs, `profile`'s light themes and the first slot's
    // motion record.
    std::function<std::optional<int>(Journey &)> lightMode;
    std::function<std::optional<CorvatLightView::Themes>(Journey &)> themes;
    std::function<std::optional<SixAxisParamsRecord>(Journey &)> motion;
};

inline const QString unreadableBlock = QStringLiteral("(unreadable block)");

// The colour of a theme's 0xAARRGGBB word.
inline QColor colourOfWord(quint32 word) { return QColor(int(word >> 16 & 0xFF), int(word >> 8 & 0xFF), int(word & 0xFF)); }

// Which of a block's slots bears `name`.
template <class Block> std::optional<int> slotNamed(const Block &block, const QString &name)
{
    for (int i = 0; i < block.fileName.size(); ++i)
        if (block.fileName[i].text() == name)
            return i;
    return std::nullopt;
}

// Where the controller runs another slot than the one edited, the
// lighting tab covers itself with the hint to switch to the slot once a
// change is written; the user confirms it.
inline void confirmSlotHint(Journey &j)
{
    j.idle();
    if (j.find(QStringLiteral("确认")))
        j.click(QStringLiteral("确认"));
}

// Picks `entry` from the list under `button`, the slot hint confirmed.
inline std::function<void(Journey &)> chooseConfirmed(const QString &button, const QString &entry)
{
    return [button, entry](Journey &j) {
        chooseFromList(button, entry)(j);
        confirmSlotHint(j);
    };
}

// The row of the slider named `slider` (its title and the value beside it).
inline LightTextAndSliderView *sliderRow(Journey &j, const QString &slider, KAbstractSlider **knob = nullptr)
{
    auto *s = j.findAs<KAbstractSlider>(slider);
    if (knob)
        *knob = s;
    return s ? qobject_cast<LightTextAndSliderView *>(s->parentWidget()) : nullptr;
}

inline ControllerSettingJourney lightEffectSetting(const ControllerLightMotionSource &s)
{
    const QString tab = QStringLiteral("灯光");
    const JourneyView view{
        .name = QStringLiteral("light effect"),
        .page = [](Journey &j) -> JourneyValue {
            // The effect list's titles, by mode number from chase on.
            static const QStringList titles = {rgbTypeTitleKey(RGBType::dynamic), rgbTypeTitleKey(RGBType::hotwheel),
                                               rgbTypeTitleKey(RGBType::solid), rgbTypeTitleKey(RGBType::off)};
            return selectedNumber(j, QStringLiteral("效果"), titles, int(RGBType::dynamic));
        },
        .device = [s](Journey &j) -> JourneyValue {
            const auto mode = s.lightMode(j);
            return mode ? QString::number(*mode) : unreadableBlock;
        },
    };
    return {
        .setting = QStringLiteral("light effect"),
        .tab = tab,
        .view = view,
        .start = QString::number(int(RGBType::dynamic)),
        .changed = QString::number(int(RGBType::hotwheel)),
        .change = chooseConfirmed(QStringLiteral("效果"), QStringLiteral("风火轮")),
        // Solid colours, from the custom tab (off would write no theme).
        .changeOther = [](Journey &j) { j.click(QStringLiteral("自定义")); },
        .undo = chooseConfirmed(QStringLiteral("效果"), QStringLiteral("追光")),
        .reopen = reopenTab(s.profile, tab),
    };
}

// The light effect changed and the tab left while its write is out (its
// answer late, refused late or never given, then Back or home at once):
// the theme, the mode command and the save that follow it all reach the
// controller, or the failure is told once on the page shown, and the tab
// reopened shows what the controller runs. The change is left at once
// (the slot hint, which would come once the write has ended, is not waited
// for), so the tab goes while the theme's answer is still to come.
inline QList<JourneyRow> lightEffectOutlivingRows(DeviceType kind, const ControllerLightMotionSource &s)
{
    ControllerSettingJourney effect = lightEffectSetting(s);
    effect.change = chooseFromList(QStringLiteral("效果"), QStringLiteral("风火轮"));
    using R = OutlivingRow;
    OutlivingJourney o{
        .name = effect.setting,
        .kind = kind,
        .first = outlivingSetting(effect),
        .reopen = effect.reopen,
        .without = {R::CarouselTurned, R::FirstRefused, R::SecondRefused, R::LanguageSwitched,
                    R::UnpluggedReplugged, R::AnotherPlugged, R::RefusedLateTabShown, R::SecondThenHome,
                    R::BesideAnswered, R::BesideRefused, R::FirstRefusedBeside, R::FirstUnansweredBeside},
        .leavingRows = true,
    };
    return outlivingRows(o);
}

// A colour as its hue in degrees (red 0), to the nearest ten, the way the
// wheel places it (a colour picked on the wheel and the bytes the
// controller keeps of it may differ by a degree).
inline QString hueOf(const QColor &c) { return QString::number((c.toHsv().hsvHue() + 365) % 360 / 10 * 10); }

// A click on the wheel's map `degrees` round from its right edge (red), at
// its rim; confirmed where the controller runs another slot.
inline std::function<void(Journey &)> pickHue(int degrees)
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
        confirmSlotHint(j);
    };
}

// The chase's background colour, picked on the wheel from cyan (180).
inline ControllerSettingJourney chaseColourSetting(const ControllerLightMotionSource &s)
{
    const QString tab = QStringLiteral("灯光");
    const JourneyView view{
        .name = QStringLiteral("chase background colour"),
        .page = [](Journey &j) -> JourneyValue {
            const QList<CircleRingView *> rings = j.all<CircleRingView>();
            if (rings.isEmpty())
                return std::nullopt;
            return hueOf(rings.first()->ringColor());
        },
        .device = [s](Journey &j) -> JourneyValue {
            const auto themes = s.themes(j);
            return themes ? hueOf(colourOfWord(themes->dynamic.bgColor)) : unreadableBlock;
        },
    };
    return {
        .setting = QStringLiteral("chase colour"),
        .tab = tab,
        .view = view,
        .start = QStringLiteral("180"),
        .changed = QStringLiteral("120"),
        .change = pickHue(120),
        .changeOther = pickHue(240),
        .undo = pickHue(180),
        .reopen = reopenTab(s.profile, tab),
    };
}

// The function page's tab marked on its tab bar, by its number.
inline JourneyView functionTabShownView()
{
    return {
        .name = QStringLiteral("the tab shown"),
        .page = [](Journey &j) -> JourneyValue {
            const QList<FunctionTopView *> bars = j.all<FunctionTopView>();
            if (bars.isEmpty())
                return std::nullopt;
            return QString::number(int(bars.first()->selected()));
        },
    };
}

// On the lighting tab (`light`: its tab's type), after `first` (a mode
// chosen): the window minimised and restored: the lighting tab stays
// shown, and the window restored looks as it did (the mode kept).
inline QList<JourneyRow> lightTabAcrossMinimiseRows(FunctionType light, JourneyStep first)
{
    first.holds = QString::number(int(light));
    return {acrossMinimiseRow(QStringLiteral("the lighting tab across minimise"), {functionTabShownView()}, {first})};
}

// The custom tab (solid colours) of a controller's lighting tab.
inline JourneyStep customLightTabStep()
{
    return {.what = QStringLiteral("the custom tab"), .act = [](Journey &j) {
                j.click(QStringLiteral("自定义"));
                confirmSlotHint(j);
            }};
}

// On the lighting tab: the custom tab (solid colours) chosen and the first
// segment of the left ring selected with the keyboard, as the solid colour
// journeys start.
inline void selectFirstSolidSegment(Journey &j)
{
    j.click(QStringLiteral("自定义"));
    confirmSlotHint(j);
    j.idle();
    const QList<CircleRingView *> rings = j.all<CircleRingView>();
    ASSERT_FALSE(rings.isEmpty());
    rings.first()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(rings.first(), Qt::Key_Space);
    j.idle();
}

// The solid colour of the left ring's first segment, as its hue, picked on
// the wheel (the preset swatches only move the wheel): from the orange the
// controllers leave the factory with.
inline ControllerSettingJourney solidColourSetting(const ControllerLightMotionSource &s)
{
    const QString tab = QStringLiteral("灯光");
    const JourneyView view{
        .name = QStringLiteral("solid colour of the first segment"),
        .page = [](Journey &j) -> JourneyValue {
            const QList<CircleRingView *> rings = j.all<CircleRingView>();
            if (rings.isEmpty() || rings.first()->segmentColors().isEmpty())
                return std::nullopt;
            return hueOf(rings.first()->segmentColors().first());
        },
        .device = [s](Journey &j) -> JourneyValue {
            const auto themes = s.themes(j);
            return themes ? hueOf(colourOfWord(themes->single.color[0])) : unreadableBlock;
        },
    };
    return {
        .setting = QStringLiteral("solid colour"),
        .tab = tab,
        .view = view,
        .start = hueOf(colourOfWord(0x7E3200)),
        .changed = QStringLiteral("120"),
        .change = pickHue(120),
        .changeOther = pickHue(240),
        .undo = pickHue(20),
        .reopen = [reopen = reopenTab(s.profile, tab)](Journey &j) {
            reopen(j);
            j.idle();
            selectFirstSolidSegment(j);
        },
    };
}

// The hot wheel's speed (1-14), as the number beside its slider, stepped
// with the arrow keys from the 8 the controllers leave the factory with.
// The knob stands at a fourteenth of the speed while a position maps to a
// thirteenth of it, so the knob is not compared.
inline ControllerSettingJourney hotwheelSpeedSetting(const ControllerLightMotionSource &s)
{
    const QString tab = QStringLiteral("灯光");
    const QString slider = QStringLiteral("速率");
    const JourneyView view{
        .name = QStringLiteral("hot wheel speed"),
        .page = [slider](Journey &j) -> JourneyValue {
            if (auto *row = sliderRow(j, slider))
                return row->rightLb->text();
            return std::nullopt;
        },
        .device = [s](Journey &j) -> JourneyValue {
            const auto themes = s.themes(j);
            return themes ? QString::number(themes->hotwheel.speed) : unreadableBlock;
        },
    };
    const auto press = [slider](Qt::Key key) {
        return [slider, key](Journey &j) {
            j.pressOn(slider, key);
            confirmSlotHint(j);
        };
    };
    return {
        .setting = QStringLiteral("hot wheel speed"),
        .tab = tab,
        .view = view,
        .start = QStringLiteral("8"),
        .changed = QStringLiteral("9"),
        .change = press(Qt::Key_Right),
        .changeOther = press(Qt::Key_Right),
        .undo = press(Qt::Key_Left),
        .reopen = reopenTab(s.profile, tab),
    };
}

// What the motion sensor drives, as the effect row names it: 1 the right
// stick, 2 the left stick, 0 off, "unset" for "please choose". A record
// whose flag is not the active flag (and whose key is one the picker knows)
// is off, whatever its mapping type; else it names a stick by its mapping
// type; anything else, the active flag with nothing mapped included (as the
// controllers leave the factory), is not chosen yet. `start` is what the controller starts with;
// "off" is where the undo leads.
inline ControllerSettingJourney motionMappingSetting(const ControllerLightMotionSource &s, const QString &start)
{
    const QString tab = QStringLiteral("体感");
    const JourneyView view{
        .name = QStringLiteral("motion mapping"),
        .page = [](Journey &j) -> JourneyValue {
            static const QStringList titles = {QStringLiteral("关闭"), QStringLiteral("右摇杆"),
                                               QStringLiteral("左摇杆")};
            const JourneyValue shown = selectedNumber(j, QStringLiteral("映射"), titles, 0);
            if (shown && *shown == L(QStringLiteral("请选择")))
                return QStringLiteral("unset");
            return shown;
        },
        .device = [s](Journey &j) -> JourneyValue {
            const auto motion = s.motion(j);
            if (!motion)
                return unreadableBlock;
            if (motion->flag != CorvatGyroscopeTab::activeFlag && CorvatGyroscopeTab::keyOfBit(motion->keysMap))
                return QStringLiteral("0");
            if (motion->mappingType == 1 || motion->mappingType == 2)
                return QString::number(motion->mappingType);
            return QStringLiteral("unset");
        },
    };
    const auto choose = [](const char *title) { return chooseFromList(QStringLiteral("映射"), QString::fromUtf8(title)); };
    return {
        .setting = QStringLiteral("motion mapping"),
        .tab = tab,
        .view = view,
        .start = start,
        .changed = QStringLiteral("1"),
        .change = choose("右摇杆"),
        .changeOther = choose("左摇杆"),
        .undo = choose("关闭"),
        .undone = QStringLiteral("0"),
        .reopen = reopenTab(s.profile, tab),
    };
}

// A slider of the motion tab's tuning panel, stepped with the arrow keys
// from what the controller starts with: the sensitivity (1-10, the knob at
// a tenth of it) or the dead-zone compensation (1-100, at a hundredth).
// The page shows it as the number beside the slider; a knob that stands
// elsewhere is shown too.
enum class MotionSlider { sensitivity, deadZone };

inline ControllerSettingJourney motionSliderSetting(const ControllerLightMotionSource &s, MotionSlider which,
                                                    int start)
{
    const bool sensitivity = which == MotionSlider::sensitivity;
    const QString tab = QStringLiteral("体感");
    const QString slider = sensitivity ? QStringLiteral("Vexley灵敏度") : QStringLiteral("死区补偿");
    const QString setting = sensitivity ? QStringLiteral("motion sensitivity") : QStringLiteral("motion dead zone");
    const double scale = sensitivity ? 10 : 100;
    const JourneyView view{
        .name = setting,
        .page = [slider, scale](Journey &j) -> JourneyValue {
            KAbstractSlider *knob = nullptr;
            auto *row = sliderRow(j, slider, &knob);
            if (!row)
                return std::nullopt;
            const QString at = QString::number(qRound(knob->doubleValue() * scale));
            return at == row->rightLb->text() ? at : row->rightLb->text() + QStringLiteral(", knob at ") + at;
        },
        .device = [s, sensitivity](Journey &j) -> JourneyValue {
            const auto motion = s.motion(j);
            if (!motion)
                return unreadableBlock;
            return QString::number(sensitivity ? motion->sensitivity : motion->deadCompensate);
        },
    };
    const auto press = [slider](Qt::Key key) { return [slider, key](Journey &j) { j.pressOn(slider, key); }; };
    return {
        .setting = setting,
        .tab = tab,
        .view = view,
        .start = QString::number(start),
        .changed = QString::number(start + 1),
        .change = press(Qt::Key_Right),
        .changeOther = press(Qt::Key_Right),
        .undo = press(Qt::Key_Left),
        .reopen = reopenTab(s.profile, tab),
    };
}

// How the motion control is switched on, as the trigger mode: 1 held, 2
// pressed once and again to stop. From held, which the controllers leave
// the factory with.
inline ControllerSettingJourney motionActivationSetting(const ControllerLightMotionSource &s)
{
    const QString tab = QStringLiteral("体感");
    const QString list = QStringLiteral("开启方式");
    static const QStringList titles = {QStringLiteral("按住启用"), QStringLiteral("按下启用，再次按下关闭")};
    const JourneyView view{
        .name = QStringLiteral("motion activation"),
        .page = [list](Journey &j) { return selectedNumber(j, list, titles, 1); },
        .device = [s](Journey &j) -> JourneyValue {
            const auto motion = s.motion(j);
            return motion ? QString::number(motion->triggerMode) : unreadableBlock;
        },
    };
    return {
        .setting = QStringLiteral("motion activation"),
        .tab = tab,
        .view = view,
        .start = QStringLiteral("1"),
        .changed = QStringLiteral("2"),
        .change = chooseFromList(list, titles[1]),
        .changeOther = chooseFromList(list, titles[0]),
        .undo = chooseFromList(list, titles[0]),
        .reopen = reopenTab(s.profile, tab),
    };
}

// The key that switches the motion control on, picked in the Corvat key
// picker the key picture opens, as the picture shown: from the key of the
// bits the controller starts with (`startBits`) to A (B the other change).
// The pictures are those of the controller's platform.
inline ControllerSettingJourney motionKeySetting(const ControllerLightMotionSource &s, quint32 startBits,
                                                 GamepadMode platform)
{
    const CorvatKeyType start = CorvatGyroscopeTab::keyOfBit(startBits).value_or(CorvatKeyType::Key_N);
    const QString tab = QStringLiteral("体感");
    const auto pictureOf = [platform](CorvatKeyType key) {
        return CorvatKeys::keyConfig(key, platform).imageName.remove(QStringLiteral("Normal"));
    };
    const auto pick = [](CorvatKeyType key) {
        return [key](Journey &j) {
            j.click(QStringLiteral("gyroKeyPicture"));
            j.idle();
            j.click(QStringLiteral("chooseKey_") + CorvatKeys::caseName(key));
        };
    };
    const JourneyView view{
        .name = QStringLiteral("motion key"),
        .page = [](Journey &j) -> JourneyValue {
            if (auto *picture = qobject_cast<KeyImageView *>(j.find(QStringLiteral("gyroKeyPicture"))))
                return picture->baseImageName;
            return std::nullopt;
        },
        .device = [s, pictureOf](Journey &j) -> JourneyValue {
            const auto motion = s.motion(j);
            if (!motion)
                return unreadableBlock;
            const auto key = CorvatGyroscopeTab::keyOfBit(motion->keysMap);
            return key ? pictureOf(*key) : QStringLiteral("0x%1").arg(motion->keysMap, 0, 16);
        },
    };
    return {
        .setting = QStringLiteral("motion key"),
        .tab = tab,
        .view = view,
        .start = pictureOf(start),
        .changed = pictureOf(CorvatKeyType::Key_A),
        .change = pick(CorvatKeyType::Key_A),
        .changeOther = pick(CorvatKeyType::Key_B),
        .undo = pick(start),
        .reopen = reopenTab(s.profile, tab),
    };
}
