#pragma once

#include "kit/BaseVC.h"

#include "gamepad/KSaveGamepadData.h"

#include <QList>

class FunctionBtnView;
class MouseFunctionTopView;
class MouseMacroCreateView;
class MouseManager;
class MouseMacroPanel;
class MousePanel;
class QPushButton;
class QLabel;
class QStackedWidget;

// The mouse's function page, opened from its profile list: the tab bar
// (MouseFunctionTopView: "映射", "灵敏度", "性能", "宏") over one panel at a time.
// The panels are built once; the shown one loads as it appears. Each
// appearance of the page (but the window's restoring from minimised) shows
// the button tab; a language change relabels the shown panel only (the
// others relabel as they appear).
class MouseFunctionVC : public BaseVC
{
    Q_OBJECT
public:
    enum Tab { buttonsTab = 0, sensitivityTab, propertyTab, macroTab, tabCount };
    static constexpr int tabWidth = 98;
    static constexpr int tabHeight = 86;
    static constexpr int tabSpacing = 16;
    // The tab showing the panel of `type` (none: -1).
    static int tabOf(FunctionType type);

    explicit MouseFunctionVC(MouseManager *mouse = nullptr, QWidget *parent = nullptr);
    static void registerPage();

    void refreshUI() override;
    void selectTab(int tab);
    int shownTab() const;
    MousePanel *panel(int tab) const { return m_panels.value(tab); }

    static constexpr int editorDelayMs = 300;

    // A new macro (naming dialog, then the editor) or the macro at `row`
    // of the macro tab's list (the editor at once).
    void openMacro(bool create, int row);
    // The naming dialog's answer for a new macro ("" when cancelled).
    void finishMacroNaming(const QString &name);
    MouseMacroCreateView *macroEditor() const { return m_editor; }
    MouseMacroPanel *macroPanel() const;

    MouseFunctionTopView *topView;
    QList<FunctionBtnView *> tabs; // the bar's tabs
    QPushButton *backBtn;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_titleLb;
    QStackedWidget *m_stack;
    QList<MousePanel *> m_panels;
    MouseMacroCreateView *m_editor = nullptr;
    void setContentHidden(bool hidden);
    void closeMacroEditor();
};
