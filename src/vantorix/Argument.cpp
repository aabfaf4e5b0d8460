/*
 * Renders an Argument as the text a unit reads by visiting its variant: text passes through, and
 * numbers and booleans go through util's shared renderers.
 */
#include "vantorix/Argument.h"

#include "util/NumberText.h"

namespace vantorix {

QString Argument::text() const
{
    struct Render {
        QString operator()(const QString& text) const { return text; }
        QString operator()(long long value) const { return util::numberText(value); }
        QString operator()(double value) const { return util::numberText(value); }
        QString operator()(bool value) const { return util::boolText(value); }
    };
    return std::visit(Render{}, m_value);
}

}  // namespace vantorix
