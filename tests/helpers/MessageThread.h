#pragma once

#include <juce_events/juce_events.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

// The tests run on a thread of their own while the framework's message loop runs undisturbed on
// the main thread, as it does in the client. Everything that touches components or the message
// loop's objects goes through these helpers.
namespace MessageThread
{
// Runs fn on the message thread and returns its result once it has run.
template <typename Fn>
auto run (Fn&& fn) -> std::invoke_result_t<Fn&>
{
    using Result = std::invoke_result_t<Fn&>;

    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        return fn();

    juce::WaitableEvent done;

    if constexpr (std::is_void_v<Result>)
    {
        juce::MessageManager::callAsync ([&] { fn(); done.signal(); });
        done.wait();
    }
    else
    {
        std::optional<Result> result;
        juce::MessageManager::callAsync ([&] { result.emplace (fn()); done.signal(); });
        done.wait();
        return std::move (*result);
    }
}

// Polls condition on the message thread until it holds or the time runs out.
bool waitUntil (std::function<bool()> condition, std::chrono::milliseconds timeout);

// Lets the message loop run for a while (for things that must not happen).
void idle (std::chrono::milliseconds duration);
} // namespace MessageThread

// An object that lives on the message thread: built, used and destroyed there.
template <typename T>
class OnMessageThread
{
public:
    template <typename... Args>
    explicit OnMessageThread (Args&&... args)
    {
        MessageThread::run ([&] { object = std::make_unique<T> (std::forward<Args> (args)...); });
    }

    ~OnMessageThread()
    {
        MessageThread::run ([this] { object.reset(); });
    }

    template <typename Fn>
    auto operator() (Fn&& fn)
    {
        return MessageThread::run ([&]() -> decltype (auto) { return fn (*object); });
    }

    OnMessageThread (const OnMessageThread&) = delete;
    OnMessageThread& operator= (const OnMessageThread&) = delete;

private:
    std::unique_ptr<T> object;
};
