#pragma once

#include <QProcessEnvironment>
#include <QString>

class QSettings;

namespace util {

// The maker's web addresses for one run. Each comes from its environment variable, else
// from its key in the settings group "util.Defaults", else from Defaults. Nothing here is
// ever written back to the store.
struct WebAddresses {
    static constexpr const char* UPDATE_URL_VARIABLE = "QUILLON_UPDATE_URL";
    static constexpr const char* DOWNLOAD_PAGE_VARIABLE = "QUILLON_DOWNLOAD_PAGE";
    static constexpr const char* MANUAL_PAGE_VARIABLE = "QUILLON_MANUAL_PAGE";
    static constexpr const char* SETTINGS_GROUP = "util.Defaults";

    QString remote_update_url;
    QString download_page;
    QString manual_page;

    static WebAddresses load(const QSettings& store,
                             const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
};

}  // namespace util
