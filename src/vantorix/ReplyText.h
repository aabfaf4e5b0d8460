#pragma once

#include <QByteArray>
#include <QString>

namespace vantorix {

// The text of a reply's bytes, which the unit sends as UTF-8. Fails with
// util::ReplyEncodingError (a connection failure) naming the source when they are not valid UTF-8.
QString decodeReply(const QByteArray& bytes, const QString& source);

}  // namespace vantorix
