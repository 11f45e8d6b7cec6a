/*
 * Shows the gallery window until quit, deleting it before the QApplication goes.
 */
#include "Gallery.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget *window = Gallery::makeWindow();
    window->show();
    const int rc = app.exec();
    delete window;
    return rc;
}
