#include "gui/StartupSteps.h"

#include "KelvraPlotWidgets/SingleYPlot.h"
#include "KelvraWidgets/IconProvider.h"
#include "models/data_models/RecordTypes.h"
#include "models/data_models/SmuProperties.h"
#include "models/data_models/SmuUnitSettings.h"
#include "util/AppInfo.h"
#include "util/ErrorInfo.h"
#include "util/LogFile.h"
#include "util/Version.h"
#include "views/MainView.h"

#include <QApplication>
#include <QDateTime>
#include <QIcon>
#include <QSerialPortInfo>
#include <QStyle>
#include <QThreadPool>
#include <QWidget>
#include <qcustomplot.h>

std::vector<StartupStep> startupSteps(const std::function<void()>& initialiseDiscovery)
{
    return {
        {QStringLiteral("version comparison"),
         [] { (void)(util::Version::parse(util::AppInfo::VERSION) > util::Version::parse(QStringLiteral("2.4.0"))); }},
        {QStringLiteral("Qt core"), [] { (void)QThreadPool::globalInstance(); }},
        {QStringLiteral("Qt GUI"), [] { QApplication::setWindowIcon(QIcon(QStringLiteral(":/kelvra-icon"))); }},
        {QStringLiteral("Qt widgets"),
         [] {
             QWidget probe;
             probe.ensurePolished();
         }},
        {QStringLiteral("plotting library"), [] { QCustomPlot probe; }},
        {QStringLiteral("icon-font provider"),
         [] { (void)icons::pixmap(QStringLiteral("mdi6.refresh"), icons::defaultColour(), QSize(24, 24)); }},
        {QStringLiteral("serial-port facility"), [] { (void)QSerialPortInfo::availablePorts(); }},
        {QStringLiteral("unit discovery"), initialiseDiscovery},
        {QStringLiteral("KelvraWidgets"),
         [] { (void)icons::pixmap(QStringLiteral("mdi6.power"), icons::defaultColour(), QSize(75, 75)); }},
        {QStringLiteral("KelvraPlotWidgets"), [] { SingleYPlot probe; }},
        {QStringLiteral("views"),
         [] {
             MainView probe;
             probe.ensurePolished();
         }},
        {QStringLiteral("presenters"),
         [] {
             qRegisterMetaType<models::SmuProperties>();
             qRegisterMetaType<models::SmuUnitSettings>();
         }},
        {QStringLiteral("models"), [] { models::registerRecordTypes(); }},
        {QStringLiteral("utilities"), [] { qRegisterMetaType<util::ErrorInfo>(); }},
        {QStringLiteral("main window class"), [] { (void)QDateTime::currentDateTime().toString(Qt::ISODate); }},
    };
}
