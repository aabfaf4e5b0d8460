/*
 * Turns one command's text into a CommandResult and keeps the unit's settings in m_state. execute
 * splits the text on blanks and offers the words to the channel commands first. Only when they
 * return nothing does unitCommand match the whole text against the unit-wide commands, passing
 * fan, dark mode, shutter and precision forms to helpers that check the verb and argument count.
 * Member order matters: m_noise is built before m_physics, which is given it, and m_physics before
 * powerOnState and m_channels, which read it.
 */
#include "CommandInterpreter.h"

#include "Arguments.h"
#include "ReplyText.h"

#include <limits>

namespace {
// With noise off every temp read reports this base value; otherwise the noise adds Gaussian
// scatter of this sigma.
constexpr double baseTemperature = 36.5;
constexpr double temperatureNoise = 0.05;
}  // namespace

CommandInterpreter::CommandInterpreter(const UnitIdentity& identity, const std::array<LoadModel, 2>& loads, Noise noise,
                                       std::optional<TransistorModel> transistor)
    : m_identity(identity), m_grammar(identity.hasFanModeCommands()), m_noise(noise),
      m_physics(loads, identity.hasLargeTopRange(), m_noise, transistor), m_state(powerOnState()),
      m_channels(m_state, m_physics)
{
}

UnitState CommandInterpreter::powerOnState() const
{
    UnitState state;
    // Power-on fan mode is 2 on units with the mode commands and 1, the on state, on older ones.
    state.fanMode = m_identity.hasFanModeCommands() ? 2 : 1;
    for (SmuChannelState& channel : state.smu) {
        // Each SMU channel's current limit starts at the full scale of its power-on range.
        channel.limitI = m_physics.fullScale(channel.range);
    }
    return state;
}

CommandResult CommandInterpreter::execute(const QString& command, Transport transport)
{
    // Words are separated by single blanks; a doubled blank makes an empty word, which no
    // command has, so such text is unknown rather than quietly repaired.
    const QStringList words = command.split(QLatin1Char(' '));
    if (auto result = m_channels.execute(words)) {
        return *result;
    }
    return unitCommand(words, transport);
}

CommandResult CommandInterpreter::unitCommand(const QStringList& words, Transport transport)
{
    const QString text = words.join(QLatin1Char(' '));
    if (text == QLatin1String("version")) {
        return CommandResult::answer((m_identity.hardware + QLatin1Char(',') + m_identity.firmware).toUtf8());
    }
    if (text == QLatin1String("serial")) {
        return CommandResult::answer(m_identity.serialText());
    }
    if (text == QLatin1String("product id")) {
        // The serial probe reads exactly these characters; a line feed after them would be
        // left in the port for the next command to trip over.
        const QByteArray id = m_identity.productId.toUtf8();
        // Over TCP the id gets the line feed that every answer carries.
        return transport == Transport::Serial ? CommandResult{id, false} : CommandResult::answer(id);
    }
    if (text == QLatin1String("eth0 mac")) {
        return CommandResult::answer(m_identity.macText().toUtf8());
    }
    if (text == QLatin1String("temp read")) {
        const double celsius = baseTemperature + m_noise.gaussian(temperatureNoise);
        // Rounded to two decimals: 36.5 + 0.0123 gives 3651.23, rounded to 3651, so 36.51.
        return CommandResult::answer(replytext::number(qRound(celsius * 100.0) / 100.0));
    }
    if (text == QLatin1String("reset")) {
        m_state = powerOnState();
        // No reply, but the reset flag goes to the caller; the settings are already back at
        // power-on values.
        return {QByteArray(), true};
    }
    if (words.size() >= 2 && words[1] == QLatin1String("fan")) {
        return fanCommand(words);
    }
    if (words.size() >= 3 && words[1] == QLatin1String("dark") && words[2] == QLatin1String("mode")) {
        // Drops the words "dark mode" so the helper sees only verb and arguments: "set dark mode
        // True" becomes ["set", "True"].
        return switchCommand(words.mid(0, 1) + words.mid(3), m_state.darkMode);
    }
    if (words.size() >= 2 && words[1] == QLatin1String("shutter")) {
        return switchCommand(words.mid(0, 1) + words.mid(2), m_state.shutter);
    }
    if (words.size() >= 3 && words[0] == QLatin1String("vork") && words[2] == QLatin1String("precision")) {
        return precisionCommand(words);
    }
    return CommandResult::unknown();
}

CommandResult CommandInterpreter::fanCommand(const QStringList& words)
{
    // "get fan" / "set fan X" before firmware 2.4.0, "get fan mode" / "set fan mode X" from it on.
    const bool modeCommands = m_identity.hasFanModeCommands();
    // prefix counts the words before the argument: "set fan mode 2" leaves rest as ["2"].
    const int prefix = modeCommands ? 3 : 2;
    // With mode commands, bare "get fan" and "set fan X" are unknown.
    if (modeCommands && (words.size() < 3 || words[2] != QLatin1String("mode"))) {
        return CommandResult::unknown();
    }
    const QStringList rest = words.mid(prefix);
    if (words[0] == QLatin1String("get") && rest.isEmpty()) {
        return CommandResult::answer(QByteArray::number(m_state.fanMode));
    }
    if (words[0] != QLatin1String("set") || rest.size() != 1) {
        return CommandResult::unknown();
    }
    if (modeCommands) {
        // An integer mode in 0..2 is stored as given; other text falls through to the boolean
        // form.
        if (const auto mode = arguments::toInt(rest[0], 0, 2)) {
            m_state.fanMode = *mode;
            return CommandResult::none();
        }
    }
    // Older units switch the fan on and off; newer ones also take True/False for modes 1/0.
    if (const auto on = arguments::toBool(rest[0]); on && (modeCommands || rest[0].toInt() <= 1)) {
        m_state.fanMode = *on ? 1 : 0;
        return CommandResult::none();
    }
    return CommandResult::invalidArgument();
}

CommandResult CommandInterpreter::switchCommand(const QStringList& words, bool& setting)
{
    // `words` is the verb followed by the arguments: ["get"] or ["set", value].
    if (words == QStringList{QStringLiteral("get")}) {
        return CommandResult::answer(replytext::flag(setting));
    }
    if (words.size() == 2 && words[0] == QLatin1String("set")) {
        const auto value = arguments::toBool(words[1]);
        if (!value) {
            return CommandResult::invalidArgument();
        }
        setting = *value;
        return CommandResult::none();
    }
    return CommandResult::unknown();
}

CommandResult CommandInterpreter::precisionCommand(const QStringList& words)
{
    if (words.size() == 3 && words[1] == QLatin1String("get")) {
        return CommandResult::answer(QByteArray::number(m_state.precision));
    }
    if (words.size() == 4 && words[1] == QLatin1String("set")) {
        // Any non-negative int passes; there is no upper bound below int's own maximum.
        const auto value = arguments::toInt(words[3], 0, std::numeric_limits<int>::max());
        if (!value) {
            return CommandResult::invalidArgument();
        }
        m_state.precision = *value;
        return CommandResult::none();
    }
    return CommandResult::unknown();
}
