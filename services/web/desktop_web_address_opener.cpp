#include "web/desktop_web_address_opener.h"

#include <QDesktopServices>
#include <QUrl>

namespace kelo {

void DesktopWebAddressOpener::open(const std::string& address) {
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    // An address that does not parse is not handed on; the result of opening is not examined.
    if (!url.isValid() || url.scheme().isEmpty())
        return;
    QDesktopServices::openUrl(url);
}

} // namespace kelo
