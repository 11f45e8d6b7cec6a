#pragma once

#include "gamepad/KSaveGamepadData.h"

#include <QWidget>

class HIDManager;

// The left panel of the Trevel function page: key assignment on the key
// tab, the macro section on the macro tab.
class STrevelKbLeftView : public QWidget
{
    Q_OBJECT
public:
    explicit STrevelKbLeftView(HIDManager *hub = nullptr, QWidget *parent = nullptr);
    ~STrevelKbLeftView() override;

    FunctionType functionType = FunctionType::key;
    // Shows the panel of functionType.
    void reloadForFunctionType();
    // Reloads the macro list from the store.
    void reloadMacroList();

private:
    HIDManager *m_hub = nullptr;
};
