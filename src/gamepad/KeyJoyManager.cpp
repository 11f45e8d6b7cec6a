#include "gamepad/KeyJoyManager.h"

#include "device/GamepadManager.h"

#include "device/ByteReader.h"
#include "device/GamepadEnums.h"
#include "platform/Logging.h"
#include "platform/Scheduler.h"

#include <cmath>

namespace {
constexpr int kReportMin = 11;
constexpr int kDeadZone = 60;
constexpr double kPi = 3.141592653589793;
const QStringList kDirections = {QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Up"),
                                 QStringLiteral("Down")};

bool isDPad(KeyMap k)
{
    return k == KeyMap::K_Right || k == KeyMap::K_Left || k == KeyMap::K_Down || k == KeyMap::K_Up;
}
} // namespace

qint64 KeyJoyManager::now() const { return clock ? clock() : Scheduler::instance()->now(); }

QString KeyJoyManager::buttonName(KeyMap key)
{
    const bool xinput = GamepadManager::shared().currentPlatform == GamepadMode::xinputMode;
    switch (key) {
    case KeyMap::K_Start:
        return QStringLiteral("Start");
    case KeyMap::K_L3:
        return QStringLiteral("L3");
    case KeyMap::K_R3:
        return QStringLiteral("R3");
    case KeyMap::K_Select:
        return QStringLiteral("Select");
    case KeyMap::K_X:
        return xinput ? QStringLiteral("Y") : QStringLiteral("X");
    case KeyMap::K_Y:
        return xinput ? QStringLiteral("X") : QStringLiteral("Y");
    case KeyMap::K_Right:
        return QStringLiteral("Right");
    case KeyMap::K_Left:
        return QStringLiteral("Left");
    case KeyMap::K_Down:
        return QStringLiteral("Down");
    case KeyMap::K_Up:
        return QStringLiteral("Up");
    case KeyMap::K_L1:
        return QStringLiteral("L1");
    case KeyMap::K_R1:
        return QStringLiteral("R1");
    case KeyMap::K_B:
        return xinput ? QStringLiteral("A") : QStringLiteral("B");
    case KeyMap::K_A:
        return xinput ? QStringLiteral("B") : QStringLiteral("A");
    case KeyMap::K_L2:
        return QStringLiteral("L2");
    case KeyMap::K_R2:
        return QStringLiteral("R2");
    case KeyMap::K_Home:
        return QStringLiteral("Home");
    case KeyMap::K_P3:
        return QStringLiteral("P3");
    case KeyMap::K_P1:
        return QStringLiteral("P1");
    case KeyMap::K_P2:
        return QStringLiteral("P2");
    case KeyMap::K_Star:
        return QStringLiteral("Star");
    case KeyMap::K_P4:
        return QStringLiteral("P4");
    default:
        return QStringLiteral("Unknown");
    }
}

void KeyJoyManager::handleKeyAndJoyReport(const QByteArray &data) { decode(data, true); }

void KeyJoyManager::handleKeyReport(const QByteArray &data) { decode(data, false); }

void KeyJoyManager::decode(const QByteArray &data, bool sticks)
{
    if (data.size() < kReportMin) {
        debugLog() << "data -- short";
        return;
    }
    ByteReader r(data);
    const quint32 keys = r.u32();
    const int leftX = r.u8();
    const int leftY = r.u8();
    const int rightX = r.u8();
    const int rightY = r.u8();
    const int rightTrigger = r.u8();
    const int leftTrigger = r.u8();

    updateButtons(keys);

    GamepadManager &gm = GamepadManager::shared();
    if (gm.handlerTrigger)
        gm.handlerTrigger(leftTrigger, rightTrigger);
    if (!(keys & quint32(rawValue(KeyMap::K_L2))))
        updateButtonState(QStringLiteral("L2"), gm.isRecordMacro && leftTrigger != 0);
    if (!(keys & quint32(rawValue(KeyMap::K_R2))))
        updateButtonState(QStringLiteral("R2"), gm.isRecordMacro && rightTrigger != 0);
    updateDPad(keys);
    if (sticks) {
        updateStick(QStringLiteral("Left"), leftX, leftY);
        updateStick(QStringLiteral("Right"), rightX, rightY);
    }
}

void KeyJoyManager::updateButtons(quint32 keys)
{
    for (KeyMap k : allKeyMaps()) {
        if (isDPad(k))
            continue;
        const quint32 bit = quint32(rawValue(k));
        if ((k == KeyMap::K_L2 || k == KeyMap::K_R2) && !(keys & bit))
            continue;
        const QString name = buttonName(k);
        if (name == QLatin1String("Unknown"))
            continue;
        updateButtonState(name, (keys & bit) != 0);
    }
}

