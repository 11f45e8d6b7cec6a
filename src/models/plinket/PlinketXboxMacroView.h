#pragma once

#include "gamepad/ControllerKeyCatalogue.h"
#include "models/plinket/PlinketXboxKeyType.h"
#include "gamepad/views/ControllerMacroTabPage.h"

#include <QList>
#include <QStringList>

#include <optional>
#include <utility>

class DeviceHub;
class KImageView;
class KShowView;
class PlinketButtonView;
class QLabel;

// The PlinketXbox function page's macro tab: the shared controller macro
// tab over the arcade controller's picture (580 x 387, "Home_Plinket" on
// the Switch platform, "Home_Plinket_X" otherwise), one button on every key
// that has a marker, and the hint pointing at the configuration key.
//
// The macros are the controller's (read on show and after every save, one
// read at a time) merged by name with the "PlinketMacro_<mode>" cache;
// binding and unbinding go through the combined write (table, erase,
// steps), an edit keeps its region, a rename or a delete rewrites a table
// of four entries whose count names the macros on the controller, and
// every write ends with the save command and one read. Changes reach the
// controller only while KSaveKeyData::isNeedSync is set and the slot is
// 0-2; a stored profile's tab shows the cached macros and refuses what
// would change the controller with a message.
//
// Keys light up when the slot's key map sends them as something else or a
// macro read from the controller starts them; hovering (or focusing) a key
// shows what it does: its macro, or the key it sends. GUI thread only.
class PlinketXboxMacroView : public ControllerMacroTabPage
{
    Q_OBJECT
public:
    // `hub` nullptr: the program's hub.
    explicit PlinketXboxMacroView(DeviceHub *hub = nullptr, QWidget *parent = nullptr);

    static ControllerMacroProfile profile(DeviceHub *hub = nullptr);
    // The arcade controller's keys as a catalogue (PlinketXboxKeyType order).
    static const ControllerKeyCatalogue &catalogue();
    static QString pictureName(GamepadMode platform);

    // The key map positions that send something other than their default
    // on `platform`: as another key, or as a stick direction (Key_N for a
    // value that is neither). A back key (P1-P4) sending nothing is left out.
    struct RemappedKeys {
        QList<std::pair<int, KeyMap>> toKeys;
        QList<std::pair<int, PlinketXboxKeyType>> toSticks;
    };
    static RemappedKeys remappedKeys(const MapKeyRecord &mapping, GamepadMode platform);
    // The stick direction a mapping value sends, if it is one.
    static std::optional<PlinketXboxKeyType> stickDirection(quint32 value);
    // The key that key map position `position` belongs to on `platform`.
    static std::optional<PlinketXboxKeyType> positionKey(int position, GamepadMode platform);

    // The keys lit now: remapped keys, then keys started by a macro read
    // from the controller.
    QList<PlinketXboxKeyType> litKeys() const;
    // What hovering `key` shows: the upper and the lower line.
    QStringList tooltipFor(PlinketXboxKeyType key) const;

    // Picks `key` as its button's click does.
    void clickKey(PlinketXboxKeyType key);

    void tabShown() override;
    void tabHidden() override;

    const QList<PlinketButtonView *> &buttons() const { return m_buttons; }
    KShowView *tooltip() const { return m_tooltip; }
    QLabel *hintLabel() const { return m_hint; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildButtons();
    void refreshButtons();
    void layoutHint();
    void showTooltip(PlinketButtonView *button, bool entered);

    QList<PlinketButtonView *> m_buttons;
    // Each key's title under its button.
    QList<QLabel *> m_badges;
    KShowView *m_tooltip;
    PlinketButtonView *m_tooltipOwner = nullptr;
    QLabel *m_hint;
    QWidget *m_hintLine;
    KImageView *m_hintCircle;
};
