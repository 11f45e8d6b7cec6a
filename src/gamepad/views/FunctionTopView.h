#pragma once

#include "gamepad/KSaveGamepadData.h"

#include "device/GamepadEnums.h"

#include <QList>
#include <QWidget>

#include <functional>

class FunctionBtnView;

// The row of tab buttons at the top of a controller's function page: one
// FunctionBtnView per tab, 88 x 86, 16 apart, left to right in the order
// given. The first tab is selected when the bar is built, without calling
// selecHandle; a click selects the clicked tab (also when it already is)
// and reports its type through selecHandle when one is set. The list of
// tabs never changes: a page that needs other tabs builds a new bar. A bar
// narrower than its buttons with those gaps closes the gaps evenly, so
// that the last button stays inside it.
class FunctionTopView : public QWidget
{
    Q_OBJECT
public:
    explicit FunctionTopView(const QList<FunctionType> &tabs, QWidget *parent = nullptr);

    // The tab buttons in display order.
    QList<FunctionBtnView *> btnArr;
    std::function<void(FunctionType)> selecHandle;

    // The tabs every gamepad's bar starts with: mapping, macros, sticks,
    // triggers, and vibration unless the controller is in D-input mode.
    static QList<FunctionType> gamepadTabs(GamepadMode platform);

    QList<FunctionType> tabs() const { return m_tabs; }
    // The width the bar's buttons take.
    int contentWidth() const;
    // The button of `type`, or nullptr.
    FunctionBtnView *button(FunctionType type) const;
    // Marks `type` selected (no report).
    void select(FunctionType type);
    // The selected tab's type.
    FunctionType selected() const;
    // Sets the titles again in the current language.
    void retranslate();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void tabPressed(FunctionBtnView *button);
    void layoutButtons();

    QList<FunctionType> m_tabs;
};
