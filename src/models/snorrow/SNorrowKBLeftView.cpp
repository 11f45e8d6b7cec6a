#include "SNorrowKBLeftView.h"

SNorrowKBLeftView::SNorrowKBLeftView(HIDManager *hub, QWidget *parent)
    : QWidget(parent)
    , m_hub(hub)
{
    setObjectName(QStringLiteral("SNorrowKBLeftView"));
}

SNorrowKBLeftView::~SNorrowKBLeftView() = default;

void SNorrowKBLeftView::reloadForFunctionType() {}

void SNorrowKBLeftView::reloadMacroList() {}
