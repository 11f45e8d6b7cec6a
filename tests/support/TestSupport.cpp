#include "support/TestSupport.h"

#include <QDir>

QByteArray hexBytes(const char *text)
{
    QByteArray clean = QByteArray(text).replace(' ', "").replace('\n', "");
    return QByteArray::fromHex(clean);
}

QString testOutputDir()
{
    QString dir = qEnvironmentVariable("TALLOWIN_TEST_OUTPUT");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("tallowin-test-output"));
    QDir().mkpath(dir);
    return dir;
}
