#pragma once

#include "models/snorrow/SNorrowKBPages.h"

#include "gamepad/KSaveGamepadData.h"

#include <QPointer>
#include <QWidget>

class DeviceHub;
class SNorrowKBCombineLightView;
class SNorrowKBSingleLightView;

// The light tab of the SNorrow function page: the combined-effect editor or
// the per-key editor, exactly one on screen, filling the tab below a
// 20-point margin. reload() (and every show of the tab, but the window's
// restoring from minimised) shows the per-key editor exactly when the
// edited profile's led_custom_enable is 1; each editor's mode tab swaps to
// the other one until the next reload.
// Both editors are built once, with the container. GUI thread only.
class SNorrowKBLightView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int topMargin = 20;

    explicit SNorrowKBLightView(DeviceHub *hub = nullptr, QWidget *parent = nullptr,
                                const SNorrowKBPages &pages = SNorrowKBPages::sNorrow());
    ~SNorrowKBLightView() override;

    // Shows the per-key editor when `single`, else the combined one.
    void showLightView(bool single);
    // Shows the editor the edited profile selects (led_custom_enable).
    void reload();

    SNorrowKBCombineLightView *lightView() const { return m_lightView; }
    SNorrowKBSingleLightView *singlelightView() const { return m_singlelightView; }
    // The editor on screen (the one that shows with the container).
    QWidget *shownEditor() const;

    // The editor is chosen before the container shows, so the one not
    // wanted never starts its traffic.
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    DeviceHub *m_hub = nullptr;
    SNorrowKBCombineLightView *m_lightView = nullptr;
    SNorrowKBSingleLightView *m_singlelightView = nullptr;
};
