#pragma once

#include "models/plinket_pro/PlinketProKeyType.h"

#include "gamepad/ControllerKeyCatalogue.h"
#include "gamepad/views/ControllerMacroTabPage.h"

#include <QList>

class PlinketProButtonView;
class PlinketProConfigManager;
class KShowView;
class QLabel;

// The PlinketPro's macro tab: the shared controller macro tab over the
// PlinketPro's picture, with one button on each key that has a place on it
// (hover shows what the key does: its macro, its combo or what it sends).
// Its macros go through the PlinketPro transport into the bind table of the
// edited slot (1136 + 216 x slot); unbound macros stay in the
// "PlinketProMacro_<mode>" cache. On X-input the X/Y and A/B bits are
// exchanged. Binding a macro to a combo's trigger key switches that combo
// off once the macro is written. The macros are read when the tab shows
// and after every change, one read at a time.
class PlinketProMacroView : public ControllerMacroTabPage
{
    Q_OBJECT
public:
    // `config` nullptr: the program's configuration manager and transport.
    explicit PlinketProMacroView(PlinketProConfigManager *config = nullptr, QWidget *parent = nullptr);

    static ControllerMacroProfile profile(PlinketProConfigManager *config = nullptr);
    // The PlinketPro's keys as a catalogue (numbered in PlinketProKeyType order).
    static const ControllerKeyCatalogue &catalogue();
    // "plinketPro_S_Home" / "plinketPro_X_Home" (+ "_white" for the white
    // edition) by platform.
    static QString pictureName(int colourVariant, GamepadMode platform);
    // The keys a changed key shows as such: remapped, bound to a macro of
    // the slot's table or a combo's trigger.
    static QSet<KeyMap> changedKeys();

    // Picks a key as its button's click does.
    void clickKey(PlinketProKeyType key);
    // The hover caption of `key` (two lines).
    QStringList captionFor(PlinketProKeyType key) const;
    const QList<PlinketProButtonView *> &buttons() const { return m_buttons; }
    KShowView *caption() const { return m_caption; }

private:
    void buildButtons();
    void refreshButtons();
    void showCaption(PlinketProButtonView *button, bool entered);

    QList<PlinketProButtonView *> m_buttons;
    // Each key's title under its button, for a picture without artwork.
    QList<QLabel *> m_badges;
    KShowView *m_caption;
};
