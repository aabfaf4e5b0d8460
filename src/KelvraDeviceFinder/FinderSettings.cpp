/*
 * Reads the finder's settings from a QSettings group and checks each value. The discovery
 * addresses must be a comma-separated list of dotted IPv4 addresses, and the USB vendor
 * identifiers must be 16-bit numbers. A key that is absent keeps its default, and one that fails
 * to parse is logged and keeps the default too.
 */
#include "KelvraDeviceFinder/FinderSettings.h"

#include <QLoggingCategory>
#include <QSettings>

#include <arpa/inet.h>

// This category has the same name as the finder's own, so one logging rule covers both.
Q_LOGGING_CATEGORY(lcFinderSettings, "KelvraDeviceFinder")

namespace finder {

namespace {

// Four decimal numbers of 0 to 255 without leading zeros, as the discovery's socket reads
// them; no other IPv4 spelling ("1", "0x7f.1", "127.000.0.1") is meant here.
bool isDottedQuad(const QString& text)
{
    in_addr address{};
    return inet_pton(AF_INET, text.toLatin1().constData(), &address) == 1;
}

std::optional<int> parseIdentifier(QString text)
{
    text = text.trimmed();
    bool ok = false;
    int value = 0;
    // "0x3A71" reads as 14961. "65536" and "-1" fall outside 0 to 0xFFFF, and a bare "0x" does not
    // convert.
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        value = text.mid(2).toInt(&ok, 16);
    } else {
        value = text.toInt(&ok, 10);
    }
    if (!ok || value < 0 || value > 0xFFFF) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<QStringList> FinderSettings::parseAddresses(const QString& text)
{
    QStringList addresses;
    // An empty text splits into one empty part and a trailing comma leaves one, so both fail the
    // check. The addresses keep their order, and repeats are kept.
    for (const QString& part : text.split(QLatin1Char(','))) {
        const QString address = part.trimmed();
        if (!isDottedQuad(address)) {
            return std::nullopt;
        }
        addresses.append(address);
    }
    return addresses;
}

std::optional<QList<int>> FinderSettings::parseIdentifiers(const QVariant& value)
{
    QStringList texts;
    // A value that converts to no string leaves the list empty and is rejected. An empty string
    // splits into one empty part, which then fails to parse.
    if (value.typeId() == QMetaType::QStringList || value.typeId() == QMetaType::QVariantList) {
        texts = value.toStringList();
    } else if (value.canConvert<QString>()) {
        texts = value.toString().split(QLatin1Char(','));
    }
    if (texts.isEmpty()) {
        return std::nullopt;
    }
    QList<int> identifiers;
    for (const QString& text : texts) {
        const std::optional<int> identifier = parseIdentifier(text);
        if (!identifier) {
            return std::nullopt;
        }
        identifiers.append(*identifier);
    }
    return identifiers;
}

FinderSettings FinderSettings::read(QSettings& store)
{
    FinderSettings settings;
    store.beginGroup(QString::fromLatin1(GROUP));
    const QVariant addresses = store.value(QString::fromLatin1(DISCOVERY_ADDRESS_KEY));
    // An absent key gives an invalid value, and the default stands.
    if (addresses.isValid()) {
        // The native store may hand back "A,B" as a list.
        const QString text = addresses.typeId() == QMetaType::QStringList
                                 ? addresses.toStringList().join(QLatin1Char(','))
                                 : addresses.toString();
        if (const auto parsed = parseAddresses(text)) {
            settings.discovery_addresses = *parsed;
        } else {
            qCWarning(lcFinderSettings).noquote()
                << "Ignoring the stored discovery address" << text << "(not IPv4 addresses)";
        }
    }
    const QVariant identifiers = store.value(QString::fromLatin1(KELVRA_VIDS_KEY));
    if (identifiers.isValid()) {
        if (const auto parsed = parseIdentifiers(identifiers)) {
            settings.kelvra_vids = *parsed;
        } else {
            qCWarning(lcFinderSettings).noquote()
                << "Ignoring the stored USB vendor identifiers" << identifiers.toStringList().join(QLatin1Char(','));
        }
    }
    // No path returns early, so the group is always closed again.
    store.endGroup();
    return settings;
}

}  // namespace finder
