#include "SNorrowKBDownView.h"

SNorrowKBDownView::SNorrowKBDownView(HIDManager *hub, QWidget *parent)
    : QWidget(parent)
    , m_hub(hub)
{
    setObjectName(QStringLiteral("SNorrowKBDownView"));
}

SNorrowKBDownView::~SNorrowKBDownView() = default;

void SNorrowKBDownView::updateForFunctionType() {}

void SNorrowKBDownView::reloadQuorlStates() {}
