#pragma once

#include "kit/KTextButtons.h"

#include <QColor>

// The update pages' action button ("Update", "Refresh", "Try again"): a
// title button in the accent colour with dark text, so that a button that
// works reads as one (the grey title button reads as switched off), lighter
// under the pointer; while switched off (setIsEnabled(false)) it shows the
// title button's disabled look.
class UpdateActionButton : public KTitleButton
{
    Q_OBJECT
public:
    explicit UpdateActionButton(QWidget *parent = nullptr);

    static QColor fill() { return QColor(0x80, 0xD5, 0xFF); }
    static QColor hoverFill() { return QColor(0xB3, 0xE6, 0xFF); }
    static QColor titleColour() { return QColor(0x1A, 0x1A, 0x1A); }

    // Switched on or off, with the look of each.
    void setWorking(bool on);

protected:
    void hoverEnter() override;
    void hoverLeave() override;

private:
    void paintFill(const QColor &colour);
};
