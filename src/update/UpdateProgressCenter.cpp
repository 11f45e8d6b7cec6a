#include "update/UpdateProgressCenter.h"

#include <QCoreApplication>
#include <QMetaObject>

UpdateProgressCenter::UpdateProgressCenter(QObject *parent) : QObject(parent) {}

UpdateProgressCenter *UpdateProgressCenter::instance()
{
    // Lives on the GUI thread whichever thread asks first, so its queued
    // emissions land there; kept for the whole run.
    static UpdateProgressCenter *center = [] {
        auto *c = new UpdateProgressCenter;
        if (QCoreApplication::instance())
            c->moveToThread(QCoreApplication::instance()->thread());
        return c;
    }();
    return center;
}

void UpdateProgressCenter::post(float value)
{
    QMetaObject::invokeMethod(this, [this, value] { emit valueDidChange(value); }, Qt::AutoConnection);
}
