#pragma once

#include "app/BaseVC.h"

#include <QPointer>

class QSvgWidget;

// A developer page that shows a keyboard drawing; no page opens it.
class TTest : public BaseVC
{
    Q_OBJECT
public:
    explicit TTest(QWidget *parent = nullptr);

    QPointer<QSvgWidget> hoverView;
    // Loads the drawing "<name>.svg" from the resources; false when it is
    // missing or does not parse.
    bool loadSVG(const QString &name);
};
