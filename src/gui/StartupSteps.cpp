#include "gui/StartupSteps.h"

#include "KelvraWidgets/IconProvider.h"
#include "models/data_models/RecordTypes.h"
#include "models/data_models/SmuProperties.h"
#include "models/data_models/SmuUnitSettings.h"
#include "util/ErrorInfo.h"

#include <QApplication>
#include <QIcon>

std::vector<StartupStep> startupSteps(const std::function<void()>& initialiseDiscovery)
{
    return {
        // Nothing to prepare: the version is compared only when an update check runs, and the
        // main window makes its own thread pool.
        {QStringLiteral("version comparison")},
        {QStringLiteral("Qt core")},
        {QStringLiteral("Qt GUI"), [] { QApplication::setWindowIcon(icons::programIcon()); }},
        // The widget and plotting libraries are loaded with the program; the window builds the
        // only widgets there are (a throw-away probe would cost its own construction).
        {QStringLiteral("Qt widgets")},
        {QStringLiteral("plotting library")},
        {QStringLiteral("icon-font provider"),
         [] { (void)icons::pixmap(QStringLiteral("mdi6.refresh"), icons::defaultColour(), QSize(24, 24)); }},
        // The search lists the ports itself, on its worker, once per search.
        {QStringLiteral("serial-port facility")},
        {QStringLiteral("unit discovery"), initialiseDiscovery},
        {QStringLiteral("KelvraWidgets"),
         [] { (void)icons::pixmap(QStringLiteral("mdi6.power"), icons::defaultColour(), QSize(75, 75)); }},
        {QStringLiteral("KelvraPlotWidgets")},
        // The main window builds the only views there are; a throw-away copy would double it.
        {QStringLiteral("views")},
        {QStringLiteral("presenters"),
         [] {
             qRegisterMetaType<models::SmuProperties>();
             qRegisterMetaType<models::SmuUnitSettings>();
         }},
        {QStringLiteral("models"), [] { models::registerRecordTypes(); }},
        {QStringLiteral("utilities"), [] { qRegisterMetaType<util::ErrorInfo>(); }},
        // Built right after the bar is full.
        {QStringLiteral("main window class")},
    };
}
