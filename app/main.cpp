#include "app/appidentity.h"
#include "app/startup.h"

#include "platform/platform.h"

#include <QApplication>
#include <QFont>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    nameTheApplication();
    // The windows are laid out in twips for an 8-point dialog font; a larger
    // desktop default would clip their captions.
    QApplication::setFont(QFont(QStringLiteral("Arial"), 8));
    const auto platform = platform::createQtPlatform();
    return runVelmarin(*platform);
}
