#pragma once

#include <functional>

// Starts a program through the framework's application start-up, as the client starts: the
// message loop runs on the main thread while work runs on a thread of its own, and the program
// ends with the work's result. A program that hosts a web view is re-executed by the framework
// as the view's child process, which this hands over to the framework.
namespace WorkerApplication
{
int main (int argc, char* argv[], std::function<int()> work);
}
