#pragma once

#include "gamepad/KSaveGamepadData.h"
#include "keyboard/KeyCatalogue.h"
#include "keyboard/KeyLayouts.h"
#include "keyboard/KeyboardEnums.h"
#include "keyboard/views/KeyboardKeyPicture.h"
#include "kit/KeyPictureButtons.h"
#include "models/pavlin_keyboard/PavlinMacroManager.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class CustomButton;
class KCricleButton;
class KImageView;
class KShowView;
class QLabel;
class TabScroll;

// The lower panel of the Pavlin keyboard's function page in its key, macro
// and volume tabs: the keyboard picture with a button over every key, the
// picture of the four super-key ports (A, B, X, Y) with round buttons over
// them, the two pads of a Quorl accessory on the chosen port, a hint at the
// keyboard's config key and a two-line tooltip over the key under the
// pointer.
//
// A click (key and macro tabs) selects a key: its firmware key index goes
// to KData (keyCode, realKeyCode) and the key to the key-click slot, where
// the left panel takes it up. Every key with an assignment is marked. The
// keyboard's live super-key reports light the port and pad being pressed.
// The panel sends nothing to the keyboard.
//
// Built once; refresh() rebuilds the picture from the current model (key
// names of KeyClass, the edited profile, the macro manager's macros) with
// all selections cleared, and puts the panel's closures into the shared
// slots again (the panel shown last owns them). Its closures hold the
// panel weakly and do nothing once it is gone. GUI thread only.
class FunctionDownView : public QWidget
{
    Q_OBJECT
public:
    // The tooltip of a key: its two lines and, when the rule that made
    // them decides it, KeyClass's symbol flag.
    using TipLines = KeyTip;

    // The eight accessory pad keys: A P1, A P2, B P1, B P2, X P1, X P2, Y P1, Y P2.
    static const QList<KeyConfig> &quorlCases();

    explicit FunctionDownView(PavlinMacroManager *macros = nullptr, QWidget *parent = nullptr);
    ~FunctionDownView() override;

    // The page's tab; setFunctionType() sets it and applies it.
    FunctionType functionType = FunctionType::key;
    void setFunctionType(FunctionType type);
    // The macros the tooltip names (the function page's manager); its
    // completion slot is taken by the panel.
    void setMacroManager(PavlinMacroManager *macros);
    PavlinMacroManager *macroManager() const { return m_macros; }

    // Rebuilds the panel from the model (see above).
    void refresh();

    // Shows and hides the panel's parts for `functionType`.
    virtual void applyFunctionType();
    // Installs the macro-complete, super-key and refresh-key closures.
    virtual void installHandlers();
    // Lights the port and pad key of a pressed super key.
    virtual void highlightSuperKey(SuperFunctionKey key);
    // The super-key area of a chosen port (true) or the no-port hint (false).
    virtual void showSuperKeyArea(bool portChosen);
    // Builds the picture, texts, covers, tooltip and key buttons.
    virtual void buildKeyPicture();
    // Builds the five port circles and the five indicator circles.
    virtual void buildSuperKeyCircles();
    // Marks every key that has an assignment.
    virtual void markAssignedKeys();
    // The layout table of the picture's keys.
    virtual KeyLayoutTable layoutTable() const;

    // The widgets' closures: the pointer entered or left a key, a key was
    // clicked, a port circle was clicked (0-3 A, B, X, Y; 4 none).
    void showKeyTip(KeyConfig key, bool entered, CustomButton *button);
    void selectKey(KeyConfig key, CustomButton *button);
    void selectSuperKeyPort(int type);

    // The tooltip of `key` from the current model.
    TipLines tipFor(KeyConfig key) const;
    // The key the panel's keyboard focus is on (arrow keys move it, Space
    // or Enter clicks it); nothing before the first key press.
    CustomButton *focusedButton() const;

    // The parts (for the page's keyboard habits and for tests).
    KShowView *tooltip() const { return m_ss; }
    CustomButton *currentShownButton() const { return m_currentShownButton; }
    const QList<CustomButton *> &keyButtons() const { return m_btnArrs; }
    const QList<CustomButton *> &padButtons() const { return m_quorlArrs; }
    const QList<KCricleButton *> &portCircles() const { return m_abxyArrs; }
    const QList<KCricleButton *> &indicatorCircles() const { return m_minitorabxyArrs; }
    CustomButton *buttonFor(KeyConfig key) const;
    bool isPortChosen() const { return m_portChosen; }
    QWidget *superKeyArea() const { return m_abBgVidw; }
    QWidget *volumeCover() const { return m_volumeCoverView; }

    QSize sizeHint() const override { return {1000, 600}; }

signals:
    // A key was chosen on the picture (after KData and the key-click slot).
    void keyChosen(KeyConfig key);

protected:
    // The layout-edition panel's placement differences.
    virtual QPoint circleShift() const { return {}; }
    virtual bool macroByKeyList() const { return false; }

    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void retranslate();
    void applyStatus(const QList<CustomButton *> &buttons, bool on);
    void clearStatus(const QList<KCricleButton *> &circles);
    KeyLayoutInfo layoutOf(KeyConfig key) const;
    std::optional<TipLines> macroTip(const KeyLayoutInfo &info) const;
    void moveFocus(int step);
    void placeFocusRing();

    QPointer<PavlinMacroManager> m_macros;
    KShowView *m_ss = nullptr;
    // Scrolls the picture and the port area below it when the page leaves
    // them less height.
    TabScroll *m_scroll = nullptr;
    QPointer<CustomButton> m_currentShownButton;
    QList<CustomButton *> m_btnArrs;
    QList<KCricleButton *> m_abxyArrs;
    QList<KCricleButton *> m_minitorabxyArrs;
    QList<CustomButton *> m_quorlArrs;
    QLabel *m_tipNoChooseLb = nullptr;
    QWidget *m_noChooseView = nullptr;
    QWidget *m_volumeCoverView = nullptr;
    QWidget *m_fnCoverView = nullptr;
    QLabel *m_tipLb = nullptr;
    QLabel *m_bottomShowLb = nullptr;
    QLabel *m_configShowLb = nullptr;
    QWidget *m_configLine = nullptr;
    KImageView *m_configCricle = nullptr;
    KImageView *m_abxyImg = nullptr;
    QWidget *m_abBgVidw = nullptr;
    QWidget *m_keyPicture = nullptr;
    QWidget *m_focusRing = nullptr;
    int m_focusIndex = -1;
    bool m_portChosen = false;
};

// The same panel for the keyboard's layout editions (UK, German, French,
// Spanish): the edition's layout table, macros recognised by the keys their
// record lists, the circles placed for the edition's port picture.
class UKFunctionDownView : public FunctionDownView
{
    Q_OBJECT
public:
    explicit UKFunctionDownView(PavlinMacroManager *macros = nullptr, QWidget *parent = nullptr);

    KeyLayoutTable layoutTable() const override;

protected:
    QPoint circleShift() const override;
    bool macroByKeyList() const override { return true; }
};
