/*
 * Builds commands under a fixed prefix and sends them through the device the prefix was taken
 * from.
 */
#include "vantorix/DeviceDuplicate.h"

#include "vantorix/Device.h"

namespace vantorix {

DeviceDuplicate::DeviceDuplicate(Device& device) : m_device(&device), m_prefix(device.takeSelection()) {}

DeviceDuplicate& DeviceDuplicate::operator[](const Argument& word)
{
    m_words.push_back(word);
    return *this;
}

Reply DeviceDuplicate::invoke(std::vector<Argument> arguments, const Options& options)
{
    std::vector<Argument> words = m_prefix;
    for (Argument& word : std::exchange(m_words, {})) {
        words.push_back(std::move(word));
    }
    // A prefix of ["smu1"], words ["set"] and the argument 1.5 become the arguments ["smu1 set",
    // 1.5], sent as "smu1 set 1.5".
    arguments.insert(arguments.begin(), Argument(Device::commandText(words)));
    // Words chained on the device in the meantime are dropped, not prepended.
    m_device->takeSelection();
    return m_device->invoke(std::move(arguments), options);
}

}  // namespace vantorix
