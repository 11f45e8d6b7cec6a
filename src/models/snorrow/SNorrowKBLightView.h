#pragma once

#include "gamepad/KSaveGamepadData.h"

#include <QWidget>

class HIDManager;

// The light tab of the SNorrow function page: the combined-effect editor or
// the per-key editor, as the edited profile says.
class SNorrowKBLightView : public QWidget
{
    Q_OBJECT
public:
    explicit SNorrowKBLightView(HIDManager *hub = nullptr, QWidget *parent = nullptr);
    ~SNorrowKBLightView() override;

    // Shows the per-key editor when `single`, else the combined one.
    void showLightView(bool single);
    // Shows the editor the edited profile selects (led_custom_enable).
    void reload();

private:
    HIDManager *m_hub = nullptr;
};
