#pragma once

#include "vantorix/Argument.h"
#include "vantorix/Reply.h"

#include <QString>

#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

namespace vantorix {

// How an invocation is sent and its reply read.
struct Options {
    // Whether a reply is read and formatted.
    bool response = true;
    // The formatter's name; absent, or a name no formatter has, gives the raw reply text.
    std::optional<QString> format = QStringLiteral("auto");
    // When set, the command runs on a thread of its own and this receives the formatted
    // reply there; a reply is then always read.
    std::function<void(const Reply&)> callback{};
    // Pause before the command is written, in seconds; absent means none.
    std::optional<double> sleep_time = 0.001;
};

// For set commands: no reply is read.
inline const Options noReply{.response = false};
// The reply text as it came.
inline const Options rawFormat{.format = std::nullopt};

namespace detail {

template <typename Item> void collect(std::vector<Argument>& arguments, Options& options, const Item& item)
{
    if constexpr (std::is_same_v<Item, Options>) {
        options = item;
    } else {
        arguments.emplace_back(item);
    }
}

// Splits an invocation's items into its arguments and its one optional Options.
template <typename... Items> std::pair<std::vector<Argument>, Options> invocation(const Items&... items)
{
    static_assert((static_cast<int>(std::is_same_v<Items, Options>) + ... + 0) <= 1,
                  "an invocation takes at most one Options");
    std::pair<std::vector<Argument>, Options> result;
    result.first.reserve(sizeof...(Items));
    (collect(result.first, result.second, items), ...);
    return result;
}

}  // namespace detail

}  // namespace vantorix
