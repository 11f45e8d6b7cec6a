/*
 * Turns hex text into bytes and settles where, and in GUI tests whether, test images are written.
 */
#include "support/TestSupport.h"

#include <QDir>
#ifdef TALLOWIN_GUI_TESTS
#include <QImage>
#include <QWidget>
#endif

QByteArray hexBytes(const char *text)
{
    QByteArray clean = QByteArray(text).replace(' ', "").replace('\n', "");
    return QByteArray::fromHex(clean);
}

QString testOutputDir()
{
    QString dir = qEnvironmentVariable("TALLOWIN_TEST_OUTPUT");
    // A variable that is set but empty counts as unset.
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("tallowin-test-output"));
    QDir().mkpath(dir);
    return dir;
}

#ifdef TALLOWIN_GUI_TESTS
bool keepingShots()
{
    return ::testing::Test::HasFailure() || qEnvironmentVariable("TALLOWIN_KEEP_SHOTS") == QLatin1String("1");
}

void keepShot(const QImage &image, const QString &fileName)
{
    if (keepingShots())
        image.save(QDir(testOutputDir()).filePath(fileName));
}

void keepShot(QWidget *w, const QString &fileName)
{
    // Tested before grab(), so a run that keeps no shots skips rendering the widget; a null widget
    // is ignored.
    if (w && keepingShots())
        keepShot(w->grab().toImage(), fileName);
}
#endif
