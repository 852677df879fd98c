#include "app/startup.h"

#include "platform/platform.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("morvak"));
    QApplication::setDesktopFileName(QStringLiteral("velmarin"));
    const auto platform = platform::createQtPlatform();
    return runVelmarin(*platform);
}
