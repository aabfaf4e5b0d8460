#pragma once

#include <QByteArray>
#include <QSet>

// Commands arrive without a terminator. A command without arguments is whole as soon as its
// last word is in; one that ends in an argument is whole only once the line goes quiet.
// The firmware decides which fan commands exist, so that "get fan" is a whole command for
// older units and the start of "get fan mode" for newer ones.
class CommandGrammar {
public:
    explicit CommandGrammar(bool fanModeCommands);

    bool isComplete(const QByteArray& text) const { return m_fixed.contains(text); }

private:
    QSet<QByteArray> m_fixed;
};
