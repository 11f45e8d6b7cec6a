#include "STrevelKbLeftView.h"

STrevelKbLeftView::STrevelKbLeftView(HIDManager *hub, QWidget *parent)
    : QWidget(parent)
    , m_hub(hub)
{
    setObjectName(QStringLiteral("STrevelKbLeftView"));
}

STrevelKbLeftView::~STrevelKbLeftView() = default;

void STrevelKbLeftView::reloadForFunctionType() {}

void STrevelKbLeftView::reloadMacroList() {}
