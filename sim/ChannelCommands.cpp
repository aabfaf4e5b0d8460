/*
 * Answers the commands whose first word names a channel, reading and writing the shared UnitState
 * and asking ChannelPhysics for readings. execute() returns nothing for any other first word, so
 * the caller can try its other command groups. The rest of the words is matched by its exact
 * shape: "measure" alone, or "get" and "set" with a fixed number of words. Unknown shapes or
 * setting names answer unknown(); a known setting with a value that does not parse answers
 * invalidArgument() and leaves the state as it was.
 */
#include "ChannelCommands.h"

#include "Arguments.h"
#include "ReplyText.h"

namespace {
// 0 for "<prefix>1", 1 for "<prefix>2", -1 for any other word.
int channelIndex(const QString& word, QLatin1String prefix)
{
    // The word must be exactly one character longer than the prefix, so "smu", "smu12" and "smux1"
    // are all refused.
    if (word.size() != prefix.size() + 1 || !word.startsWith(prefix)) {
        return -1;
    }
    const QChar number = word.back();
    // Only '1' and '2' are channel numbers; "smu3" gives -1, as an unknown word does.
    return number == QLatin1Char('1') ? 0 : number == QLatin1Char('2') ? 1 : -1;
}
}  // namespace

std::optional<CommandResult> ChannelCommands::execute(const QStringList& words)
{
    if (words.isEmpty()) {
        return std::nullopt;
    }
    // The index is 0-based from here on, so "smu2" addresses the second element of the state's
    // arrays.
    if (const int smuIndex = channelIndex(words.first(), QLatin1String("smu")); smuIndex >= 0) {
        return smu(smuIndex, words.mid(1));
    }
    if (const int vsenseIndex = channelIndex(words.first(), QLatin1String("vsense")); vsenseIndex >= 0) {
        return vsense(vsenseIndex, words.mid(1));
    }
    return std::nullopt;
}

CommandResult ChannelCommands::smu(int index, const QStringList& rest)
{
    // "measure" must be the only word left; "smu1 measure now" falls through to unknown().
    if (rest == QStringList{QStringLiteral("measure")}) {
        return smuMeasure(index);
    }
    if (rest.size() == 2 && rest[0] == QLatin1String("oneshot")) {
        const auto volts = arguments::toDouble(rest[1]);
        if (!volts) {
            return CommandResult::invalidArgument();
        }
        m_state.smu.at(static_cast<std::size_t>(index)).voltage = *volts;
        return smuMeasure(index);
    }
    if (rest.size() == 2 && rest[0] == QLatin1String("get")) {
        return smuGet(index, rest[1]);
    }
    if (rest.size() == 3 && rest[0] == QLatin1String("set")) {
        return smuSet(index, rest[1], rest[2]);
    }
    return CommandResult::unknown();
}

CommandResult ChannelCommands::smuGet(int index, const QString& setting)
{
    const SmuChannelState& channel = m_state.smu.at(static_cast<std::size_t>(index));
    if (setting == QLatin1String("enabled")) {
        return CommandResult::answer(replytext::flag(channel.enabled));
    }
    if (setting == QLatin1String("voltage")) {
        return CommandResult::answer(replytext::number(channel.voltage));
    }
    if (setting == QLatin1String("range")) {
        return CommandResult::answer(QByteArray::number(channel.range));
    }
    if (setting == QLatin1String("osr")) {
        return CommandResult::answer(QByteArray::number(channel.osr));
    }
    if (setting == QLatin1String("limitv")) {
        return CommandResult::answer(replytext::number(channel.limitV));
    }
    if (setting == QLatin1String("limiti")) {
        return CommandResult::answer(replytext::number(channel.limitI));
    }
    if (setting == QLatin1String("error")) {
        // The error flag is not stored: it is worked out from the noise-free operating point, so
        // it is true while the load would draw more than the current limit or the range's full
        // scale.
        const bool tripped = m_physics.operatingPoint(index, m_state).overCurrent;
        return CommandResult::answer(tripped ? QByteArrayLiteral("true") : QByteArrayLiteral("false"));
    }
    return CommandResult::unknown();
}

CommandResult ChannelCommands::smuSet(int index, const QString& setting, const QString& argument)
{
    SmuChannelState& channel = m_state.smu.at(static_cast<std::size_t>(index));
    if (setting == QLatin1String("enabled")) {
        const auto value = arguments::toBool(argument);
        if (!value) {
            return CommandResult::invalidArgument();
        }
        channel.enabled = *value;
        return CommandResult::none();
    }
    if (setting == QLatin1String("range") || setting == QLatin1String("osr")) {
        const bool isRange = setting == QLatin1String("range");
        // Range takes codes 1 to 5 and osr 1 to 9, so "smu1 set range 6" is an invalid argument,
        // not an unknown command.
        const auto value = arguments::toInt(argument, 1, isRange ? 5 : 9);
        if (!value) {
            return CommandResult::invalidArgument();
        }
        (isRange ? channel.range : channel.osr) = *value;
        return CommandResult::none();
    }
    // The three number settings share one parse through a pointer to the field; an unknown setting
    // name is answered before the argument is read.
    double* target = nullptr;
    if (setting == QLatin1String("voltage")) {
        target = &channel.voltage;
    } else if (setting == QLatin1String("limitv")) {
        target = &channel.limitV;
    } else if (setting == QLatin1String("limiti")) {
        target = &channel.limitI;
    } else {
        return CommandResult::unknown();
    }
    const auto value = arguments::toDouble(argument);
    if (!value) {
        return CommandResult::invalidArgument();
    }
    *target = *value;
    return CommandResult::none();
}

CommandResult ChannelCommands::smuMeasure(int index)
{
    const SmuReading reading = m_physics.measureSmu(index, m_state);
    // The reply has the form "[volts,amperes]", each number formatted by replytext::reading().
    return CommandResult::answer('[' + replytext::reading(reading.volts) + ',' + replytext::reading(reading.amperes) +
                                 ']');
}

CommandResult ChannelCommands::vsense(int index, const QStringList& rest)
{
    // The channel is looked up before the command is parsed, so any of its forms can use it.
    VsenseChannelState& channel = m_state.vsense.at(static_cast<std::size_t>(index));
    if (rest == QStringList{QStringLiteral("measure")}) {
        // Sense channels only answer "measure", "get" and "set"; a "oneshot" falls through to
        // unknown().
        return CommandResult::answer('[' + replytext::reading(m_physics.measureVsense(index, m_state)) + ']');
    }
    if (rest.size() == 2 && rest[0] == QLatin1String("get")) {
        if (rest[1] == QLatin1String("enabled")) {
            return CommandResult::answer(replytext::flag(channel.enabled));
        }
        if (rest[1] == QLatin1String("osr")) {
            return CommandResult::answer(QByteArray::number(channel.osr));
        }
        return CommandResult::unknown();
    }
    // A set with a setting other than enabled or osr falls out of this block and answers
    // unknown().
    if (rest.size() == 3 && rest[0] == QLatin1String("set")) {
        if (rest[1] == QLatin1String("enabled")) {
            const auto value = arguments::toBool(rest[2]);
            if (!value) {
                return CommandResult::invalidArgument();
            }
            channel.enabled = *value;
            return CommandResult::none();
        }
        if (rest[1] == QLatin1String("osr")) {
            // Sense channels take the same oversampling codes, 1 to 9, as SMU channels.
            const auto value = arguments::toInt(rest[2], 1, 9);
            if (!value) {
                return CommandResult::invalidArgument();
            }
            channel.osr = *value;
            return CommandResult::none();
        }
    }
    return CommandResult::unknown();
}
