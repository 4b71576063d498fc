/*
 * Prepares the process, then runs the main window until the event loop ends. The window buffer
 * setting must precede QApplication, and FormMain, declared after app, is destroyed before it.
 */
#include "framememory.h"
#include "framesurface.h"
#include "mainform.h"
#include "version.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    keepFrameMemory();
    FrameSurface::beforeApplication();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QLatin1String(ApplicationTitle));
    QApplication::setApplicationVersion(QLatin1String(ApplicationVersion));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/resources/tavrel.xpm")));
    QApplication::setDesktopFileName(QLatin1String(ApplicationId));

    TFormMain FormMain;
    FormMain.show();
    return app.exec();
}
