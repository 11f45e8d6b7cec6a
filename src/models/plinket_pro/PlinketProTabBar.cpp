/*
 * Hands the base a fixed, ordered tab list; types() is static because the base is constructed
 * before this object's own part.
 */
#include "models/plinket_pro/PlinketProTabBar.h"

PlinketProTopView::PlinketProTopView(QWidget *parent) : FunctionTopView(types(), parent)
{
    setObjectName(QStringLiteral("PlinketProTopView"));
}

const QList<FunctionType> &PlinketProTopView::types()
{
    static const QList<FunctionType> tabs{FunctionType::lundenMapping, FunctionType::lundenMacro, FunctionType::SOCD,
                                          FunctionType::light};
    return tabs;
}
