/*
 * Holds the path pinner and time-outs for command-line commands. ScopedCliDevices sets both while
 * it lives, then restores the kernel pinner and default time-outs.
 */
#include "cli/cli_context.h"

namespace ksw::cli {

namespace {

PathPinner* gPinner = nullptr;
ChannelTimeouts gTimeouts;

}  // namespace

PathPinner& cliPathPinner() { return gPinner ? *gPinner : kernelPathPinner(); }

DeviceContext cliDeviceContext(Prompter& prompter) { return {gTimeouts, cliPathPinner(), prompter}; }

ScopedCliDevices::ScopedCliDevices(PathPinner& pinner, const ChannelTimeouts& timeouts) {
    gPinner = &pinner;
    gTimeouts = timeouts;
}

ScopedCliDevices::~ScopedCliDevices() {
    gPinner = nullptr;
    gTimeouts = {};
}

}  // namespace ksw::cli
