#include "util/AppInfo.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(util::AppInfo::windowTitle());
    window.show();
    return app.exec();
}
