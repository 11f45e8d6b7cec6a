#pragma once

#include "gamepad/KSaveGamepadData.h"

#include <QWidget>

class HIDManager;

// The left panel of the SNorrow function page: key assignment on the key
// tab, the macro list on the macro tab.
class SNorrowKBLeftView : public QWidget
{
    Q_OBJECT
public:
    explicit SNorrowKBLeftView(HIDManager *hub = nullptr, QWidget *parent = nullptr);
    ~SNorrowKBLeftView() override;

    FunctionType functionType = FunctionType::key;
    // Shows the panel of functionType.
    void reloadForFunctionType();
    // Reloads the macro list from the store.
    void reloadMacroList();

private:
    HIDManager *m_hub = nullptr;
};
