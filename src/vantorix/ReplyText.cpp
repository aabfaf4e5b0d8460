#include "vantorix/ReplyText.h"

#include "util/Failures.h"

#include <QStringDecoder>

namespace vantorix {

QString decodeReply(const QByteArray& bytes, const QString& source)
{
    // Stateless: a sequence cut short at the end is an error, not something to wait for.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        QByteArray start = bytes.left(16).toHex(' ');
        if (bytes.size() > 16) {
            start += " ...";
        }
        throw util::ReplyEncodingError(QStringLiteral("The reply from %1 is not valid UTF-8 (%2 bytes: %3)")
                                           .arg(source)
                                           .arg(bytes.size())
                                           .arg(QString::fromLatin1(start)));
    }
    return text;
}

}  // namespace vantorix
