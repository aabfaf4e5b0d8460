#pragma once

#include "ChannelCommands.h"
#include "ChannelPhysics.h"
#include "CommandGrammar.h"
#include "CommandResult.h"
#include "LoadModel.h"
#include "Noise.h"
#include "UnitIdentity.h"
#include "UnitState.h"

#include <QString>
#include <QStringList>

#include <array>

// The unit without its lines: command text in, reply text out. Holds the unit's settings
// and the channels' state; knows nothing of sockets, timing or faults.
class CommandInterpreter {
public:
    CommandInterpreter(const UnitIdentity& identity, const std::array<LoadModel, 2>& loads, Noise noise,
                       std::optional<TransistorModel> transistor = std::nullopt);

    CommandResult execute(const QString& command, Transport transport);
    bool isComplete(const QByteArray& text) const { return m_grammar.isComplete(text); }

    const UnitIdentity& identity() const { return m_identity; }
    const UnitState& state() const { return m_state; }

private:
    UnitState powerOnState() const;
    CommandResult unitCommand(const QStringList& words, Transport transport);
    CommandResult fanCommand(const QStringList& words);
    CommandResult switchCommand(const QStringList& words, bool& setting);
    CommandResult precisionCommand(const QStringList& words);

    UnitIdentity m_identity;
    CommandGrammar m_grammar;
    Noise m_noise;
    ChannelPhysics m_physics;
    UnitState m_state;
    ChannelCommands m_channels;
};
