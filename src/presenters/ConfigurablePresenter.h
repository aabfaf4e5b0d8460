#pragma once

class QSettings;
class QString;

// What the main window does alike for each of its presenters: restore the settings the
// presenter owns at start-up, store them when the window closes, and recolour its views
// after a theme change ("dark" or "light"). Each presenter keeps its keys in a group of
// its own in the store, and reads a value it cannot use as that value's default.
class ConfigurablePresenter {
public:
    virtual void readConfig(QSettings& settings) = 0;
    virtual void writeConfig(QSettings& settings) const = 0;
    virtual void updateTheme(const QString& theme) = 0;

protected:
    ConfigurablePresenter() = default;
    ~ConfigurablePresenter() = default;
    ConfigurablePresenter(const ConfigurablePresenter&) = default;
    ConfigurablePresenter& operator=(const ConfigurablePresenter&) = default;
};
