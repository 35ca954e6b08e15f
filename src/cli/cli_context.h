#pragma once
// The device context of kswcfg's commands: the kernel's path pinner and the protocols' own
// time-outs, unless a test has put its own in place for the commands it runs.

#include "platform/path_pinner.h"
#include "protocol/device_context.h"

#include <ostream>

namespace ksw::cli {

// Messages go to stderr; questions are answered by --yes.
class CliPrompter : public Prompter {
public:
    CliPrompter(bool yes, std::ostream& err) : yes_(yes), err_(err) {}
    void notify(const Message& message) override { err_ << message.text << '\n'; }
    bool ask(const Message& question) override {
        err_ << question.text << '\n' << (yes_ ? "yes (--yes)\n" : "not applied; run again with --yes to apply\n");
        declined_ |= !yes_;
        return yes_;
    }
    bool declined() const { return declined_; }

private:
    bool yes_;
    bool declined_ = false;
    std::ostream& err_;
};

// The context of one command, with its prompter (which answers from --yes).
DeviceContext cliDeviceContext(Prompter& prompter);
// The pinner the search and the commands use.
PathPinner& cliPathPinner();

// For tests: the commands run while it lives pin through pinner and wait with timeouts.
class ScopedCliDevices {
public:
    ScopedCliDevices(PathPinner& pinner, const ChannelTimeouts& timeouts = {});
    ~ScopedCliDevices();
    ScopedCliDevices(const ScopedCliDevices&) = delete;
    ScopedCliDevices& operator=(const ScopedCliDevices&) = delete;
};

}  // namespace ksw::cli
