#pragma once

#include "gamepad/views/FunctionTopView.h"

// The PlinketPro function page's tab bar: mapping, macros, SOCD and
// lighting, in that order, the mapping tab selected when built.
class PlinketProTopView : public FunctionTopView
{
    Q_OBJECT
public:
    explicit PlinketProTopView(QWidget *parent = nullptr);

    static const QList<FunctionType> &types();
};
