/*
 * Picks each web address independently. It takes the environment variable when that holds
 * non-blank text, else a non-blank text value under its key in the util.Defaults settings group,
 * else the built-in default. Chosen values are trimmed.
 */
#include "util/WebAddresses.h"

#include "util/Defaults.h"

#include <QSettings>

namespace util {

namespace {

QString chosen(const QSettings& store, const QProcessEnvironment& environment, const char* variable, const char* key,
               const char* fallback)
{
    // A variable holding only spaces counts as unset and falls through to the store.
    const QString fromEnvironment = environment.value(QLatin1String(variable)).trimmed();
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment;
    }
    // The key is a group path such as util.Defaults/remote_update_url, read relative to the
    // store's current group.
    const QVariant stored =
        store.value(QLatin1String(WebAddresses::SETTINGS_GROUP) + QLatin1Char('/') + QLatin1String(key));
    // A stored value that is not text reads as absent: the store may hold anything.
    if (stored.typeId() == QMetaType::QString && !stored.toString().trimmed().isEmpty()) {
        return stored.toString().trimmed();
    }
    return QString::fromLatin1(fallback);
}

}  // namespace

WebAddresses WebAddresses::load(const QSettings& store, const QProcessEnvironment& environment)
{
    return {chosen(store, environment, UPDATE_URL_VARIABLE, "remote_update_url", Defaults::REMOTE_UPDATE_URL),
            chosen(store, environment, DOWNLOAD_PAGE_VARIABLE, "download_page", Defaults::DOWNLOAD_PAGE),
            chosen(store, environment, MANUAL_PAGE_VARIABLE, "manual_page", Defaults::MANUAL_PAGE)};
}

}  // namespace util
