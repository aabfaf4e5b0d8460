/*
 * Builds the set of argument-free command texts that isComplete matches exactly, so that an
 * assembler can end a command as soon as its last word arrives.
 */
#include "CommandGrammar.h"

CommandGrammar::CommandGrammar(bool fanModeCommands)
{
    m_fixed = {"version",     "serial",    "product id", "eth0 mac",          "get dark mode",
               "get shutter", "temp read", "reset",      "vork get precision"};
    // Only one fan form goes in; with the flag set, "get fan" is absent, so it waits for more
    // words or the idle gap.
    m_fixed.insert(fanModeCommands ? QByteArrayLiteral("get fan mode") : QByteArrayLiteral("get fan"));
    for (const QByteArray& smu : {QByteArrayLiteral("smu1"), QByteArrayLiteral("smu2")}) {
        m_fixed.insert(smu + " measure");
        for (const char* setting : {"enabled", "voltage", "range", "osr", "limitv", "limiti", "error"}) {
            m_fixed.insert(smu + " get " + setting);
        }
    }
    for (const QByteArray& vsense : {QByteArrayLiteral("vsense1"), QByteArrayLiteral("vsense2")}) {
        m_fixed.insert(vsense + " measure");
        m_fixed.insert(vsense + " get enabled");
        m_fixed.insert(vsense + " get osr");
    }
}
