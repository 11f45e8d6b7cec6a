#include "models/pavlin_keyboard/FunctionDownView.h"

#include "keyboard/KeyboardEdition.h"
#include "kit/KImageView.h"
#include "kit/KeyPictureButtons.h"
#include "models/pavlin_keyboard/PavlinMacroManager.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>

const QList<KeyConfig> &FunctionDownView::quorlCases()
{
    static const QList<KeyConfig> cases = {KeyConfig::k_SuperA_P1, KeyConfig::k_SuperA_P2, KeyConfig::k_SuperB_P1,
                                           KeyConfig::k_SuperB_P2, KeyConfig::k_SuperX_P1, KeyConfig::k_SuperX_P2,
                                           KeyConfig::k_SuperY_P1, KeyConfig::k_SuperY_P2};
    return cases;
}

FunctionDownView::FunctionDownView(PavlinMacroManager *macros, QWidget *parent) : QWidget(parent), m_macros(macros)
{
    m_ss = new KShowView(this);
    m_ss->hide();
}

FunctionDownView::~FunctionDownView() = default;

void FunctionDownView::setFunctionType(FunctionType type)
{
    functionType = type;
    applyFunctionType();
}

void FunctionDownView::setMacroManager(PavlinMacroManager *macros) { m_macros = macros; }
void FunctionDownView::refresh() {}
void FunctionDownView::applyFunctionType() {}
void FunctionDownView::installHandlers() {}
void FunctionDownView::highlightSuperKey(SuperFunctionKey) {}
void FunctionDownView::showSuperKeyArea(bool chosen) { m_portChosen = chosen; }
void FunctionDownView::buildKeyPicture() {}
void FunctionDownView::buildSuperKeyCircles() {}
void FunctionDownView::markAssignedKeys() {}
KeyLayoutTable FunctionDownView::layoutTable() const { return KeyLayoutTable::Standard; }
void FunctionDownView::showKeyTip(KeyConfig, bool, CustomButton *) {}
void FunctionDownView::selectKey(KeyConfig, CustomButton *) {}
void FunctionDownView::selectSuperKeyPort(int) {}
FunctionDownView::TipLines FunctionDownView::tipFor(KeyConfig) const { return {}; }
CustomButton *FunctionDownView::focusedButton() const { return nullptr; }

CustomButton *FunctionDownView::buttonFor(KeyConfig key) const
{
    for (CustomButton *b : m_btnArrs + m_quorlArrs)
        if (b->type == int(key))
            return b;
    return nullptr;
}

void FunctionDownView::showEvent(QShowEvent *event) { QWidget::showEvent(event); }
void FunctionDownView::keyPressEvent(QKeyEvent *event) { QWidget::keyPressEvent(event); }
void FunctionDownView::focusInEvent(QFocusEvent *event) { QWidget::focusInEvent(event); }
void FunctionDownView::focusOutEvent(QFocusEvent *event) { QWidget::focusOutEvent(event); }

UKFunctionDownView::UKFunctionDownView(PavlinMacroManager *macros, QWidget *parent) : FunctionDownView(macros, parent)
{
}

KeyLayoutTable UKFunctionDownView::layoutTable() const { return layoutTableFor(KeyBoardType::shared().type); }

QPoint UKFunctionDownView::circleShift() const { return {}; }
