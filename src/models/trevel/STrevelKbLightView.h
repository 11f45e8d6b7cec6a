#pragma once

#include "gamepad/KSaveGamepadData.h"

#include <QWidget>

class HIDManager;

// The light tab of the Trevel function page: effects, colours, brightness,
// speed, direction and per-key colours.
class STrevelKbLightView : public QWidget
{
    Q_OBJECT
public:
    explicit STrevelKbLightView(HIDManager *hub = nullptr, QWidget *parent = nullptr);
    ~STrevelKbLightView() override;

    // Shows the edited profile's lighting.
    void reload();

private:
    HIDManager *m_hub = nullptr;
};
