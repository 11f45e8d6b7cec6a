#pragma once

#include "gamepad/KSaveGamepadData.h"

#include <QWidget>

class HIDManager;

// The SNorrow keyboard picture of the function page: its keys with their
// assignments, the accessory cards, hover texts and the selected key.
class SNorrowKBDownView : public QWidget
{
    Q_OBJECT
public:
    explicit SNorrowKBDownView(HIDManager *hub = nullptr, QWidget *parent = nullptr);
    ~SNorrowKBDownView() override;

    FunctionType functionType = FunctionType::key;
    // Redraws the picture for functionType (key, macro or light tab).
    void updateForFunctionType();
    // Shows the accessory cards from the stored accessory records.
    void reloadQuorlStates();

private:
    HIDManager *m_hub = nullptr;
};
