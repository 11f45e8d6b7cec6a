#pragma once

#include "gamepad/KSaveGamepadData.h"

#include <QWidget>

class DeviceHub;
class KLayerView;
class QLabel;
class STrevelBasicModePanel;
class STrevelCustomModePanel;
class STrevelKeyboardLayout;
class STrevelLightEditor;
class STrevelLightRightPanel;
class STrevelLightTabBar;
class STrevelLightToolbar;
class TabScroll;
class STrevelSegmentedControl;
class STrevelToggleSwitch;

// The light tab of the Trevel function page: effects, colours, brightness,
// speed, direction and per-key colours.
//
// The keyboard picture and its toolbar on top; below, the left card (tabs,
// the lighting switch, the basic / custom choice and the panel of that
// mode) and the right card (brightness, speed, direction). What the page
// edits and writes lives in its STrevelLightEditor; the page shows the
// editor's state and passes the user's actions to it. Built once; reload()
// shows the profile being edited.
class STrevelKbLightView : public QWidget
{
    Q_OBJECT
public:
    explicit STrevelKbLightView(DeviceHub *hub = nullptr, QWidget *parent = nullptr);
    ~STrevelKbLightView() override;

    // Shows the edited profile's lighting.
    void reload();
    // The controls follow the editor's record and mode.
    void refreshUI();

    STrevelLightEditor *editor() const { return m_editor; }
    STrevelKeyboardLayout *keyboardLayout() const { return m_keyboard; }
    STrevelLightToolbar *toolbar() const { return m_toolbar; }
    STrevelLightTabBar *tabBar() const { return m_tabBar; }
    STrevelToggleSwitch *effectSwitch() const { return m_effectSwitch; }
    STrevelSegmentedControl *modeSegmented() const { return m_mode; }
    STrevelBasicModePanel *basicModePanel() const { return m_basic; }
    STrevelCustomModePanel *customModePanel() const { return m_custom; }
    STrevelLightRightPanel *rightPanel() const { return m_right; }
    int currentTab() const { return m_currentTab; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Leaving the tab or the page: an edit still waiting is written.
    void hideEvent(QHideEvent *event) override;

private:
    void setupUI();
    void bindCallbacks();
    void reapplyKeyFlags();
    // A hue or saturation change in custom mode.
    void pickerChanged();
    void layoutLeftCard();

    DeviceHub *m_hub = nullptr;
    STrevelLightEditor *m_editor;
    STrevelKeyboardLayout *m_keyboard = nullptr;
    STrevelLightToolbar *m_toolbar = nullptr;
    STrevelLightTabBar *m_tabBar = nullptr;
    KLayerView *m_leftCard = nullptr;
    STrevelLightRightPanel *m_right = nullptr;
    // Scrolls the page when it leaves the cards less than their least height.
    TabScroll *m_scroll = nullptr;
    QLabel *m_effectSwitchLabel = nullptr;
    STrevelToggleSwitch *m_effectSwitch = nullptr;
    STrevelSegmentedControl *m_mode = nullptr;
    STrevelBasicModePanel *m_basic = nullptr;
    STrevelCustomModePanel *m_custom = nullptr;
    int m_currentTab = 0;
};
