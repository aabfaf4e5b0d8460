#pragma once

#include "vantorix/Argument.h"
#include "vantorix/Options.h"
#include "vantorix/Reply.h"

#include <vector>

namespace vantorix {

class Device;

// A command builder with a fixed prefix: it takes the device's chained words as its
// prefix (clearing them on the device) and chains words of its own. Invoking it sends the
// prefix and its words as one word, then the arguments, through the device; its own words
// are cleared, the prefix stays. It must not outlive the device.
class DeviceDuplicate {
public:
    explicit DeviceDuplicate(Device& device);

    DeviceDuplicate& operator[](const Argument& word);

    template <typename... Items> Reply operator()(const Items&... items)
    {
        auto [arguments, options] = detail::invocation(items...);
        return invoke(std::move(arguments), options);
    }
    Reply invoke(std::vector<Argument> arguments, const Options& options = {});

    const std::vector<Argument>& prefix() const { return m_prefix; }
    const std::vector<Argument>& words() const { return m_words; }

private:
    Device* m_device;
    std::vector<Argument> m_prefix;
    std::vector<Argument> m_words;
};

}  // namespace vantorix
