#pragma once

#include "gamepad/KSaveGamepadData.h"
#include "kit/BaseVC.h"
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

// The Tamsk mouse's tab bar: "映射", "灵敏度", "性能", 98 x 86 each, 16
// apart from the bar's left edge, exactly one selected ("映射" when made).
// A click selects its tab and reports it, also a click on the selected one.
class STamskMouseFunctionTopView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int tabWidth = 98;
    static constexpr int tabHeight = 86;
    static constexpr int tabSpacing = 16;
    static const QList<FunctionType> &tabTypes();

    explicit STamskMouseFunctionTopView(QWidget *parent = nullptr);
    QList<FunctionBtnView *> btnArr;
    std::function<void(FunctionType)> selecHandle;

    // The width the page centres the bar by (its tabs may reach past it).
    int placedWidth = 400;
    void selectTab(FunctionType type);
    void refreshUI();
};

// One Tamsk mouse profile on three tabs: buttons, sensitivity, properties
// (STamskMousePanels.h). The page makes the profile it is given the record
// the panels edit (KSaveGamepadData's `mouseSlotStruct`) and sends nothing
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
