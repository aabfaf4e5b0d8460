#pragma once

#include <QString>

#include <functional>
#include <vector>

// What start-up initialises, one step per component, in the order the splash screen's
// progress bar counts them. Each step does real work that the main window would otherwise
// do lazily on first use.
struct StartupStep {
    QString component;
    std::function<void()> initialise;
};

// The unit-discovery step runs initialiseDiscovery, which sets up the device finder.
std::vector<StartupStep> startupSteps(const std::function<void()>& initialiseDiscovery);
