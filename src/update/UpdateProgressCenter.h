#pragma once

#include <QObject>

// The program-wide firmware write progress ("valueDidChange"): an update
// page posts the written fraction, the update device list shows it on its
// selected row. post() may be called from any thread; valueDidChange() is
// always emitted on the GUI thread.
class UpdateProgressCenter : public QObject
{
    Q_OBJECT
public:
    static UpdateProgressCenter *instance();

    void post(float value);

signals:
    void valueDidChange(float value);

private:
    explicit UpdateProgressCenter(QObject *parent = nullptr);
};
