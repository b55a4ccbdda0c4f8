/*
 * Saves each named variable's current value, applies the new values, and on destruction applies
 * the saved ones back, both times on the message thread.
 */
#include "ScopedEnvironment.h"

#include "MessageThread.h"

#include <cstdlib>

ScopedEnvironment::ScopedEnvironment (const std::map<std::string, std::optional<std::string>>& variables)
{
    MessageThread::run ([&] {
        for (const auto& [name, value] : variables)
        {
            const auto* old = std::getenv (name.c_str());
            // A variable that was unset is saved as no value, so the destructor unsets it again
            // rather than setting it empty.
            previous[name] = old != nullptr ? std::optional<std::string> (old) : std::nullopt;
        }

        apply (variables);
    });
}

ScopedEnvironment::~ScopedEnvironment()
{
    MessageThread::run ([this] { apply (previous); });
}

void ScopedEnvironment::apply (const std::map<std::string, std::optional<std::string>>& variables)
{
    for (const auto& [name, value] : variables)
    {
        if (value.has_value())
            setenv (name.c_str(), value->c_str(), 1);
        else
            unsetenv (name.c_str());
    }
}
