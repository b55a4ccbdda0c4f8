#pragma once

#include <map>
#include <optional>
#include <string>

// Environment variables set (or, without a value, unset) for as long as this lives, then as they
// were. The message thread reads the environment, so it also changes it there.
class ScopedEnvironment final
{
public:
    explicit ScopedEnvironment (const std::map<std::string, std::optional<std::string>>& variables);
    ~ScopedEnvironment();

    ScopedEnvironment (const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator= (const ScopedEnvironment&) = delete;

private:
    static void apply (const std::map<std::string, std::optional<std::string>>& variables);

    std::map<std::string, std::optional<std::string>> previous;
};
