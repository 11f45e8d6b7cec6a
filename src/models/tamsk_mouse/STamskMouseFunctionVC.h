#pragma once

#include "gamepad/KSaveGamepadData.h"
#include "kit/BaseVC.h"
#include "models/mouse/MouseFunctionTopView.h"
#include "models/tamsk_mouse/TamskMouseRecords.h"

#include <QList>
#include <QPointer>

#include <functional>

class FunctionBtnView;
class KBackTextImgButton;
class QLabel;
class STamskKeyView;
class STamskMousePanel;
class STamskPropertyView;
class STamskSensetiveView;

// The mouse pages' tab bar without the macro tab: "映射", "灵敏度", "性能".
// The page centres it by `placedWidth` (its tabs may reach past it).
class STamskMouseFunctionTopView : public MouseFunctionTopView
{
    Q_OBJECT
public:
    explicit STamskMouseFunctionTopView(QWidget *parent = nullptr)
        : MouseFunctionTopView(mouseFunctionTabs().mid(0, 3), parent)
    {
        setObjectName(QStringLiteral("STamskMouseFunctionTopView"));
    }
    int placedWidth = 400;
};

// One Tamsk mouse profile on three tabs: buttons, sensitivity, properties
// (STamskMousePanels.h). The page makes the profile it is given the record
// the panels edit (currentTamskMouseStruct()) and sends nothing
// itself. The panels are made once and keep their state between tabs;
// each appearance shows the button tab; a language change makes a new bar
// (placed 300 wide) and a new panel for the tab shown.
class STamskMouseFunctionVC : public BaseVC
{
    Q_OBJECT
public:
    explicit STamskMouseFunctionVC(QWidget *parent = nullptr);
    static void registerPage();

    void setConfigModel(const STamskMouseStruct &profile);
    const STamskMouseStruct &configModel() const { return m_configModel; }

    void refreshUI() override;
    void selectFunction(FunctionType type);
    FunctionType functionType() const { return m_functionType; }
    // The panel of `type` (made on first use).
    STamskMousePanel *panel(FunctionType type);
    STamskMousePanel *shownPanel() const;

    KBackTextImgButton *backBtn;
    STamskMouseFunctionTopView *topView;
    QLabel *titleLb;
    QLabel *titleDetailLb;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showFunctionPanel();
    void makeTopView(int placedWidth);
    void layoutViews();

    STamskMouseStruct m_configModel = STamskMouseStruct::defaultConfig();
    FunctionType m_functionType = FunctionType::mouseKey;
    QPointer<STamskKeyView> m_keyView;
    QPointer<STamskSensetiveView> m_sensitiveView;
    QPointer<STamskPropertyView> m_propertyView;
};
