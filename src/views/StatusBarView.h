#pragma once

#include "models/data_models/SmuInfo.h"

#include <QStatusBar>
#include <QString>
#include <QTimer>

#include <chrono>

class QLabel;
class QLineEdit;

// The main window's status bar: messages and status tips on the left; the update check's
// result, the logging state and the connected unit's serial number, versions and MAC
// address on the right.
// It has no presenter. GUI thread only.
class StatusBarView : public QStatusBar {
    Q_OBJECT

public:
    // How long a transient update result stays.
    static constexpr std::chrono::milliseconds CLEAR_DELAY{10000};

    // The download page is where the "Version ... available." link leads.
    explicit StatusBarView(QWidget* parent = nullptr, std::chrono::milliseconds clearDelay = CLEAR_DELAY,
                           QString downloadPage = {});

    // The message stays until it is replaced or a status tip takes its place.
    void showMessage(const QString& text);
    void updatePermanentWidgets(const models::SmuInfo& smu_info);
    void setLoggingStatus(bool status);
    void updateError();
    void noUpdateAvailable();
    // The link stays until the next result: a pending clearing does not remove it.
    void updateAvailable(const QString& version);
    void clearError();

    QLabel* const update_label;
    QLabel* const logging_label;
    QLabel* const serial_label;
    QLabel* const serial_number;
    QLabel* const hardware_label;
    QLabel* const hardware_version;
    QLabel* const firmware_label;
    QLabel* const firmware_version;
    QLabel* const mac_address_label;
    QLineEdit* const mac_address_line;

private:
    void showTransient(const QString& text);

    QString m_downloadPage;
    QTimer* const m_clearTimer;
};
