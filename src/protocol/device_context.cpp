/*
 * Pairs the given time-outs with the kernel path pinner and the shared prompter.
 */
#include "protocol/device_context.h"

namespace ksw {

DeviceContext kernelDeviceContext(const ChannelTimeouts& timeouts) {
    return {timeouts, kernelPathPinner(), prompter()};
}

}  // namespace ksw
