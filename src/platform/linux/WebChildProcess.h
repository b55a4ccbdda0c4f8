#pragma once

// On Linux the framework runs the web view in a child copy of the running program (started with
// "--juce-gtkwebkitfork-child"), which runs WebKit's own processes. By itself that child survives
// when its parent is killed or crashes. Called first thing in main():
// - tieToParent marks the parent and, in the child, asks the kernel to end the child as soon as
//   its parent is gone;
// - setEngineEnvironment sets, in the parent, the environment that the child's WebKit is to run
//   with (the child and WebKit's processes inherit it).
namespace WebChildProcess
{
// The framework's first argument of the child.
inline constexpr const char* childArgument = "--juce-gtkwebkitfork-child";

// The environment variable that names the parent's process id in the child (and in WebKit's
// processes, which inherit it).
inline constexpr const char* parentVariable = "QUOREL_WEB_PARENT_PID";

bool isChild (int argc, const char* const* argv);

void tieToParent (int argc, const char* const* argv);
void setEngineEnvironment();
} // namespace WebChildProcess
