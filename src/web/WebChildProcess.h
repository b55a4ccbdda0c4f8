#pragma once

// On Linux the framework runs the web view in a child copy of the running program (started with
// "--juce-gtkwebkitfork-child"), which runs WebKit's own processes. By itself that child survives
// when its parent is killed or crashes. Called first thing in main(), this marks the parent and,
// in the child, asks the kernel to end the child as soon as its parent is gone.
namespace WebChildProcess
{
void tieToParent (int argc, const char* const* argv);
}
