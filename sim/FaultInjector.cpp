/*
 * Turns the fault settings into a ReplyPlan for one reply: a drop once the command count passes
 * dropAfter, no parts for silent units or empty replies, and otherwise one or two timed writes of
 * the reply or its replacement.
 */
#include "FaultInjector.h"

ReplyPlan FaultInjector::plan(const QByteArray& reply, long long commandNumber) const
{
    ReplyPlan plan;
    if (m_settings.dropAfter >= 0 && commandNumber > m_settings.dropAfter) {
        plan.drop = true;
        return plan;
    }
    if (reply.isEmpty() || m_settings.silent) {
        return plan;
    }
    const QByteArray bytes = content(reply);
    if (m_settings.splitMs >= 0 && bytes.size() > 1) {
        // Split at the midpoint: a 7-byte reply goes out as 3 bytes after lateMs, then 4 bytes
        // after splitMs more.
        const qsizetype half = bytes.size() / 2;
        plan.parts = {{m_settings.lateMs, bytes.left(half)}, {m_settings.splitMs, bytes.mid(half)}};
    } else {
        plan.parts = {{m_settings.lateMs, bytes}};
    }
    return plan;
}

QByteArray FaultInjector::content(const QByteArray& reply) const
{
    if (m_settings.junk) {
        // Bytes that no UTF-8 decoder accepts, ended like a reply so that reads finish at once.
        return QByteArrayLiteral("\xff\xfe\xc3\x28junk\xa0\xa1\n");
    }
    if (m_settings.huge) {
        QByteArray bytes(HUGE_REPLY_SIZE, '0');
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<char>('0' + i % 10);
        }
        bytes.back() = '\n';
        return bytes;
    }
    return reply;
}
