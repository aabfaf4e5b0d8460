#pragma once

#include <QString>

#include <optional>

// Reading the argument words of set commands.
namespace arguments {

// "True"/"False" in any case, or an integer (non-zero is true).
std::optional<bool> toBool(const QString& word);
// A finite decimal number such as 1.5, -0.25, 2.25e-05 or 0.0.
std::optional<double> toDouble(const QString& word);
// An integer within [low, high].
std::optional<int> toInt(const QString& word, int low, int high);

}  // namespace arguments
