#pragma once
// What every device operation takes besides the device: the time-outs of the protocols, the
// path pinner through which it reaches the kernel's tables, and the prompter through which
// it reaches the operator. The front ends make one at start (kernel pinner when the program
// may change the tables, else none; their own prompter); tests make one with shortened
// time-outs, a recording pinner and a recording prompter.

#include "platform/path_pinner.h"
#include "platform/prompter.h"
#include "protocol/channel.h"

namespace ksw {

struct DeviceContext {
    ChannelTimeouts timeouts;
    PathPinner& pinner;
    Prompter& prompter;
};

// The context of a front end that pins through the kernel and asks the process-wide prompter.
DeviceContext kernelDeviceContext(const ChannelTimeouts& timeouts = {});

}  // namespace ksw