void KeyJoyManager::updateButtonState(const QString &name, bool pressed)
{
    if (buttonStates.value(name).isPressed == pressed)
        return;
    const qint64 t = now();
    ButtonEvent event;
    event.button = name;
    if (pressed) {
        buttonStates.insert(name, State{true, t});
        event.state = ButtonState::pressed;
        if (lastPressedButton) {
            event.lastButton = lastPressedButton->name;
            event.interval = double(t - lastPressedButton->time) / 1000.0;
        }
    } else {
        buttonStates.insert(name, State{false, std::nullopt});
        event.state = ButtonState::released;
        event.duration = double(t - (lastPressedButton ? lastPressedButton->time : t)) / 1000.0;
    }
    if (onButtonEvent)
        onButtonEvent(event);
    lastPressedButton = LastPress{name, t};
}

void KeyJoyManager::updateDPad(quint32 keys)
{
    const bool up = keys & quint32(rawValue(KeyMap::K_Up));
    const bool down = keys & quint32(rawValue(KeyMap::K_Down));
    const bool left = keys & quint32(rawValue(KeyMap::K_Left));
    const bool right = keys & quint32(rawValue(KeyMap::K_Right));
    QString dir;
    if (up)
        dir = left ? QStringLiteral("LeftUp") : right ? QStringLiteral("UpRight") : QStringLiteral("Up");
    else if (down)
        dir = left ? QStringLiteral("DownLeft") : right ? QStringLiteral("RightDown") : QStringLiteral("Down");
    else
        dir = left ? QStringLiteral("Left") : right ? QStringLiteral("Right") : QStringLiteral("None");

    if (lastDPadDirection == dir)
        return;
    if (lastDPadDirection && *lastDPadDirection != QLatin1String("None"))
        updateButtonState(*lastDPadDirection, false);
    if (dir != QLatin1String("None"))
        updateButtonState(dir, true);
    lastDPadDirection = dir;
}

QSet<QString> KeyJoyManager::stickDirections(int x, int y)
{
    const int dx = x - 128;
    const int dy = 128 - y;
    if (std::abs(dx) <= kDeadZone && std::abs(dy) <= kDeadZone)
        return {};
    const double a = std::atan2(double(dy), double(dx)) * 180.0 / kPi;
    QSet<QString> out;
    if (a > -55 && a <= 55) {
        out.insert(QStringLiteral("Right"));
        if (a > 10)
            out.insert(QStringLiteral("Up"));
        if (a < -10)
            out.insert(QStringLiteral("Down"));
    } else if (a > 35 && a <= 145) {
        out.insert(QStringLiteral("Up"));
        if (a < 80)
            out.insert(QStringLiteral("Right"));
        if (a > 100)
            out.insert(QStringLiteral("Left"));
    } else if (a > -145 && a <= -35) {
        out.insert(QStringLiteral("Down"));
        if (a < -100)
            out.insert(QStringLiteral("Left"));
        if (a > -80)
            out.insert(QStringLiteral("Right"));
    } else {
        out.insert(QStringLiteral("Left"));
        if (a > 0 && a < 170)
            out.insert(QStringLiteral("Up"));
        if (a < 0 && a > -170)
            out.insert(QStringLiteral("Down"));
    }
    return out;
}

QSet<QString> KeyJoyManager::pressedDirections(const QString &prefix) const
{
    QSet<QString> out;
    for (const QString &d : kDirections)
        if (isPressed(prefix + d))
            out.insert(d);
    return out;
}

void KeyJoyManager::updateStick(const QString &side, int x, int y)
{
    const QSet<QString> current = stickDirections(x, y);
    const QString prefix = side == QLatin1String("Left") ? QStringLiteral("JoyL") : QStringLiteral("JoyR");
    const QSet<QString> previous = pressedDirections(prefix);
    // A fixed order keeps the events reproducible.
    for (const QString &d : kDirections)
        if (previous.contains(d) && !current.contains(d))
            updateButtonState(prefix + d, false);
    for (const QString &d : kDirections)
        if (current.contains(d) && !previous.contains(d) && !isPressed(prefix + d))
            updateButtonState(prefix + d, true);

    GamepadManager &gm = GamepadManager::shared();
    const auto &handler = side == QLatin1String("Left") ? gm.handlerLeftJoy : gm.handlerRightJoy;
    if (handler)
        handler(x, y);
}

void KeyJoyManager::resetPressTimes()
{
    const qint64 t = now();
    for (auto it = buttonStates.begin(); it != buttonStates.end(); ++it)
        if (it->isPressed)
            it->pressTime = t;
    if (lastPressedButton)
        lastPressedButton->time = t;
}
