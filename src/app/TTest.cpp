#include "app/TTest.h"

#include "platform/Logging.h"

#include <QFile>
#include <QSvgRenderer>
#include <QSvgWidget>

TTest::TTest(QWidget *parent) : BaseVC(parent)
{
    setObjectName(QStringLiteral("TTest"));
    setStyleSheet(QStringLiteral("TTest { background: black; }"));
    loadSVG(QStringLiteral("F1"));
}

bool TTest::loadSVG(const QString &name)
{
    QString path;
    for (const QString &dir : {QStringLiteral(":/svg/"), QStringLiteral(":/images/")}) {
        if (QFile::exists(dir + name + QStringLiteral(".svg"))) {
            path = dir + name + QStringLiteral(".svg");
            break;
        }
    }
    auto *view = path.isEmpty() ? nullptr : new QSvgWidget(path, this);
    if (!view || !view->renderer()->isValid()) {
        delete view;
        debugLog() << "加载 SVG 失败";
        return false;
    }
    delete hoverView;
    view->setGeometry(180, 400, 700, 295);
    view->show();
    hoverView = view;
    return true;
}
