#pragma once

#include <QString>

#include <functional>
#include <vector>

// What start-up initialises, one step per component, in the order the splash screen's
// progress bar counts them. A step either does real work that would otherwise happen on
// first use (loading a style, a plugin, a font or a cache; registering types for queued
// signals) or, where its component needs nothing ahead of time, only advances the bar.
struct StartupStep {
    QString component;
    std::function<void()> initialise = [] {};
};

// The unit-discovery step runs initialiseDiscovery, which sets up the device finder.
std::vector<StartupStep> startupSteps(const std::function<void()>& initialiseDiscovery);
