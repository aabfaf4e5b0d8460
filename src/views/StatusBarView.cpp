/*
 * Lays out the status bar's permanent fields left to right with SBSeparator lines between them,
 * and keeps the update check's result in update_label. The error and up-to-date results go through
 * showTransient, which restarts a single-shot timer that clears the label after clearDelay. An
 * available version instead becomes a link to the download page and stops the timer. Unit details
 * arrive through updatePermanentWidgets and the logging state through setLoggingStatus.
 */
#include "views/StatusBarView.h"

#include "util/Defaults.h"
#include "views/SBSeparator.h"

#include <QLabel>
#include <QLineEdit>

StatusBarView::StatusBarView(QWidget* parent, std::chrono::milliseconds clearDelay, QString downloadPage)
    : QStatusBar(parent), update_label(new QLabel(this)), logging_label(new QLabel(tr("Logging: Disabled"), this)),
      serial_label(new QLabel(tr("Serial number:"), this)), serial_number(new QLabel(QStringLiteral("-"), this)),
      hardware_label(new QLabel(tr("Hardware:"), this)), hardware_version(new QLabel(QStringLiteral("-.-.-"), this)),
      firmware_label(new QLabel(tr("Firmware:"), this)), firmware_version(new QLabel(QStringLiteral("-.-.-"), this)),
      mac_address_label(new QLabel(tr("MAC address:"), this)), mac_address_line(new QLineEdit(this)),
      m_downloadPage(downloadPage.isEmpty() ? QString::fromLatin1(util::Defaults::DOWNLOAD_PAGE)
                                            : std::move(downloadPage)),
      m_clearTimer(new QTimer(this))
{
    // Rich text is needed for updateAvailable's link. Every other text is HTML-escaped before it
    // is set, so it shows literally.
    update_label->setTextFormat(Qt::RichText);
    update_label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    update_label->setOpenExternalLinks(true);
    mac_address_line->setReadOnly(true);
    // Six hex pairs separated by colons with '-' as the blank character, so an empty address shows
    // as dashes.
    mac_address_line->setInputMask(QStringLiteral("HH:HH:HH:HH:HH:HH;-"));
    mac_address_line->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);

    addPermanentWidget(update_label);
    addPermanentWidget(new SBSeparator(this));
    addPermanentWidget(logging_label);
    addPermanentWidget(new SBSeparator(this));
    addPermanentWidget(serial_label);
    addPermanentWidget(serial_number);
    addPermanentWidget(new SBSeparator(this));
    addPermanentWidget(hardware_label);
    addPermanentWidget(hardware_version);
    addPermanentWidget(new SBSeparator(this));
    addPermanentWidget(firmware_label);
    addPermanentWidget(firmware_version);
    addPermanentWidget(new SBSeparator(this));
    addPermanentWidget(mac_address_label);
    addPermanentWidget(mac_address_line);

    m_clearTimer->setObjectName(QStringLiteral("update_clear_timer"));
    m_clearTimer->setSingleShot(true);
    // The delay comes from the caller, 10 s (CLEAR_DELAY) by default, so a shorter one can be
    // passed in.
    m_clearTimer->setInterval(clearDelay);
    connect(m_clearTimer, &QTimer::timeout, this, &StatusBarView::clearError);
}

void StatusBarView::showMessage(const QString& text)
{
    // Hides QStatusBar::showMessage's timeout parameter, so calls through this class always use
    // the stay-until-replaced form.
    QStatusBar::showMessage(text);
}

void StatusBarView::updatePermanentWidgets(const models::SmuInfo& smu_info)
{
    // Only the serial number falls back to "-" when empty; empty versions leave their labels
    // blank.
    serial_number->setText(smu_info.serial_number.isEmpty() ? QStringLiteral("-") : smu_info.serial_number);
    hardware_version->setText(smu_info.hardware);
    firmware_version->setText(smu_info.firmware);
    mac_address_line->setText(smu_info.mac_address);
}

void StatusBarView::setLoggingStatus(bool status)
{
    logging_label->setText(status ? tr("Logging: Enabled") : tr("Logging: Disabled"));
}

void StatusBarView::showTransient(const QString& text)
{
    // Escaped because the label renders rich text.
    update_label->setText(text.toHtmlEscaped());
    // Each result gets its full time, also when it follows another within it.
    m_clearTimer->start();
}

void StatusBarView::updateError()
{
    showTransient(tr("Error checking for updates."));
}

void StatusBarView::noUpdateAvailable()
{
    showTransient(tr("Software is up to date."));
}

void StatusBarView::updateAvailable(const QString& version)
{
    // Stops a pending clear left by an earlier transient result, so it cannot wipe the link.
    m_clearTimer->stop();
    const QString text = tr("Version %1 available.").arg(version);
    // The page address and the text are both escaped so neither can break the anchor's markup;
    // version "2.1" gives a link that reads "Version 2.1 available.".
    update_label->setText(
        QStringLiteral("<a href=\"%1\">%2</a>").arg(m_downloadPage.toHtmlEscaped(), text.toHtmlEscaped()));
}

void StatusBarView::clearError()
{
    // Runs on the timer's timeout or when called directly, and clears whatever the label holds, a
    // link included.
    update_label->clear();
}
