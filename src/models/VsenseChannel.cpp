/*
 * Wraps one voltage-sense channel: each call becomes a command on m_link whose first word names
 * the channel. The enabled state is read from the unit once at construction and then kept in
 * memory, while osr() asks the unit every time. Every setting read or written passes through
 * note(), which reports it to the journal.
 */
#include "models/VsenseChannel.h"

#include "models/SettingsJournal.h"
#include "util/Failures.h"

#include <QLoggingCategory>

namespace models {

namespace {

Q_LOGGING_CATEGORY(lcVsenseChannel, "models.VsenseChannel")

QString channelWord(int number)
{
    // Only 1 and 2 name a channel; any other number throws before the enabled query is sent.
    if (number != 1 && number != 2) {
        throw util::BadArgument(QStringLiteral("A Vsense channel is number 1 or 2, not %1.").arg(number));
    }
    return QStringLiteral("vsense%1").arg(number);
}

}  // namespace

VsenseChannel::VsenseChannel(vantorix::ConnectionTuple connection, int number, vantorix::DeviceFactory factory,
                             SettingsJournal* journal)
    : m_link(std::move(connection), std::move(factory)), m_vsNumber(channelWord(number)), m_journal(journal)
{
    // The release store pairs with the acquire load in enabled(), so another thread sees the
    // stored state.
    m_enabled.store(m_link.query({m_vsNumber, "get", "enabled"}).truthValue(), std::memory_order_release);
    note("enabled", enabled(), false);
    qCDebug(lcVsenseChannel).noquote() << m_vsNumber << "enabled:" << enabled();
}

void VsenseChannel::setEnabled(bool value)
{
    // The unit is told first, so if set throws, memory and journal keep the old state.
    m_link.set({m_vsNumber, "set", "enabled", value});
    m_enabled.store(value, std::memory_order_release);
    note("enabled", value, true);
}

void VsenseChannel::note(const char* key, const QVariant& value, bool written) const
{
    if (m_journal == nullptr) {
        return;
    }
    // Journal names join the channel word and the key; for example, "vsense2" and "osr" give
    // "vsense2.osr".
    const QString name = m_vsNumber + QLatin1Char('.') + QLatin1String(key);
    if (written) {
        m_journal->written(name, value);
    } else {
        m_journal->read(name, value);
    }
}

int VsenseChannel::osr()
{
    m_osr = m_link.query({m_vsNumber, "get", "osr"}).integer();
    note("osr", m_osr, false);
    return m_osr;
}

void VsenseChannel::setOsr(int osr)
{
    m_link.set({m_vsNumber, "set", "osr", osr});
    m_osr = osr;
    note("osr", osr, true);
}

double VsenseChannel::measure()
{
    const vantorix::Reply reply = m_link.query({m_vsNumber, "measure"});
    if (reply.isArray() && !reply.array().empty()) {
        // Only the first value of the reply is the reading; any further values are ignored.
        return reply.array().front();
    }
    qCWarning(lcVsenseChannel).noquote() << m_vsNumber << "measure reply:" << reply.toString();
    throw util::ConnectionError(QStringLiteral("Error measuring %1: measure returned no values.").arg(m_vsNumber));
}

VsenseSettings VsenseChannel::getProperties()
{
    return VsenseSettings{enabled(), osr()};
}

void VsenseChannel::initialise(const VsenseSettings& settings)
{
    setOsr(settings.osr);
    setEnabled(settings.enabled);
}

}  // namespace models
