#pragma once

// The environment that the web child (quorel-client-web) and WebKit's processes run with: the
// client sets it for itself, first thing in main(), and they inherit it. The child ends with the
// client however the client ends: the client names itself to the child (parentVariable) and the
// child asks the kernel to end it with its parent.
namespace WebChildProcess
{
// The environment variable that names the client's process id in the child (and in WebKit's
// processes, which inherit it).
inline constexpr const char* parentVariable = "QUOREL_WEB_PARENT_PID";

void setEngineEnvironment();
} // namespace WebChildProcess
