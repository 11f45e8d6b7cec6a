#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

enum class KeyMap : qint64;

enum class ButtonState { pressed, released };

// One change of a button, D-pad direction or stick direction. `duration`
// (released) and `interval` (pressed) are the seconds since the previous
// event of any button.
struct ButtonEvent {
    QString button;
    ButtonState state = ButtonState::pressed;
    std::optional<double> duration;
    std::optional<QString> lastButton;
    std::optional<double> interval;
    friend bool operator==(const ButtonEvent &, const ButtonEvent &) = default;
};

// Turns successive controller key reports into button events:
//   0 button bits u32 | 4 left x | 5 left y | 6 right x | 7 right y |
//   8 right trigger | 9 left trigger   (at least 11 bytes)
// Buttons are named after the KeyMap bits (A/B and X/Y swapped on the
// XInput platform), the D-pad as one of eight directions, each stick as up
// to two of "JoyL"/"JoyR" + Left/Right/Up/Down outside a dead zone of 60.
// Trigger and stick values also go to the handlers of GamepadManager.
// Times are on the scheduler's clock (milliseconds).
class KeyJoyManager
{
public:
    struct State {
        bool isPressed = false;
        std::optional<qint64> pressTime;
    };
    struct LastPress {
        QString name;
        qint64 time = 0;
    };

    // Unused by the decoding; kept as the record has it.
    QByteArray buffer = QByteArray(13, '\0');
    QHash<QString, State> buttonStates;
    std::optional<QString> lastDPadDirection;
    std::optional<LastPress> lastPressedButton;
    std::function<void(const ButtonEvent &)> onButtonEvent;

    // Buttons, D-pad, triggers and both sticks.
    void handleKeyAndJoyReport(const QByteArray &data);
    // The same without the sticks (arcade controllers).
    void handleKeyReport(const QByteArray &data);
    // Restarts the timing: pressed buttons and the last press count from now.
    void resetPressTimes();

    bool isPressed(const QString &name) const { return buttonStates.value(name).isPressed; }

    // The event name of a KeyMap case ("Unknown" for cases without events).
    static QString buttonName(KeyMap key);
    // Directions of a stick position (centre 128, dead zone 60).
    static QSet<QString> stickDirections(int x, int y);

    // Clock for event times (milliseconds); the scheduler's clock by default.
    std::function<qint64()> clock;

private:
    void decode(const QByteArray &data, bool sticks);
    void updateButtons(quint32 keys);
    void updateButtonState(const QString &name, bool pressed);
    void updateDPad(quint32 keys);
    void updateStick(const QString &side, int x, int y);
    QSet<QString> pressedDirections(const QString &prefix) const;
    qint64 now() const;
};
