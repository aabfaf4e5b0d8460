#pragma once

#include "ChannelPhysics.h"
#include "CommandResult.h"
#include "UnitState.h"

#include <QStringList>

#include <optional>

// The commands that start with a channel word: "smu1 ...", "smu2 ...", "vsense1 ...", "vsense2 ...".
class ChannelCommands {
public:
    ChannelCommands(UnitState& state, ChannelPhysics& physics) : m_state(state), m_physics(physics) {}

    // Nothing when the first word names no channel.
    std::optional<CommandResult> execute(const QStringList& words);

private:
    CommandResult smu(int index, const QStringList& rest);
    CommandResult smuGet(int index, const QString& setting);
    CommandResult smuSet(int index, const QString& setting, const QString& argument);
    CommandResult smuMeasure(int index);
    CommandResult vsense(int index, const QStringList& rest);

    UnitState& m_state;
    ChannelPhysics& m_physics;
};
