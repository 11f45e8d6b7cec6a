#pragma once

#include "models/snorrow/SNorrowKBPages.h"

#include "keyboard/views/LightKeyGrid.h"

#include <QPointer>

#include <functional>

class DeviceHub;

// The key grid of the SNorrow keyboard's per-key light page: the family's
// layout with the LEDs of its light block (the SNorrow's 68-key picture and
// 72 LEDs; the space bar lights five), no accessory pad keys.
//
// A second after it is first shown it switches the keyboard's key reports
// on (0x08 with 1), so that holding the keyboard's left Command key (key
// index 3) adds clicked keys to the choice. The switch is left out while
// the page's own transfer talks to the keyboard (`isBusy`) or another key
// report switch is under way: the page switches reports on itself when its
// transfer ends.
class SNorrowKBLightKBDownView : public LightKeyGrid
{
public:
    static constexpr int reportsOnDelayMs = 1000;

    explicit SNorrowKBLightKBDownView(DeviceHub *hub = nullptr, QWidget *parent = nullptr,
                                      const SNorrowKBPages &pages = SNorrowKBPages::sNorrow());

    // True while the owning page's own transfer runs.
    std::function<bool()> isBusy;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void switchReportsOn();

    QPointer<DeviceHub> m_hub;
    SNorrowKBPages m_pages;
    bool m_scheduled = false;
};
