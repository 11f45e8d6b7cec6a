#include "STrevelKbLightView.h"

STrevelKbLightView::STrevelKbLightView(HIDManager *hub, QWidget *parent)
    : QWidget(parent)
    , m_hub(hub)
{
    setObjectName(QStringLiteral("STrevelKbLightView"));
}

STrevelKbLightView::~STrevelKbLightView() = default;

void STrevelKbLightView::reload() {}
