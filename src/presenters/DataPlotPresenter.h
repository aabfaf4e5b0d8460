#pragma once

#include "models/data_models/AllSmuData.h"
#include "models/data_models/SmuProperties.h"
#include "presenters/ConfigurablePresenter.h"
#include "presenters/PlotSampleRing.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>
#include <memory>

class FastLineGraph;
class PlotTabView;
class RunContextFiles;
class QSettings;
class SingleYPlot;

namespace models {
class KelvraSMU;
}

// The logic of the Data Plot tab: the newest samples of the six measured quantities in
// bounded buffers, pause, the number of samples kept, showing and hiding curves, the grid,
// clearing and saving.
//
// A sample goes into the buffers at once, in constant time, however fast samples come. The
// curves are filled from the buffers only when the screen is redrawn, at most once per
// display frame, and not at all while the tab is hidden; no sample is ever left out of the
// buffers or a save for the sake of a redraw.
//
// GUI thread only: samples arrive as queued signals from the measurement loop.
class DataPlotPresenter : public QObject, public ConfigurablePresenter {
    Q_OBJECT

public:
    // The six buffers, in the order of the saved columns.
    enum Quantity { Smu1Voltage, Smu1Current, Smu2Voltage, Smu2Current, Vsense1Voltage, Vsense2Voltage };
    static constexpr int QUANTITIES = 6;
    static constexpr int DEFAULT_DATA_LENGTH = 500;
    static constexpr int FRAME_INTERVAL_MS = 16;
    static const QString SETTINGS_GROUP;
    static const QString DATA_LENGTH_KEY;
    static const QStringList save_headers;

    // The view must outlive the presenter.
    explicit DataPlotPresenter(PlotTabView* view, QObject* parent = nullptr);
    ~DataPlotPresenter() override;

    int dataLength() const { return m_dataLength; }
    bool paused() const { return m_pause; }
    QString saveDirectory() const { return m_saveDir; }
    const PlotSampleRing& buffer(Quantity quantity) const { return m_buffers[quantity]; }
    // Samples held per quantity (all six hold the same number).
    qsizetype sampleCount() const { return m_buffers[Smu1Voltage].size(); }
    // Samples taken in since construction, and how many of them the curves held at their
    // last filling; the difference is what the screen has not caught up with yet.
    quint64 samplesReceived() const { return m_received; }
    quint64 samplesDrawn() const { return m_drawn; }

    // A save writes its context file through these (none: no context file). They must
    // outlive the presenter, or go first.
    void setContextFiles(RunContextFiles* contextFiles);

    // The "data_length" setting of group "presenters.DataPlotPresenter" (default 500).
    void readConfig(QSettings& settings) override;
    void writeConfig(QSettings& settings) const override;

signals:
    void message_signal(const QString& text);

public slots:
    void receiveData(const models::AllSmuData& data);
    // Loads and enables the legends' channel controls from what was read at connection.
    void smuConnected(const models::SmuProperties& properties);
    void smuConnected(const std::shared_ptr<models::KelvraSMU>& smu, const models::SmuProperties& properties);
    // The unit is gone: the legends' channel controls are disabled; the data stays.
    void smuDisconnected();
    void updateTheme(const QString& theme) override;
    void updateDataLength(int length);
    void setPause(bool pause);
    void showGrid(bool shown);
    // Asks first; empties the buffers only on Yes.
    void clearData();
    void saveData();
    // Marks the curves stale and redraws within one display frame.
    void requestReplot();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Curve {
        FastLineGraph* graph;
        SingleYPlot* plot;
        Quantity quantity;
    };

    void connectView();
    void showCurve(Quantity quantity, bool shown);
    void redraw();
    void fillCurves();
    void writeRows(const QString& path);

    PlotTabView* const m_view;
    std::array<PlotSampleRing, QUANTITIES> m_buffers;
    // When each held sample was taken, ms since the epoch, for the context of a save.
    PlotSampleRing m_times;
    QPointer<RunContextFiles> m_contextFiles;
    std::array<Curve, QUANTITIES> m_curves;
    int m_dataLength = DEFAULT_DATA_LENGTH;
    bool m_pause = false;
    QString m_saveDir;
    quint64 m_received = 0;
    quint64 m_drawn = 0;
    bool m_stale = false;
    bool m_redrawWhenShown = false;
    QTimer m_frame;
    QElapsedTimer m_sinceRedraw;
};
