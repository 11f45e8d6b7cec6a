#pragma once

#include "device/GamepadEnums.h"
#include "kit/KLayerView.h"
#include "macro/MacroDataModel.h"

#include <functional>

class KImageView;
class LineView;
class QLabel;
class QLineEdit;

// One step tile of a macro editor. Controller steps show the button's
// picture (display name + "_Down_Normal" / "_Up_Normal"; the name on a
// filled or outlined tile when there is no picture), keyboard and mouse
// steps a tile with the key name, delays an editable value over a line and
// the unit.
class MacroCollectionCell : public KLayerView
{
    Q_OBJECT
public:
    explicit MacroCollectionCell(QWidget *parent = nullptr);

    QLabel *lb;
    QLineEdit *upLb;
    QLabel *downLb;
    KImageView *imgView;
    LineView *lineView;

    // Receives the new delay text after every edit of the value.
    std::function<void(const QString &)> changeHandler;

    // The controller step shown, with its display name.
    PavlinMacroKeyModel model{PavlinKeyStatusEnum::KeyDown, 0, 0, {}};
    // The keyboard or mouse step shown.
    PavlinMacroKeyModel pavlinModel{PavlinKeyStatusEnum::KeyDown, 0, 0, {}};

    void configureGamepadStep(const PavlinMacroKeyModel &item, GamepadMode platform);
    void configureKeyStep(const PavlinMacroKeyModel &item);

    // The name a controller key is shown under on a platform ("Joy" gone,
    // ZL/ZR on Switch, LB/RB/View/Menu on XInput).
    static QString gamepadDisplayName(const QString &name, GamepadMode platform);
    // The width a controller key step's tile takes: `least`, or wider when
    // the key has no picture and its name is drawn as text.
    static int gamepadStepWidth(const PavlinMacroKeyModel &item, GamepadMode platform, int least);
    // An edited delay: its whole value (0 for text that is not a number),
    // kept within 0 and 50000.
    static QString delayEditValue(const QString &text);
    static constexpr int kMaxDelay = 50000;

    // Selection looks the editors apply.
    void setGamepadSelected(bool selected);

signals:
    void delayEdited(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void timeTextDidChange(const QString &text);
    void showParts(bool name, bool delay, bool image);
    void showGamepadPicture(const QString &suffix);
};
