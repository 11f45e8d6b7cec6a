#include "SNorrowKBLightView.h"

SNorrowKBLightView::SNorrowKBLightView(HIDManager *hub, QWidget *parent)
    : QWidget(parent)
    , m_hub(hub)
{
    setObjectName(QStringLiteral("SNorrowKBLightView"));
}

SNorrowKBLightView::~SNorrowKBLightView() = default;

void SNorrowKBLightView::showLightView(bool) {}

void SNorrowKBLightView::reload() {}
