#pragma once

#include "gamepad/ControllerKeyCatalogue.h"
#include "gamepad/ControllerMacroTransfer.h"
#include "gamepad/SlotFieldWriter.h"
#include "gamepad/views/ControllerChooseKeyView.h"
#include "gamepad/views/ControllerWrites.h"
#include "gamepad/views/FunctionTabPage.h"

#include <QList>
#include <QMap>
#include <QSize>
#include <QPointer>

#include <functional>
#include <optional>
#include <utility>

class KImageView;
class KLineView;
class KTitleBackGroundButton;
class KeyImageView;
class TabScroll;

// What a controller family's mapping tab needs: its key catalogue and
// field profile (the remap goes through SlotFieldWriter), its pictures,
// how a key picture is made, which keys the chooser offers and, where the
// family has them, its star and turbo keys (on the Switch the star key is
// the screenshot key, which the turbo function replaces).
struct MappingViewProfile {
    ControllerFieldProfile fields;
    // The controller picture of the front (false) or the back (true).
    std::function<QString(bool back)> picture;
    std::function<KeyImageView *(quint8 key, bool chooser, QWidget *parent)> makeKeyImage;
    // The keys the chooser offers when `key` is edited, in tile order.
    std::function<QList<quint8>(quint8 key, GamepadMode platform)> chooserKeys;
    // Optional: how the chooser looks when `key` is edited (unset: plain).
    std::function<ControllerChooseKeyLook(quint8 key)> chooserLook;
    // Optional: a key-map entry that differs from its default yet counts
    // as unchanged (not highlighted), by position and function.
    std::function<bool(int position, KeyMap function)> unchangedEntry;
    std::optional<quint8> starKey;
    std::optional<quint8> turboKey;
    // The controller picture's size and its top in the tab.
    QSize pictureSize{480, 315};
    int pictureTop = 84;

    const ControllerKeyCatalogue &keys() const { return *fields.keys; }
};

// The key-mapping tab of a controller's function page: the controller's
// front or back picture, one small key picture per key of that side in a
// column left or right of it, each joined to its key by a connector line,
// and two buttons that switch sides. The views are made once; the side
// switch shows and hides them, and their states come from the profile in
// KSaveGamepadData (refreshFromModel):
// - a remapped key shows its new function's picture in the Selection state
//   and its line highlighted;
// - a key bound to a macro read from the controller shows the macro mark
//   ("mapping_m1_Selection" for the first bound macro ... "mapping_m5_"
//   for the fifth and later).
// Clicking a key opens the key chooser over the function page; the chosen
// function is written through the connected controller's write session
// (the controller's slot when KSaveKeyData::isNeedSync, the memory always)
// and shown at once; the write is the session's, so leaving the tab or the
// page never ends it, and a remap still waiting for a macro walk when the
// tab goes is handed to the session then. The
// controller's macros are read on show and after writes, one walk at a
// time; writes asked for during a walk wait for its end. The tab wants no
// live-input poll.
class UnknownValueNote;

class ControllerMappingView : public FunctionTabPage
{
    Q_OBJECT
public:
    static constexpr quint32 macroRecordFlag = 0x20200911;

    explicit ControllerMappingView(MappingViewProfile profile, QWidget *parent = nullptr);
    ~ControllerMappingView() override;

    const MappingViewProfile &profile() const { return m_profile; }

    KTitleBackGroundButton *frontBtn;
    KTitleBackGroundButton *backBtn;
    KImageView *controllerImg;
    // False: the front is shown.
    bool side = false;
    // The remapped slots of the current profile: (key-map position, function).
    QList<std::pair<int, KeyMap>> changeKey;
    // The macros read from the controller (those with steps).
    QList<ControllerMacro> macroArrs;

    // The key picture and line of `key` (nullptr for a key never drawn).
    KeyImageView *keyImage(quint8 key) const;
    KLineView *lineView(quint8 key) const;
    // The chooser while one is open.
    ControllerChooseKeyView *chooser() const { return m_chooser; }

    void switchSide(bool back);
    // Opens the chooser for `key` over the function page.
    void showKeyChooser(quint8 key);
    // The chooser's result: shows the choice on `clicked`'s picture and
    // writes it.
    void handleKeyChosen(quint8 chosen, quint8 clicked);
    // Reads the controller's macros again (after the running walk, if one
    // runs).
    void reloadMacros();
    bool isReadingMacros() const { return m_walking; }
    // The connected controller's writer of the key map (it outlives the
    // tab: asked again for each write).
    SlotFieldWriter &writer() { return ControllerWrites::writer(m_profile.fields, {}, {}, this); }

    // The positions of `keyMap` whose value differs from `platform`'s
    // default table (and is a known function), with that function.
    QList<std::pair<int, KeyMap>> changedKeys(const QList<quint32> &keyMap, GamepadMode platform) const;
    // The button functions whose bits `mask` has, in case order.
    static QList<KeyMap> keysInMask(quint32 mask);

    void tabShown() override;
    void tabHidden() override;
    void refreshFromModel() override;
    bool wantsInputPoll() const override { return false; }

signals:
    // A write through this tab ended (saved, stored only, or failed).
    void remapFinished(const SlotFieldWriter::Result &result);
    // A macro walk ended and its marks are shown.
    void macrosShown();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct KeyViews {
        KeyImageView *image = nullptr;
        KLineView *line = nullptr;
        KeyPlacement placement = KeyPlacement::hidden;
    };

    void buildKeys();
    void layoutViews();
    void applySide();
    void applyKeyStates();
    void startWalk();
    void walkEnded(const ControllerMacroTransfer::WalkOutcome &outcome);
    void remap(KeyMap source, KeyMap target);
    void writeEnded(const SlotFieldWriter::Result &result);
    GamepadMode platform() const;
    bool isSwitch() const;
    bool onShownSide(KeyPlacement placement) const;

    MappingViewProfile m_profile;
    // Scrolls the tab when it is shorter than its layout.
    TabScroll *m_scroll;
    ControllerMacroTransfer m_macros;
    QMap<quint8, KeyViews> m_views;
    QPointer<ControllerChooseKeyView> m_chooser;
    // A walk is wanted once the running walk or the writes end.
    bool m_walkWanted = false;
    // Remaps chosen during a walk, sent once it ends.
    QList<std::pair<KeyMap, KeyMap>> m_waitingRemaps;
    bool m_shown = false;
    // A macro walk is on its way.
    bool m_walking = false;
    // Says when what the controller holds of a key is not known.
    UnknownValueNote *m_unknownNote = nullptr;
};
