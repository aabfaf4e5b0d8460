#pragma once

namespace models {

// Registers the records that travel in queued signals with Qt's type system, so that they
// are known by name too. Safe to call more than once.
void registerRecordTypes();

}  // namespace models
