#include "app/startup.h"

#include "platform/platform.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    prepareVelmarinApplication();
    const auto platform = platform::createQtPlatform();
    endVelmarin(runVelmarin(*platform));
}
